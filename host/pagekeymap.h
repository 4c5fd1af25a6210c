// The web page's keys: KeyboardEvent.code names (the physical key position,
// whatever the layout) to the USB HID usage numbers that SDL uses for its
// scancodes, so that the page's keys reach the emulated PC through the same
// table and feed as the window's. A pure table.
#pragma once

#include <string_view>

// The USB usage number of a KeyboardEvent.code name, or -1 for a key the PC
// keyboard does not have (media keys, F13 and up, the language keys) and for
// names the table does not know.
int ScancodeOfKeyCode(std::string_view code);
