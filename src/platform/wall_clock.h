// The wall clock: the local date and time the scripts see, in milliseconds since 30 December
// 1899 00:00 local time (the units of the date-time encoding, date_time.h). Windowed play reads
// the system's local time; a headless run, or any run given a start date, counts from that date
// by the engine's clock, so its dates follow the game's frames and repeat exactly.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock.h"

namespace vorn {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1899-12-30 00:00, local time.
  virtual int64_t LocalNowMs() = 0;
};

// Where a headless run's wall clock starts without --date: 2000-01-01 00:00:00 (a Saturday).
inline constexpr const char* kHeadlessStartDate = "2000-01-01T00:00:00";

// kHeadlessStartDate in milliseconds since 1899-12-30.
int64_t HeadlessStartMs();

// The system's local time.
std::unique_ptr<WallClock> CreateSystemWallClock();

// startMs, then forward by every millisecond the clock counts (its 32-bit wrap included).
// The clock must outlive the wall clock.
class SteppedWallClock final : public WallClock {
 public:
  SteppedWallClock(Clock& clock, int64_t startMs);
  int64_t LocalNowMs() override;

 private:
  Clock& clock_;
  int64_t now_;
  uint32_t last_;
};

}  // namespace vorn
