// Requests to stop the player that come from outside the game: SIGINT and SIGTERM, and a
// headless run whose dialogs went round in a loop nobody can answer. The first request asks
// for the normal shutdown (end page, status data), which the main loop and every retry loop
// honour; a second signal ends the process at once.
#pragma once

#include <optional>

namespace vorn {

// Installs the handlers for SIGINT and SIGTERM (once per process; later calls do nothing).
// The first of these signals sets the flag StopSignalled reads and gives both signals back
// their default action, so a second one ends the process at once.
void InstallStopSignals();
// True once SIGINT or SIGTERM arrived after InstallStopSignals. Safe from any thread.
bool StopSignalled();
// SDL shows a system message box from a helper process and waits for it, deaf to signals.
// While such a box is up (the main thread marks it so around the call), the first stop
// signal also ends the main thread's child processes, so the box goes away and the
// shutdown can go on.
void SetSystemBoxUp(bool up);

// The stop request of one platform: a signal, or a request the platform made itself.
class StopRequest {
 public:
  bool Requested() const { return status_.has_value() || StopSignalled(); }
  // The exit status the stopped run ends with: 0 for a signal, else what Request gave.
  int ExitStatus() const { return status_.value_or(0); }
  // Asks for the normal shutdown; the first request's status is kept.
  void Request(int exitStatus) {
    if (!status_) status_ = exitStatus;
  }

 private:
  std::optional<int> status_;
};

}  // namespace vorn
