// G3DHIT: one entry of a collision result.
#pragma once

class G3DSHAPE;

struct G3DHIT {
  G3DSHAPE* shape = nullptr; // the triangle that was hit
  float t = 0.0f;            // position along the move
};
