// The system wall clock and the one that steps with the engine's clock.
#include "platform/wall_clock.h"

#include <chrono>
#include <ctime>

#include "resources/date_time.h"

namespace vorn {

namespace {

class SystemWallClock final : public WallClock {
 public:
  int64_t LocalNowMs() override {
    using namespace std::chrono;
    const int64_t utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The local calendar day and time of that instant (the zone and its summer time).
    const std::time_t seconds = static_cast<std::time_t>(utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return DateTimeToMs(DateParts{}) + utcMs;
    DateParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    // A leap second reads as the last second of its minute.
    parts.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    parts.millisecond = static_cast<int32_t>(utcMs - static_cast<int64_t>(seconds) * 1000);
    return DateTimeToMs(parts);
  }
};

}  // namespace

int64_t HeadlessStartMs() {
  DateParts parts;
  ParseIsoDateTime(kHeadlessStartDate, parts);
  return DateTimeToMs(parts);
}

std::unique_ptr<WallClock> CreateSystemWallClock() { return std::make_unique<SystemWallClock>(); }

SteppedWallClock::SteppedWallClock(Clock& clock, int64_t startMs)
    : clock_(clock), now_(startMs), last_(clock.NowMs()) {}

int64_t SteppedWallClock::LocalNowMs() {
  // The clock wraps at 2^32 ms; the difference since the last read is always the time passed.
  const uint32_t t = clock_.NowMs();
  now_ += static_cast<int64_t>(static_cast<uint32_t>(t - last_));
  last_ = t;
  return now_;
}

}  // namespace vorn
