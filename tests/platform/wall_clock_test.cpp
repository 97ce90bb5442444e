// The wall clock: the headless one starts at its documented date and moves only with the
// engine's clock (across the clock's 32-bit wrap); the system one tells the local date.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/wall_clock.h"
#include "resources/date_time.h"

namespace vorn {
namespace {

TEST(WallClock, SteppedCountsOnWithTheClockAcrossItsWrap) {
  FixedStepClock clock(0xFFFFFF00u);
  SteppedWallClock wall(clock, HeadlessStartMs());
  DateParts start;
  ASSERT_TRUE(TryDecodeDateTime(MsToDateTime(wall.LocalNowMs()), start));
  EXPECT_EQ(start.year, 2000);
  EXPECT_EQ(start.month, 1);
  EXPECT_EQ(start.day, 1);
  EXPECT_EQ(start.hour, 0);
  EXPECT_EQ(DayOfWeek(HeadlessStartMs() / kMsPerDay), 7);  // a Saturday
  clock.Sleep(0x100);  // the clock wraps to 0
  EXPECT_EQ(wall.LocalNowMs(), HeadlessStartMs() + 0x100);
  clock.Sleep(86400000 - 0x100 + 1500);  // a day and 1.5 s later
  EXPECT_EQ(wall.LocalNowMs(), HeadlessStartMs() + kMsPerDay + 1500);
  DateParts next;
  ASSERT_TRUE(TryDecodeDateTime(MsToDateTime(wall.LocalNowMs()), next));
  EXPECT_EQ(next.day, 2);
  EXPECT_EQ(next.second, 1);
  EXPECT_EQ(next.millisecond, 500);
  // Reading does not move it.
  EXPECT_EQ(wall.LocalNowMs(), wall.LocalNowMs());
}

TEST(WallClock, SteppedBeforeTheEpoch) {
  FixedStepClock clock;
  DateParts p;
  ASSERT_TRUE(ParseIsoDateTime("1899-12-29T23:59:59", p));
  SteppedWallClock wall(clock, DateTimeToMs(p));
  EXPECT_EQ(wall.LocalNowMs(), -1000);
  clock.Sleep(1000);
  EXPECT_EQ(wall.LocalNowMs(), 0);
  EXPECT_EQ(MsToDateTime(0), 0.0L);
}

TEST(WallClock, SystemTellsTheLocalDate) {
  auto wall = CreateSystemWallClock();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ASSERT_NE(localtime_r(&now, &local), nullptr);
  DateParts p;
  ASSERT_TRUE(TryDecodeDateTime(MsToDateTime(wall->LocalNowMs()), p));
  // The same calendar day unless the test runs across midnight.
  if (local.tm_hour != 23 || local.tm_min != 59) {
    EXPECT_EQ(p.year, local.tm_year + 1900);
    EXPECT_EQ(p.month, local.tm_mon + 1);
    EXPECT_EQ(p.day, local.tm_mday);
  }
}

}  // namespace
}  // namespace vorn
