// Background programs and polling for the window tests.
#include "tests/host/childprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/testsupport.h"

extern char** environ;

CHILDPROCESS::~CHILDPROCESS() {
  Kill();
}

bool CHILDPROCESS::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& setEnv, const std::vector<std::string>& unsetEnv,
                         const std::string& workingDirectory) {
  // Together with our process id, the count keeps the output files of several children, and of
  // test programs running side by side, apart.
  static int runs = 0;
  ++runs;
  outPath = testsupport::TempPath("child-" + std::to_string(getpid()) + "-" + std::to_string(runs) + ".out");
  errPath = outPath.substr(0, outPath.size() - 4) + ".err";

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& u : unsetEnv)
      dropped = dropped || name == u;
    // Inherited values of names in setEnv are left out, so each such name isn't passed twice. A
    // name in both lists ends up set, as setEnv is appended afterwards.
    for (const std::string& s : setEnv)
      dropped = dropped || name == s.substr(0, s.find('='));
    if (!dropped)
      env.push_back(entry);
  }
  env.insert(env.end(), setEnv.begin(), setEnv.end());
  // These pointers lead into the strings of env, so they are taken after its last insertion, and
  // env must live until the spawn call returns.
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  pid = testsupport::SpawnProgram(program, args, workingDirectory, outPath, errPath, envp.data());
  status = -1;
  return pid > 0;
}

// Also collects the ended child: the first call to see the end stores the status and clears pid,
// and later calls just return false.
bool CHILDPROCESS::Running() {
  if (pid <= 0)
    return false;
  int raw = 0;
  pid_t r = waitpid(pid, &raw, WNOHANG);
  if (r == 0)
    return true;
  status = r == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  pid = -1;
  return false;
}

int CHILDPROCESS::Wait(int timeoutMs) {
  WaitUntil([&] { return !Running(); }, timeoutMs);
  // A pid still set means the time ran out; the child goes on running.
  return pid > 0 ? -1 : status;
}

void CHILDPROCESS::Signal(int number) {
  // A pid of -1 would make kill() signal every process we may signal.
  if (pid > 0)
    kill(pid, number);
}

void CHILDPROCESS::Kill() {
  // Running() comes first so that a child which has already ended keeps its real exit status
  // instead of -1.
  if (!Running())
    return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
  status = -1;
}

std::string CHILDPROCESS::Output() const {
  return testsupport::ReadFile(outPath);
}
std::string CHILDPROCESS::Error() const {
  return testsupport::ReadFile(errPath);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the clock, so a timeout of 0 still gets one try.
    if (condition())
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
