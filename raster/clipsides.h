// The sides of the clip rectangle as bits of a clip code: which sides a
// polygon crosses, and so which passes the viewport clipping makes.
#pragma once

constexpr int SIDE_TOP = 1;
constexpr int SIDE_LEFT = 2;
constexpr int SIDE_BOTTOM = 4;
constexpr int SIDE_RIGHT = 8;
