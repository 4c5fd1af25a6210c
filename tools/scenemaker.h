// SCENEMAKER: a complete scene folder from a model and a picture: the model
// joined, centred and fitted as 3DS, the texture and background in one
// display palette made for lighting, the shade, haze and blend tables of
// that palette, and a configuration whose camera frames the model.
#pragma once

#include <string>

struct SCENEREQUEST {
  std::string model;
  std::string picture;
  std::string background; // empty: none
  std::string folder;
  int width = 640;
  int height = 480;
  bool haze = false;
  bool transparent = false;
};

class SCENEMAKER {
public:
  // Writes the folder; 0 on success, 1 when something cannot be read or
  // written (said on standard error), 130 when cancelled.
  static int Make(const SCENEREQUEST& request);
  // The configuration's name inside the folder.
  static constexpr const char* CONFIG_NAME = "scene.cfg";
  // The size the model's largest extent is fitted to, and how far in front
  // of the camera its centre stands.
  static constexpr double MODEL_SIZE = 200.0;
  static constexpr double MODEL_DISTANCE = 420.0;
};
