// The keys the program reads from the key-state table, named through the
// keyboard's scan-code table (set 1 make codes: the grey arrows share their
// codes with the keypad's, so the table index of Up is keypad 8's).
#pragma once

#include "platform/pc/scancodes.h"

namespace programkeys {

inline int Code(PCKEY key) {
  return PcKeyInfo(key).code;
}

inline const int ESCAPE = Code(PCKEY::ESCAPE);
// Shading and faces.
inline const int FLAT = Code(PCKEY::F);
inline const int GOURAUD = Code(PCKEY::G);
inline const int NO_SHADE = Code(PCKEY::N);
inline const int SOLID = Code(PCKEY::S);
inline const int TEXTURED = Code(PCKEY::T);
inline const int WIREFRAME = Code(PCKEY::W);
inline const int MORE_TRANSPARENT = Code(PCKEY::MINUS);
inline const int LESS_TRANSPARENT = Code(PCKEY::EQUALS);
// The camera.
inline const int LEFT_SHIFT = Code(PCKEY::LEFTSHIFT);
inline const int RIGHT_SHIFT = Code(PCKEY::RIGHTSHIFT);
inline const int TURN_RIGHT = Code(PCKEY::RIGHT);
inline const int TURN_LEFT = Code(PCKEY::LEFT);
inline const int TURN_UP = Code(PCKEY::UP);
inline const int TURN_DOWN = Code(PCKEY::DOWN);
inline const int FORWARD = Code(PCKEY::A);
inline const int BACKWARD = Code(PCKEY::Z);

} // namespace programkeys
