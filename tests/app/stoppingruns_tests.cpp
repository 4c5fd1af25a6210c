// How runs end: stop signals pressing Escape (headless, without a display,
// in the benchmark), host options after the configuration, --frames in the
// benchmark, and the line saying where captures went. Standard output goes
// to a file, so that it is not a terminal: every line printed before the
// stop must be there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/scenefiles.h"
#include "tests/support/testsupport.h"

extern char** environ;

namespace {

constexpr int kWaitMs = 60000;

// The program in the background in the scene folder, output into files.
class BACKGROUNDRUN {
public:
  BACKGROUNDRUN(const std::vector<std::string>& args, const std::vector<std::string>& unsetEnv = {}) {
    static int count = 0;
    const std::string name = "stop-" + std::to_string(++count);
    outPath = testsupport::TempPath(name + ".out");
    errPath = testsupport::TempPath(name + ".err");
    for (char** e = environ; *e != nullptr; ++e) {
      bool keep = true;
      for (const std::string& unset : unsetEnv)
        keep = keep && std::strncmp(*e, (unset + "=").c_str(), unset.size() + 1) != 0;
      if (keep)
        env.push_back(*e);
    }
    env.push_back(nullptr);
    pid = testsupport::SpawnProgram(testsupport::CorvandelPath(), args, scenefiles::Dir(), outPath, errPath,
                                    env.data());
  }
  ~BACKGROUNDRUN() {
    if (pid > 0 && status == -2) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string Output() const { return testsupport::ReadFile(outPath); }
  std::string Error() const { return testsupport::ReadFile(errPath); }
  // True once standard output (or error) holds text (within kWaitMs).
  bool WaitForOutput(const std::string& text, bool error = false) const {
    for (int ms = 0; ms < kWaitMs; ms += 10) {
      if ((error ? Error() : Output()).find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Signal(int number) const { kill(pid, number); }
  // The exit status once it has ended, -1 when it did not end in time,
  // 128 + N when signal N ended it.
  int Wait() {
    for (int ms = 0; ms < kWaitMs && status == -2; ms += 5) {
      int raw = 0;
      if (waitpid(pid, &raw, WNOHANG) == pid)
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status == -2 ? -1 : status;
  }
  pid_t pid = -1;

private:
  std::string outPath, errPath;
  std::vector<char*> env;
  int status = -2;
};

const std::regex
    kFrameRate("\n\\*\\*\\*\\* World Is Created \\*\\*\\*\\*\nFrame rate was [0-9]+\\.[0-9][0-9] fps\\.\n$");
const std::regex
    kTwoRates("\n\\*\\*\\*\\* World Is Created \\*\\*\\*\\*\n1\\. Frame rate was [0-9]+\\.[0-9][0-9] fps\\.\n"
              "2\\. Frame rate was [0-9]+\\.[0-9][0-9] fps\\.\n$");

} // namespace

// SIGINT, SIGTERM and SIGHUP press Escape: the frame loop and both phases
// of the benchmark end through the shut-down, with their rates and status
// 0, headless and in a window host that found no display.
TEST(StoppingRuns, StopSignalsEndEveryRunThroughItsShutDown) {
  const std::string config = scenefiles::WriteConfig(scenefiles::SCENE(), "signalled");
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool windowHost;
    int signal;
    const std::regex* ending;
  } cases[] = {
      {"frame loop, SIGINT", {"--headless", config}, false, SIGINT, &kFrameRate},
      {"frame loop, SIGTERM", {"--headless", config}, false, SIGTERM, &kFrameRate},
      {"frame loop, SIGHUP", {"--headless", config}, false, SIGHUP, &kFrameRate},
      {"benchmark, SIGINT", {"--headless", config, "/b"}, false, SIGINT, &kTwoRates},
      {"benchmark, SIGTERM", {"--headless", config, "/b"}, false, SIGTERM, &kTwoRates},
      {"no display, frame loop, SIGINT", {config}, true, SIGINT, &kFrameRate},
      {"no display, benchmark, SIGTERM", {config, "/b"}, true, SIGTERM, &kTwoRates},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BACKGROUNDRUN run(c.args, noDisplay);
    ASSERT_GT(run.pid, 0);
    // Line by line into the file: the world's last line is there while the
    // program runs.
    ASSERT_TRUE(run.WaitForOutput("**** World Is Created ****\n")) << run.Output() << run.Error();
    // One line says how the run ends.
    EXPECT_TRUE(run.WaitForOutput(c.windowHost
                                      ? "running without a window; press Ctrl-C to end, or use --frames N\n"
                                      : "corvandel: running without a window until Ctrl-C (or use --frames "
                                        "N)\n",
                                  true))
        << run.Error();
    run.Signal(c.signal);
    EXPECT_EQ(run.Wait(), 0) << run.Error();
    EXPECT_TRUE(std::regex_search(run.Output(), *c.ending)) << run.Output();
  }
}

// Host options after the configuration are the host's; "/b" keeps its rule
// (the second of exactly two program arguments) wherever they stand, and
// --frames ends each benchmark phase after the time N frames take at 70 Hz.
TEST(StoppingRuns, OptionsAfterTheConfigurationAndFramesInTheBenchmark) {
  const std::string config = scenefiles::WriteConfig(scenefiles::SCENE(), "late");
  const struct {
    std::vector<std::string> args;
    const std::regex* ending;
    double atLeastSeconds;
  } cases[] = {
      {{config, "--frames", "3"}, &kFrameRate, 0.0},
      {{config, "--frames=3", "--headless"}, &kFrameRate, 0.0},
      {{config, "/b", "--frames", "35"}, &kTwoRates, 1.0},
      {{"--frames", "0", config, "/b"}, &kTwoRates, 0.0},
      {{config, "--frames", "7", "/b"}, &kTwoRates, 0.2},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& a : c.args)
      line += " " + a;
    SCOPED_TRACE(line);
    const auto start = std::chrono::steady_clock::now();
    BACKGROUNDRUN run(c.args);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.Wait(), 0) << run.Error();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(std::regex_search(run.Output(), *c.ending)) << run.Output();
    // Two phases of N/70 s each at least.
    EXPECT_GE(seconds, c.atLeastSeconds);
  }
  // Three frames exactly: the capture of frame 3 is there, of frame 4 not.
  BACKGROUNDRUN counted({config, "--capture", "late-%d.png", "--frames", "3", "--capture-frames", "all"});
  EXPECT_EQ(counted.Wait(), 0) << counted.Error();
  // Where they went, as named: relative to where the program was started.
  EXPECT_EQ(counted.Error(), "corvandel: 3 captures written, late-1.png to late-3.png\n");
  const std::vector<std::string> files = testsupport::ListDir(scenefiles::Dir());
  auto has = [&](const char* name) { return std::find(files.begin(), files.end(), name) != files.end(); };
  EXPECT_TRUE(has("late-3.png"));
  EXPECT_FALSE(has("late-4.png"));
}
