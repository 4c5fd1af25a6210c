// Capture files: what the monitor shows (screen memory through the DAC) as a
// paletted PNG at the mode's own resolution, the pixel aspect recorded in
// its pHYs chunk; optionally stretched so that its pixels are square.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/monitor.h"

// A capture name pattern holds at most one frame-number field, "%d",
// "%5d" or "%05d"; "%%" is a percent sign. False with a message otherwise.
bool CheckCapturePattern(const std::string& pattern, bool& numbered, std::string& error);
// The pattern with the frame number put in (the pattern must be valid).
std::string CaptureFileName(const std::string& pattern, uint64_t frame);

// Writes the picture; false with a message (a text-mode picture has no pixels).
bool WriteCapturePng(const std::string& fileName, const MONITORPICTURE& picture, bool squarePixels,
                     std::string& error);
