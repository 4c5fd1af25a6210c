// Test helpers: temporary folder, program runner, fixture lookup.
#include "tests/support/testsupport.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; SpawnProgram passes it on when the caller gives no
// environment.
extern char** environ;

namespace testsupport {

namespace {

// The folder's path lives in a plain array so that the exit handler that
// removes the folder never sees a destroyed string.
char tempDirPath[4096] = {};

// Makes the folder on the first call and returns the same path from then on; an empty first
// character means it is not made yet. mkdtemp replaces the X's inside pattern, so that must be a
// writable string.
std::string TempDir() {
  if (tempDirPath[0] == '\0') {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvandel-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    std::snprintf(tempDirPath, sizeof(tempDirPath), "%s", made != nullptr ? made : "/tmp");
    // The removal is registered only for a folder made here. After the fallback it would delete
    // /tmp itself.
    if (made != nullptr)
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(tempDirPath, ec);
      });
  }
  return tempDirPath;
}

} // namespace

std::string TempPath(const std::string& name) {
  return TempDir() + "/" + name;
}

std::string FreshDir(const std::string& name) {
  std::string dir = TempPath(name);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code the iterator doesn't throw on a missing folder but starts at its end, so
  // the list is empty. The sort is needed because directory order is unspecified.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  s << in.rdbuf();
  return s.str();
}

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& outPath,
                   const std::string& errPath, char* const* envp) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, so all must be complete before this loop and stay
  // unchanged until the spawn. The program is its own first argument, and a null pointer ends the
  // list.
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these out in the order they are added. The output files are opened before
  // the change of folder, so relative paths for them start from this process's folder.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  pid_t pid = 0;
  int rc =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp != nullptr ? envp : environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno. On success the caller has to
  // wait for the process.
  return rc == 0 ? pid : -1;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDirectory) {
  RunResult result;
  // Each run reuses these two files, so two runs must not overlap within one process; the contents
  // are copied into the result before returning.
  std::string outPath = TempPath("run-stdout.txt");
  std::string errPath = TempPath("run-stderr.txt");
  pid_t pid = SpawnProgram(program, args, workingDirectory, outPath, errPath, nullptr);
  if (pid <= 0)
    return result;
  int status = 0;
  // The files are complete only once the program has ended, so the wait comes before the reading.
  // A program killed by a signal keeps status -1, but its output is still collected.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  result.output = ReadFile(outPath);
  result.error = ReadFile(errPath);
  return result;
}

std::string CorvandelPath() {
  return CORVANDEL_EXE;
}

std::string FixturesDir() {
  std::error_code ec;
  if (std::filesystem::is_directory(CORV_FIXTURES_DIR, ec))
    return std::filesystem::canonical(CORV_FIXTURES_DIR, ec).string();
  return "";
}

bool HavePillow(std::string& why) {
  if (!std::filesystem::exists(DEBIAN_PYTHON)) {
    why = std::string(DEBIAN_PYTHON) + " is missing (Debian's python3)";
    return false;
  }
  // A failed import gives a nonzero status and a failed start gives -1, so both count as missing.
  if (RunProgram(DEBIAN_PYTHON, {"-c", "import PIL"}).status != 0) {
    why = "PIL is missing for " + std::string(DEBIAN_PYTHON) + " (install Debian's python3-pil)";
    return false;
  }
  return true;
}

bool MountSmallDisk(const std::string& dir, size_t bytes, std::string& why) {
  // The namespace is made once per process. The flag is set only after both steps succeed, so a
  // failed attempt is repeated on the next call.
  static bool ownNamespace = false;
  if (!ownNamespace) {
    // The new namespace begins as a copy whose mounts may still pass changes back to the original,
    // hence the second step.
    if (unshare(CLONE_NEWNS) != 0) {
      why = std::string("cannot make a mount namespace (root only): ") + std::strerror(errno);
      return false;
    }
    // Mounts made here stay here, and vanish with the process.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why = std::string("cannot make the mounts private: ") + std::strerror(errno);
      return false;
    }
    ownNamespace = true;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // For 65536 bytes this is "size=65536,mode=0777"; the mode lets programs without root rights
  // write there too.
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::string FillDisk(const std::string& dir) {
  std::string path = dir + "/filler";
  // Appending lets a later call go on filling behind what an earlier one wrote.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0)
    return path;
  // Big blocks first, then single bytes, until not one more byte fits.
  for (size_t block = 65536; block > 0; block /= 2) {
    // The size halves from 65536 down to 1, and 1 / 2 = 0 ends the loop. Each size repeats until a
    // write fails or comes up short; the bytes of a short write stay in the file, and smaller
    // blocks fill what is left.
    std::string bytes(block, 'f');
    while (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    }
  }
  ::close(fd);
  return path;
}

} // namespace testsupport
