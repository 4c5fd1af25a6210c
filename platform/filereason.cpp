// Telling a missing file from one that is there but cannot be read.
#include "platform/filereason.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// Tries the file for reading and puts any failure into words; UnreadableReason blames the contents
// only when that attempt succeeds.
std::string FileOpenProblem(const std::string& name) {
  struct stat info {};
  // Tested first, because fopen can succeed on a folder in read mode.
  if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return "is a folder";
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f != nullptr) {
    std::fclose(f);
    return "";
  }
  if (errno == ENOENT)
    return "does not exist";
  return "cannot be opened: " + std::string(std::strerror(errno));
}

std::string UnreadableReason(const std::string& name, const std::string& what) {
  std::string problem = FileOpenProblem(name);
  return problem.empty() ? "is damaged or not " + what : problem;
}
