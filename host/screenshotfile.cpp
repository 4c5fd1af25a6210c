// Numbered screenshot files.
#include "host/screenshotfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/capturefile.h"

std::string SaveScreenshot(const MONITORPICTURE& picture, const std::string& folder, const std::string& baseName,
                           std::string& error) {
  if (picture.kind != PCDISPLAYKIND::GRAPHICS) {
    error = "the screen is in text mode";
    return "";
  }
  const std::string prefix = (folder.empty() ? std::string(".") : folder) + "/" + baseName + "-";
  for (int n = 1; n <= 99999; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    std::string path = prefix + number + ".png";
    // Claimed with O_EXCL, so that two programs saving at once take two names.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      error = "cannot create '" + path + "': " + std::strerror(errno);
      return "";
    }
    ::close(fd);
    if (!WriteCapturePng(path, picture, false, error)) {
      std::remove(path.c_str());
      return "";
    }
    return path;
  }
  error = "every screenshot number up to 99999 is taken in '" + folder + "'";
  return "";
}
