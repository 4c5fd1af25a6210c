// Reads animations back with independent decoders, every frame as 8-bit
// RGB: Pillow (Debian's python3-pil, run by Debian's own interpreter) and
// ffmpeg. Each returns the frames one after another, or "" with why set.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/testsupport.h"

namespace testsupport {

// Pillow: the frames as RGB and each frame's duration in milliseconds
// (space-separated); "" and why when Pillow is missing or fails.
inline std::string PillowFrames(const std::string& path, std::string& durations, std::string& why) {
  static const char* const script = R"(
import sys
from PIL import Image, ImageSequence
with Image.open(sys.argv[1]) as im, open(sys.argv[2], 'wb') as out:
    durations = []
    for frame in ImageSequence.Iterator(im):
        out.write(frame.convert('RGB').tobytes())
        durations.append(str(frame.info.get('duration', 0)))
    print(' '.join(durations))
)";
  if (!HavePillow(why))
    return "";
  const std::string out = path + ".pillow.rgb";
  RunResult run = RunProgram(DEBIAN_PYTHON, {"-c", script, path, out});
  if (run.status != 0) {
    why = "Pillow failed on " + path + ": " + run.error;
    return "";
  }
  durations = run.output.substr(0, run.output.find('\n'));
  return ReadFile(out);
}

constexpr const char* FFMPEG = "/usr/bin/ffmpeg";
inline bool HaveFfmpeg() {
  return std::filesystem::exists(FFMPEG);
}

// ffmpeg: every frame the file holds, none dropped or doubled.
inline std::string FfmpegFrames(const std::string& path, std::string& why) {
  const std::string out = path + ".ffmpeg.rgb";
  RunResult run = RunProgram(FFMPEG, {"-nostdin", "-v", "error", "-y", "-i", path, "-fps_mode", "passthrough",
                                      "-f", "rawvideo", "-pix_fmt", "rgb24", out});
  if (run.status != 0) {
    why = "ffmpeg failed on " + path + ": " + run.error;
    return "";
  }
  return ReadFile(out);
}

} // namespace testsupport
