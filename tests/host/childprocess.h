// A program run in the background for the window tests: its output goes to
// files that the test reads while it runs; it is killed if still running
// when the object goes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class CHILDPROCESS {
public:
  CHILDPROCESS() = default;
  CHILDPROCESS(const CHILDPROCESS&) = delete;
  CHILDPROCESS& operator=(const CHILDPROCESS&) = delete;
  ~CHILDPROCESS();

  // Starts program with args; environment: ours with setEnv ("NAME=value")
  // put in and the names of unsetEnv taken out.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& setEnv = {}, const std::vector<std::string>& unsetEnv = {},
             const std::string& workingDirectory = "");
  // Exit status once it has ended (within timeoutMs), or -1 (also when it
  // died by a signal).
  int Wait(int timeoutMs);
  bool Running();
  void Kill();
  void Signal(int number);    // sends the signal, if it was started
  std::string Output() const; // standard output so far
  std::string Error() const;  // standard error so far

private:
  pid_t pid = -1;
  int status = -1;
  std::string outPath, errPath;
};

// Polls condition every 20 ms until it holds (true) or timeoutMs pass.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
