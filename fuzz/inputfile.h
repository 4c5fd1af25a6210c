// The readers that take a file name get every fuzz input through one
// temporary file per process, rewritten for each input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The path of this process's input file, holding data; removed at exit.
inline const char* WriteInputFile(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv-fuzz-input-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
      close(fd);
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] { std::remove(removeAtExit.c_str()); });
    return pattern;
  }();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr) {
    if (size > 0)
      std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  return path.c_str();
}
