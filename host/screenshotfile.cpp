// Numbered screenshot files.
#include "host/screenshotfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/capturefile.h"

// Picks a numbered name by creating the file itself, then fills it with the picture.
// ClaimNumberedName leaves an empty file behind and returns its stem; SaveScreenshot writes the
// PNG over that file. Text mode is refused before a name is claimed, and a failed write removes
// the claimed file, so neither uses up a number.
std::string ClaimNumberedName(const std::string& folder, const std::string& baseName,
                              const std::string& extension, const std::string& siblingExtension,
                              std::string& error) {
  const std::string prefix = (folder.empty() ? std::string(".") : folder) + "/" + baseName + "-";
  for (int n = 1; n <= 99999; ++n) {
    char number[16];
    // Four digits are a minimum: 7 gives "0007", while 12345 keeps all five.
    std::snprintf(number, sizeof number, "%04d", n);
    const std::string stem = prefix + number;
    if (!siblingExtension.empty() && ::access((stem + siblingExtension).c_str(), F_OK) == 0)
      continue;
    // Claimed with O_EXCL, so that two programs saving at once take two names.
    int fd = ::open((stem + extension).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      // Only a taken name is worth another number. Other errors, such as a missing folder, would
      // recur for every number, so they end the search.
      if (errno == EEXIST)
        continue;
      error = "cannot create '" + stem + extension + "': " + std::strerror(errno);
      return "";
    }
    ::close(fd);
    return stem;
  }
  error = "every number up to 99999 is taken in '" + folder + "'";
  return "";
}

std::string SaveScreenshot(const MONITORPICTURE& picture, const std::string& folder,
                           const std::string& baseName, std::string& error) {
  if (picture.kind != PCDISPLAYKIND::GRAPHICS) {
    error = "the screen is in text mode";
    return "";
  }
  const std::string stem = ClaimNumberedName(folder, baseName, ".png", "", error);
  if (stem.empty())
    return "";
  const std::string path = stem + ".png";
  if (!WriteCapturePng(path, picture, false, error)) {
    std::remove(path.c_str());
    return "";
  }
  return path;
}
