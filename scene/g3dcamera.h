// G3DCAMERA: the viewer. It draws nothing; the rendering system builds the
// view matrix from its world position and its angles every frame.
#pragma once

#include "scene/g3dobject.h"

class G3DCAMERA : public G3DOBJECT {
public:
  G3DCAMERA() = default;
  ~G3DCAMERA() override = default;

  // Places the camera at an absolute position and rebuilds its transform.
  void SetPosition(float x, float y, float z) override;
};
