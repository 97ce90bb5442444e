// Runs the player executable (or any program) as a real child process for end-to-end tests:
// arguments, extra environment, captured output, a time limit.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

struct ProcessResult {
  int exitStatus = -1;   // exit code, or 128 + signal, or -1 when it could not start
  bool timedOut = false;
  std::string out;       // standard output
  std::string err;       // standard error
};

struct ProcessOptions {
  std::vector<std::pair<std::string, std::string>> setEnv;  // added or replaced
  std::vector<std::string> unsetEnv;
  int timeoutSeconds = 60;
};

// Runs program with args and waits for it (killed after the time limit).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Starts program in the background with output discarded; returns its pid (or -1).
pid_t StartProcess(const std::string& program, const std::vector<std::string>& args);
// Ends a process started by StartProcess (SIGTERM, then SIGKILL after the limit); returns
// its exit status as RunProcess reports it.
int StopProcess(pid_t pid, int timeoutSeconds = 20);

// A program running in the background for tests that signal it or watch it wait: its
// standard output and error go to files read at any time. The destructor kills what is
// still running.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const ProcessOptions& options = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  void Signal(int signo);
  // Waits up to the limit; the exit status as RunProcess reports it, or -1 when it still runs.
  int Wait(int timeoutMs);
  // Waits up to the limit until standard error contains text; false when it did not.
  bool WaitForErr(const std::string& text, int timeoutMs);
  // Waits up to the limit until the process has a handler for the signal (it is far enough
  // into its start to catch it); false when it did not.
  bool WaitForHandler(int signo, int timeoutMs);
  std::string Err() const;
  std::string Out() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string outPath_;
  std::string errPath_;
};

// Polls a condition every 20 ms up to the limit; its last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// A virtual X server (Xvfb) on a free display, for windowed runs that the test itself
// signals; ended by the destructor. Display() is empty when Xvfb could not start.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A fresh empty folder under the system's temporary folder; removed with its content by
// the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The arguments of xvfb-run that start a virtual X server with the given screen ("1024x768x24"):
// the server number is searched from a start that differs between processes, so that tests
// running at once do not race for the same number.
std::vector<std::string> XvfbArgs(const std::string& screen);

// Writes a whole file (test fixtures only).
void WriteTextFile(const std::string& path, const std::string& text);
// Reads a whole file; empty when it is missing (a dump or trace the run did not write).
std::string ReadTextFile(const std::string& path);

}  // namespace vorn::test
