// ReplaceFile: a unique temporary name beside the target, the usual file
// permissions, and a rename only after a complete write.
#include "tools/replacefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string ReplaceFile(const std::string& target, const std::function<bool(const std::string&)>& write) {
  std::string pattern = target + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0)
    return "cannot write beside " + target + ": " + std::strerror(errno);
  // mkstemp makes the file private; the target gets what any new file gets.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  std::string temp(name.data());
  if (!write(temp)) {
    std::remove(temp.c_str());
    return "cannot write " + target;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    std::remove(temp.c_str());
    return "cannot replace " + target + ": " + std::strerror(e);
  }
  return "";
}
