// Helpers shared by the tests: temporary files, running programs, fixtures.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include <string>
#include <vector>

namespace testsupport {

// A file in a fresh temporary folder, removed with the folder at exit.
std::string TempPath(const std::string& name);
// An empty folder of that name in the temporary folder (emptied if it exists).
std::string FreshDir(const std::string& name);
// The names in a folder, sorted.
std::vector<std::string> ListDir(const std::string& dir);
// Writes bytes (or text) to a file; returns the path.
std::string WriteFile(const std::string& path, const std::string& contents);
std::string ReadFile(const std::string& path);

struct RunResult {
  int status = -1;    // exit status, or -1 when the program did not exit
  std::string output; // standard output
  std::string error;  // standard error
};

// Starts a program with arguments (no shell) in the background, standard
// input from /dev/null, output and errors into the given files; envp null
// passes this process's environment. Returns the process id, or -1.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workingDirectory, const std::string& outPath,
                   const std::string& errPath, char* const* envp);

// Runs a program with arguments (no shell) and collects its output.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workingDirectory = "");

// The path of the renderer program under test.
std::string CorvandelPath();
// The shared fixtures folder, or "" when it is absent (tests then skip).
std::string FixturesDir();

// Debian's own interpreter, which the independent Pillow checks run with.
constexpr const char* DEBIAN_PYTHON = "/usr/bin/python3";
// Whether that interpreter and its PIL (python3-pil) are there; why not if not.
bool HavePillow(std::string& why);

// Mounts a fresh tmpfs of the given size at dir (made if missing) in a mount
// namespace of this test process's own, which the programs it starts share and
// which goes away with it. Needs root; false with the reason otherwise.
bool MountSmallDisk(const std::string& dir, size_t bytes, std::string& why);
// Fills the file system holding dir to the last byte with a file named
// "filler" (returns its path).
std::string FillDisk(const std::string& dir);

} // namespace testsupport

// Skips the current test, saying why, when no small disk can be mounted (the
// test is then not run as root).
#define CORV_REQUIRE_SMALL_DISK(dir, bytes)                                                                  \
  do {                                                                                                       \
    std::string corvWhy;                                                                                     \
    if (!testsupport::MountSmallDisk(dir, bytes, corvWhy))                                                   \
      GTEST_SKIP() << "no small disk for the full-disk case: " << corvWhy;                                   \
  } while (0)

// Skips the current test, saying why, when the shared fixtures are absent;
// fails it instead in a build configured with CORV_REQUIRE_FIXTURES.
#ifdef CORV_FIXTURES_MANDATORY
#define CORV_FIXTURES_ABSENT FAIL
#else
#define CORV_FIXTURES_ABSENT GTEST_SKIP
#endif
#define CORV_REQUIRE_FIXTURES()                                                                              \
  do {                                                                                                       \
    if (testsupport::FixturesDir().empty())                                                                  \
      CORV_FIXTURES_ABSENT() << "shared fixtures not found at " CORV_FIXTURES_DIR;                           \
  } while (0)
