// The signal side of stop requests: an async-signal-safe flag and a handler that hands the
// signals back to their default action after the first one.
#include "platform/stop_request.h"

#include <signal.h>

#include <atomic>

namespace vorn {

namespace {

std::atomic<bool> signalled{false};
std::atomic<bool> installed{false};

void OnStopSignal(int) {
  signalled.store(true);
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

}  // namespace vorn
