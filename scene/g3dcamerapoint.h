// G3DCAMERAPOINT: a visible point's camera-space x and y, kept for the
// triangles the near plane cuts; its camera z is the screen point's.
#pragma once

struct G3DCAMERAPOINT {
  float x = 0.0f;
  float y = 0.0f;
};
