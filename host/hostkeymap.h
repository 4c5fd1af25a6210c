// The host keyboard's keys as keys of the emulated PC: SDL scancodes (the
// USB HID usage numbers of the physical key positions, whatever the layout)
// to the PC keys whose scan code set 1 bytes the keyboard sends. A pure table;
// the only SDL knowledge here is the numbering, so callers need no SDL header.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/scancodes.h"

// The PC key at the position of an SDL scancode; false for keys the PC
// keyboard does not have (media keys, F13 and up, the language keys).
bool PcKeyOfScancode(int sdlScancode, PCKEY& key);

// The set-1 bytes of that key going down or up (empty for an unknown key).
std::vector<uint8_t> ScancodeBytes(int sdlScancode, bool pressed);
