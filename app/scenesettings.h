// SCENESETTINGS: everything the scene configuration file sets, read once
// before any graphics or world object exists.
#pragma once

constexpr int SETTINGS_TEXT_SIZE = 128; // text settings, terminator included

// Texture types of the MATERIAL section.
constexpr int TEXTURE_UNKNOWN = 0;
constexpr int TEXTURE_STATIC = 1;
constexpr int TEXTURE_FLIC = 2;
constexpr int TEXTURE_ANIM = 3;

struct SCENESETTINGS {
  // SCREEN
  int videoMode = 0;
  int debugMode = 0;
  float viewDistance = 0.0f;
  float nearClipZ = 0.0f;
  int depthCue = 0;
  float depthScale = 1.0f;
  int haze = 0;
  char hazeFile[SETTINGS_TEXT_SIZE] = {};
  float hazeScale = 1.0f;
  // OBJECT
  char objectFile[SETTINGS_TEXT_SIZE] = {};
  float objectPosition[3] = {0.0f, 0.0f, 0.0f};
  float objectScale = 1.0f;
  float maxVisibleDistance = 0.0f;
  float objectRotate[3] = {0.0f, 0.0f, 0.0f};
  int loadAll = 0;
  int clockwise = 0;
  // MATERIAL
  char textureFile[SETTINGS_TEXT_SIZE] = {};
  int textureType = TEXTURE_UNKNOWN;
  int ambient[3] = {0, 0, 0};
  int mapTexture = 0;
  // U0 V0 U1 V1 U2 V2: the start-up coordinates until the configuration sets them.
  float texCoords[6] = {0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f};
  int transparent = 0;
  // LIGHT
  char shadeTableFile[SETTINGS_TEXT_SIZE] = {};
  float lightPosition[3] = {0.0f, 0.0f, 0.0f};
  int followCamera = 1;
  float maxIntensity = 0.0f;
  float minIntensity = 0.0f;
  // CAMERA
  float cameraPosition[3] = {0.0f, 0.0f, 0.0f};
  float cameraAngle[3] = {0.0f, 0.0f, 0.0f};
  // BACKGROUND
  char backgroundFile[SETTINGS_TEXT_SIZE] = {};
  int hasBackground = 0;
  int backgroundColor[3] = {0, 0, 0};
  // COLOR BLENDING
  char blendFile[SETTINGS_TEXT_SIZE] = {};
};

// The application's one instance.
extern SCENESETTINGS sceneSettings;
