// The headless input script and the command line: what they accept and how they refuse.
#include <gtest/gtest.h>

#include "resources/date_time.h"
#include "resources/error.h"
#include "shell/command_line.h"
#include "shell/input_script.h"

namespace vorn {
namespace {

// Events come out sorted by frame, and events on the same frame keep their order in the text. One
// line may become several events: click gives a move, a press and a release; key gives a key down
// and a key up; down gives a move and a press.
TEST(InputScript, EveryEventKindInFrameOrder) {
  // "5 quit" comes first in the text but ends up last. The comment line, the blank line and the
  // CRLF ending are all accepted.
  const std::vector<ScriptedInput> events = ParseInputScript(
      "# comment\n"
      "5 quit\n"
      "1 move 10 20\n"
      "2 click 30 40 right\n"
      "\n"
      "3 wheel up\r\n"
      "3 key 0x0D\n"
      "4 text  hello world \n"
      "4 keydown 65\n"
      "4 down -1 2\n",
      "in.txt");
  std::vector<std::pair<uint32_t, InputKind>> got;
  for (const ScriptedInput& s : events) got.push_back({s.frame, s.event.kind});
  const std::vector<std::pair<uint32_t, InputKind>> expected = {
      {1, InputKind::MouseMove}, {2, InputKind::MouseMove}, {2, InputKind::MouseDown},
      {2, InputKind::MouseUp},   {3, InputKind::Wheel},     {3, InputKind::KeyDown},
      {3, InputKind::KeyUp},     {4, InputKind::Text},      {4, InputKind::KeyDown},
      {4, InputKind::MouseMove}, {4, InputKind::MouseDown}, {5, InputKind::Quit}};
  EXPECT_EQ(got, expected);
  // events[0] is "1 move", the only frame-1 event.
  EXPECT_EQ(events[0].event.x, 10);
  EXPECT_EQ(events[0].event.y, 20);
  // Index 2 is the press made by the click, after the move that goes with it.
  EXPECT_EQ(events[2].event.button, MouseButton::Right);
  EXPECT_TRUE(events[4].event.wheelUp);
  // The key number is read in hexadecimal here: 0x0D = 13.
  EXPECT_EQ(events[5].event.vk, 13u);
  // Spaces around the text are trimmed, while the space between the words is kept.
  EXPECT_EQ(events[7].event.text, "hello world");
  // Index 9 is the move made by "down", and negative coordinates are accepted.
  EXPECT_EQ(events[9].event.x, -1);
}

// Every message names the file and the line, counted from 1, followed by the problem.
TEST(InputScript, BadLinesNameTheLineAndTheProblem) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1 move 1 2\n2 jump\n", "in.txt line 2: unknown event \"jump\""},
      {"0 quit\n", "in.txt line 1: expected a frame number from 1"},
      {"x quit\n", "in.txt line 1: expected a frame number"},
      {"3\n", "in.txt line 1: an event is missing"},
      {"1 move 10\n", "in.txt line 1: move takes 2 arguments, found 1"},
      {"1 click 1 2 middle\n", "in.txt line 1: expected left or right"},
      {"1 wheel sideways\n", "in.txt line 1: expected wheel up or wheel down"},
      {"1 key 256\n", "in.txt line 1: bad virtual-key number \"256\""},
      {"1 keydown 0\n", "in.txt line 1: bad virtual-key number"},
      {"1 move a 2\n", "in.txt line 1: bad coordinate \"a\""},
      {"1 text\n", "in.txt line 1: text needs the text"},
      {"1 quit now\n", "in.txt line 1: quit takes 0 arguments"},
  };
  // Only EVornError is caught; any other exception escapes and gtest fails the test. A parse that
  // throws nothing is flagged with ADD_FAILURE.
  for (const auto& c : cases) {
    try {
      ParseInputScript(c.text, "in.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EVornError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(CommandLine, HeadlessRunOptions) {
  // Options take their value either as the next argument or after "=". A screenshot's frame is
  // split off at the first colon, so "1:a:b.png" keeps "a:b.png" as the path. Arguments that are
  // not options are collected in order as gameArgs.
  const CommandLine cl = ParseCommandLine(
      {"--headless", "--frames", "3", "--frame-ms=20", "--input", "in.txt", "--answer", "no",
       "--screenshot", "3:out.png", "--screenshot=1:a:b.png", "--trace", "t.txt", "--dump-vars",
       "v.txt", "--seed", "4294967295", "game", "extra.dat"});
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 3u);
  EXPECT_EQ(cl.frameMs, 20u);
  EXPECT_EQ(cl.inputFile, "in.txt");
  EXPECT_EQ(cl.answers, std::vector<DialogAnswer>{DialogAnswer::No});
  ASSERT_EQ(cl.screenshots.size(), 2u);
  EXPECT_EQ(cl.screenshots[1].frame, 1u);
  EXPECT_EQ(cl.screenshots[1].path, "a:b.png");
  EXPECT_EQ(cl.traceFile, "t.txt");
  EXPECT_EQ(cl.dumpVarsFile, "v.txt");
  // 4294967295 is the largest unsigned 32-bit value, and it is accepted as a seed.
  EXPECT_EQ(cl.seed, 4294967295u);
  EXPECT_EQ(cl.gameArgs, (std::vector<std::string>{"game", "extra.dat"}));
}

TEST(CommandLine, AnswersAreAListOnePerDialog) {
  // A comma-separated list gives one answer per dialog, in order; with no --answer the list is
  // empty.
  EXPECT_EQ(ParseCommandLine({"--headless", "--answer", "ok,cancel,yes,no"}).answers,
            (std::vector<DialogAnswer>{DialogAnswer::Ok, DialogAnswer::Cancel, DialogAnswer::Yes, DialogAnswer::No}));
  EXPECT_EQ(ParseCommandLine({"--headless", "--answer=cancel"}).answers,
            std::vector<DialogAnswer>{DialogAnswer::Cancel});
  EXPECT_TRUE(ParseCommandLine({"--headless"}).answers.empty());
  // Empty items, an empty value, capitals and any separator other than a comma are all refused.
  for (const char* bad : {"ok,", ",ok", "ok,,no", "", "OK", "ok;no"})
    EXPECT_THROW(ParseCommandLine({"--headless", "--answer", bad}), EVornError) << bad;
}

// --date takes one exact form and a real calendar date and time; the value is milliseconds
// since 1899-12-30 (dates before it count back).
TEST(CommandLine, DateSetsTheWallClockStart) {
  // With no --date there is no start date at all, not a zero one.
  EXPECT_FALSE(ParseCommandLine({"--headless"}).startDateMs);
  // Worked values: one day before the epoch plus 6 hours is -86400000 + 21600000; 2000-01-01 is
  // 36526 days after the epoch; the leap day 2024-02-29 is day 45351, plus 86399000 ms for
  // 23:59:59.
  struct Case {
    const char* text;
    int64_t ms;
  } good[] = {
      {"1899-12-30T00:00:00", 0},
      {"1899-12-30 00:00:01", 1000},
      {"1899-12-29T06:00:00", -kMsPerDay + 6 * 3600000},
      {"2000-01-01T00:00:00", 36526 * kMsPerDay},
      {"2024-02-29T23:59:59", 45351 * kMsPerDay + 86399000},
  };
  // --date is accepted without --headless.
  for (const Case& c : good) EXPECT_EQ(ParseCommandLine({"--date", c.text}).startDateMs, c.ms) << c.text;
  // Refused: a day that does not exist, a date without a time, hour 24, month 13, minute 60, year
  // 0000, a month without its leading zero, a trailing Z and an empty value.
  for (const char* bad : {"2023-02-29T00:00:00", "2000-01-01", "2000-01-01T24:00:00", "2000-13-01T00:00:00",
                          "2000-01-01T00:60:00", "0000-01-01T00:00:00", "2000-1-01T00:00:00", "2000-01-01T00:00:00Z",
                          ""})
    EXPECT_THROW(ParseCommandLine({"--date", bad}), EVornError) << bad;
}

TEST(CommandLine, ConfigInAnyCase) {
  // The word is matched in any case, after either "/" or "--".
  EXPECT_TRUE(ParseCommandLine({"/CONFIG"}).config);
  EXPECT_TRUE(ParseCommandLine({"/Config"}).config);
  EXPECT_TRUE(ParseCommandLine({"--CONFIG"}).config);
  // Only as the first argument does "/config" mean the dialog; later it is a path.
  EXPECT_FALSE(ParseCommandLine({"game", "/config"}).config);
}

// Each message names the option and what was expected: --frame-ms must be 1 to 299, --input is
// refused without --headless, and a flag like --headless takes no "=" value.
TEST(CommandLine, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--headless", "--frames"}, "option --frames needs a value"},
      {{"--headless", "--frames", "0"}, "option --frames: expected a whole number from 1"},
      {{"--headless", "--frame-ms", "300"}, "option --frame-ms: expected a whole number from 1 to 299"},
      {{"--headless", "--answer", "maybe"}, "option --answer: expected ok, yes, no or cancel"},
      {{"--screenshot", "out.png"}, "option --screenshot: expected N:FILE.png"},
      {{"--seed", "-1"}, "option --seed: expected a whole number"},
      {{"--input", "x.txt"}, "option --input needs --headless"},
      {{"--headless=1"}, "option --headless takes no value"},
  };
  for (const auto& c : cases) {
    try {
      ParseCommandLine(c.args);
      // Only the first argument is shown, which is enough to tell the cases apart.
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const EVornError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vorn
