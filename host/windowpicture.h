// The picture of the emulated monitor as the window's texture: colour
// indices through the pixel mask and the DAC, each pixel replicated by whole
// factors (nearest neighbour).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/monitor.h"

// Fills argb (0xFFRRGGBB, row by row) with the graphics picture replicated
// xFactor times across and yFactor times down.
void ExpandPicture(const MONITORPICTURE& picture, int xFactor, int yFactor, std::vector<uint32_t>& argb);
