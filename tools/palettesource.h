// Where the tools take a palette from: a built-in palette ("builtin:NAME") or
// a file recognised by its first bytes: a colour-table file, a RIFF or JASC
// palette file, or a BMP, PCX, GIF or PNG picture.
#pragma once

#include <string>
#include <vector>

#include "graphics/rgbpalette.h"

// Built-in palettes: "ramps" (eight hue ramps of 32 shades, for shading),
// "grey" (256 greys).
std::vector<std::string> BuiltinPaletteNames();
// 1 and the palette for a known name, else 0.
int MakeBuiltinPalette(const std::string& name, RGBPALETTE& palette);
// 1 and the palette, else 0 and a message saying why.
int LoadPaletteSource(const std::string& source, RGBPALETTE& palette, std::string& error);
