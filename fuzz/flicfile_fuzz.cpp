// Fuzz target for FLIC animations: loads the input, plays every frame twice
// (through the wrap), jumps back, converts to another palette and plays
// again. Built for libFuzzer with clang, or as a replay program that runs
// the target over files and folders given on its command line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/rgbpalette.h"
#include "imageio/flicfile.h"

namespace {

// FLICFILE reads from a named file; every input goes through one temporary.
const std::string& TemporaryPath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-flic-fuzz-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
      close(fd);
    return pattern;
  }();
  return path;
}

void Exercise(FLICFILE& flic) {
  int frames = flic.GetNumFrames();
  int steps = frames < 32 ? 2 * frames : 64;
  for (int i = 0; i < steps; ++i)
    if (!flic.PlayFrame(1))
      break;
  flic.SetFrame(frames / 2);
  flic.PlayFrame(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(TemporaryPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  FLICFILE flic;
  if (!flic.Load(TemporaryPath().c_str()) && (flic.GetNumFrames() != 0 || flic.PlayFrame(1) != 0))
    std::abort(); // a failed load must leave nothing to play
  Exercise(flic);
  RGBPALETTE target;
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    target.SetEntry(
        i, RGBCOLOR{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  flic.Convert(&target);
  Exercise(flic);
  flic.SetDisplay(1);
  return 0;
}

#ifdef CORV_FUZZ_REPLAY
// Replays every file named, and every file under every folder named. Exit
// status 77 (skipped) when a path does not exist.
int main(int argc, char* argv[]) {
  namespace fs = std::filesystem;
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    fs::path root = argv[i];
    if (!fs::exists(root)) {
      std::printf("skipped: %s not found\n", argv[i]);
      return 77;
    }
    std::vector<fs::path> files;
    if (fs::is_directory(root)) {
      for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
          files.push_back(entry.path());
    } else {
      files.push_back(root);
    }
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::remove(TemporaryPath().c_str());
  std::printf("%d inputs replayed\n", replayed);
  return 0;
}
#endif
