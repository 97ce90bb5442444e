// Child processes for end-to-end tests: fork/exec with pipes, polled with a deadline.
#include "support/player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vorn::test {

namespace {

// The pointers refer into program and args, so both must outlive the vector's use; the trailing
// null ends the list for execvp.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Uses the shell's convention for a signal; for example, SIGKILL (9) gives 137. Anything else
// gives -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  ProcessResult result;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the pipe ends out of the executed program; dup2 clears the flag on the copies
  // placed at 1 and 2. If a pipe cannot be made, nothing runs and the default result is returned.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
  std::vector<char*> argv = Argv(program, args);
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (const auto& [name, value] : options.setEnv) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : options.unsetEnv) unsetenv(name.c_str());
    execvp(program.c_str(), argv.data());
    // 127 means execvp failed.
    _exit(127);
  }
  // The parent must close its write ends, or its reads would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  // Both pipes are drained together so that the child never blocks on a full pipe. A read of 0 or
  // less closes that stream, and the loop ends when both are closed.
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    // At the deadline, the child is killed and any output not yet read is dropped.
    if (left <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = DecodeStatus(status);
  return result;
}

// The child's standard streams all go to /dev/null. The returned pid is meant for StopProcess,
// which both ends and reaps it.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = Argv(program, args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int StopProcess(pid_t pid, int timeoutSeconds) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  // Checks every 100 ms, so 3 seconds gives 30 checks, before SIGKILL and a blocking wait.
  for (int i = 0; i < timeoutSeconds * 10; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return DecodeStatus(status);
    usleep(100000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return DecodeStatus(status);
}

namespace {

std::string TempFileName(const char* what) {
  // mkstemp creates the file as well as naming it. The child opens these paths without O_CREAT, so
  // they must already exist.
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string("vorntest-") + what + "-XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  close(fd);
  return pattern;
}

}  // namespace

// Output goes to files rather than pipes, so the tests can read it at any time through Out and Err
// without draining it.
BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const ProcessOptions& options)
    : outPath_(TempFileName("out")), errPath_(TempFileName("err")) {
  std::vector<char*> argv = Argv(program, args);
  pid_ = fork();
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDONLY);
    const int out = open(outPath_.c_str(), O_WRONLY | O_TRUNC);
    const int err = open(errPath_.c_str(), O_WRONLY | O_TRUNC);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [name, value] : options.setEnv) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : options.unsetEnv) unsetenv(name.c_str());
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
}

BackgroundProcess::~BackgroundProcess() {
  // Only a child whose exit Wait has not yet recorded is killed and reaped here; once reaped, its
  // pid may belong to another process.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
}

void BackgroundProcess::Signal(int signo) {
  if (pid_ > 0 && status_ < 0) kill(pid_, signo);
}

int BackgroundProcess::Wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  // Polls every 20 ms; a timeout returns -1 without killing the child. Once an exit is recorded,
  // later calls return it at once.
  for (int waited = 0; status_ < 0; waited += 20) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = DecodeStatus(status);
      break;
    }
    if (waited >= timeoutMs) return -1;
    usleep(20000);
  }
  return status_;
}

bool BackgroundProcess::WaitForErr(const std::string& text, int timeoutMs) {
  // The whole error file is reread on each poll.
  return WaitUntil([&] { return Err().find(text) != std::string::npos; }, timeoutMs);
}

bool BackgroundProcess::WaitForHandler(int signo, int timeoutMs) {
  const std::string status = "/proc/" + std::to_string(pid_) + "/status";
  return WaitUntil(
      [&] {
        const std::string text = ReadTextFile(status);
        const size_t at = text.find("SigCgt:");
        if (at == std::string::npos) return false;
        // SigCgt is a hexadecimal mask of the signals with handlers, where signal n is bit n - 1;
        // SIGTERM (15) is bit 14. This lets a test wait until a handler is installed before
        // signalling.
        const unsigned long long caught = std::strtoull(text.c_str() + at + 7, nullptr, 16);
        return ((caught >> (signo - 1)) & 1) != 0;
      },
      timeoutMs);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  // The condition is checked at least once, even with a timeout of 0.
  for (int waited = 0;; waited += 20) {
    if (condition()) return true;
    if (waited >= timeoutMs) return false;
    usleep(20000);
  }
}

std::string BackgroundProcess::Err() const { return ReadTextFile(errPath_); }
std::string BackgroundProcess::Out() const { return ReadTextFile(outPath_); }

VirtualDisplay::VirtualDisplay() {
  // Without Xvfb, no display is started and display_ stays empty.
  if (access("/usr/bin/Xvfb", X_OK) != 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Xvfb writes the number of the display it chose to the descriptor given.
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads the number one character at a time until a newline, end of file or 20 seconds; if
  // nothing arrives, display_ stays empty.
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&pfd, 1, 200) <= 0) continue;
    char c;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorntest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> XvfbArgs(const std::string& screen) {
  static int calls = 0;
  // The start number falls between 100 and 899 and varies with the pid and the call count; pid
  // 1000 on its first call gives 100 + 37000 % 800 = 300.
  const int start = 100 + static_cast<int>((static_cast<unsigned>(getpid()) * 37u + static_cast<unsigned>(calls++) * 11u) % 800u);
  // -noreset: the server does not reset when its last client leaves, so a test that opens a
  // second window after closing the first finds it there.
  return {"-a", "-n", std::to_string(start), "-s", "-screen 0 " + screen + " -noreset"};
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Reports a failed open or write as an exception.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace vorn::test
