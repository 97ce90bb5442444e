// The signal side of stop requests: an async-signal-safe flag and a handler that hands the
// signals back to their default action after the first one.
#include "platform/stop_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace vorn {

namespace {

std::atomic<bool> signalled{false};
std::atomic<bool> installed{false};
std::atomic<bool> systemBoxUp{false};
// /proc/self/task/<main thread>/children, made before any signal can arrive.
char childrenPath[64] = {};

// Sends SIGKILL to every child of the main thread; only async-signal-safe calls.
void KillMainThreadChildren() {
  const int fd = open(childrenPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[512];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  pid_t pid = 0;
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] >= '0' && buffer[i] <= '9') {
      pid = pid * 10 + (buffer[i] - '0');
    } else {
      if (pid > 0) kill(pid, SIGKILL);
      pid = 0;
    }
  }
  if (pid > 0) kill(pid, SIGKILL);
}

void OnStopSignal(int) {
  signalled.store(true);
  if (systemBoxUp.load()) KillMainThreadChildren();
  // A second SIGINT or SIGTERM ends the process at once (sigaction is async-signal-safe).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGINT, &fallback, nullptr);
  sigaction(SIGTERM, &fallback, nullptr);
}

}  // namespace

void InstallStopSignals() {
  if (installed.exchange(true)) return;
  std::snprintf(childrenPath, sizeof childrenPath, "/proc/self/task/%d/children", static_cast<int>(gettid()));
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Blocked system calls resume; every wait of the player is short and looks at the flag.
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGINT, SIGTERM}) {
    // A signal ignored by whoever started the player (nohup, a background job) stays ignored.
    struct sigaction old {};
    sigaction(signo, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(signo, &action, nullptr);
  }
  // A signal blocked by whoever started the process would never arrive.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
}

bool StopSignalled() { return signalled.load(); }

void SetSystemBoxUp(bool up) { systemBoxUp.store(up); }

}  // namespace vorn
