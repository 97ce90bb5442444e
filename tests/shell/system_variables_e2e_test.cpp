// The player reading input, clocks and the date through the @-variables: each frame of a small
// game appends what it sees to a log, and the log shows the events of the input script on
// exactly the frames it names.
#include <gtest/gtest.h>

#include <string>

#include "support/game_folder.h"
#include "support/player_process.h"

namespace vorn {
namespace {

using test::ProcessResult;
using test::RunProcess;
using test::TempFolder;

// One line of the log per frame, each Calc taking its own frame.
std::string LoggingPage(int frames, const std::string& fields) {
  std::string page = "VarNew log; type: string; value: \"\"\n";
  for (int i = 0; i < frames; ++i) page += "Calc log = log ++ " + fields + " ++ \"|\"; continue: 0\n";
  return page + "Wait\n";
}

std::string PlayAndReadLog(const std::string& page, const std::string& input, const std::vector<std::string>& extra,
                           int frames) {
  TempFolder folder, out;
  testing::GameSpec game;
  game.pages["main.vsb"] = page;
  testing::WriteGameFolder(folder.Path(), game);
  test::WriteTextFile(out.File("input.txt"), input);
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--input", out.File("input.txt"),
                                   "--dump-vars", out.File("vars.txt")};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(folder.Path());
  const ProcessResult r = RunProcess(VORN_PLAYER_EXE, args);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::string vars = test::ReadTextFile(out.File("vars.txt"));
  const std::string prefix = "log\tstring\t";
  EXPECT_EQ(vars.rfind(prefix, 0), 0u) << vars;
  return vars.size() > prefix.size() ? vars.substr(prefix.size(), vars.size() - prefix.size() - 1) : std::string();
}

TEST(SystemVariablesRun, MouseAndKeysOnTheFramesTheInputSays) {
  const std::string fields =
      "IntToStr(@UpdateCount) ++ \":\" ++ IntToStr(@MouseX) ++ \",\" ++ IntToStr(@MouseY) ++ \" \" ++ @LClick ++ \" \" "
      "++ @LPush ++ \" \" ++ @RClick ++ \" \" ++ @KeyPush[13] ++ \" \" ++ @KeyClick[13] ++ \" \" ++ @WheelDown ++ \" \" "
      "++ @KeyPush[256]";
  const std::string input =
      "2 move 30 40\n"
      "3 down 50 60\n"
      "5 up 50 60\n"
      "6 keydown 13\n"
      "8 keyup 13\n"
      "9 wheel down\n"
      "10 click 7 8 right\n";
  const std::string log = PlayAndReadLog(LoggingPage(10, fields), input, {}, 10);
  EXPECT_EQ(log,
            "0:0,0 FALSE FALSE FALSE FALSE FALSE FALSE FALSE|"
            "1:30,40 FALSE FALSE FALSE FALSE FALSE FALSE FALSE|"
            "2:50,60 TRUE TRUE FALSE FALSE FALSE FALSE FALSE|"
            "3:50,60 FALSE TRUE FALSE FALSE FALSE FALSE FALSE|"
            "4:50,60 FALSE FALSE FALSE FALSE FALSE FALSE FALSE|"
            "5:50,60 FALSE FALSE FALSE TRUE TRUE FALSE FALSE|"
            "6:50,60 FALSE FALSE FALSE TRUE FALSE FALSE FALSE|"
            "7:50,60 FALSE FALSE FALSE FALSE FALSE FALSE FALSE|"
            "8:50,60 FALSE FALSE FALSE FALSE FALSE TRUE TRUE|"
            "9:7,8 FALSE FALSE TRUE FALSE FALSE FALSE FALSE|");
}

// Writing @MouseX or @MouseY moves the pointer; the move arrives with the next frame's input,
// as a window system reports it.
TEST(SystemVariablesRun, WritingTheMousePositionMovesThePointer) {
  const std::string logLine = "Calc log = log ++ IntToStr(@MouseX) ++ \",\" ++ IntToStr(@MouseY) ++ \"|\"; continue: 0\n";
  const std::string page = "VarNew log; type: string; value: \"\"\n"
                           "Calc @MouseX = 100; continue: 0\n" + logLine +
                           "Calc @MouseY = \"20\"; continue: 0\n" + logLine + "Wait\n";
  EXPECT_EQ(PlayAndReadLog(page, "1 move 5 6\n", {}, 5), "100,6|100,20|");
}

// The headless date starts at 2000-01-01 00:00:00 or at --date and moves with the clock's
// frame step; @TickCount is the game clock.
TEST(SystemVariablesRun, ClockAndDateFollowTheFrames) {
  const std::string fields =
      "IntToStr(@TickCount) ++ \" \" ++ IntToStr(@Year) ++ \"-\" ++ IntToStr(@Month) ++ \"-\" ++ IntToStr(@Day) ++ "
      "\" \" ++ IntToStr(@Week) ++ \" \" ++ IntToStr(@Hour) ++ \":\" ++ IntToStr(@Min) ++ \":\" ++ IntToStr(@Sec)";
  EXPECT_EQ(PlayAndReadLog(LoggingPage(3, fields), "", {"--frame-ms", "250"}, 3),
            "250 2000-1-1 7 0:0:0|500 2000-1-1 7 0:0:0|750 2000-1-1 7 0:0:0|");
  EXPECT_EQ(PlayAndReadLog(LoggingPage(5, fields), "", {"--frame-ms", "250", "--date", "1899-12-30T23:59:59"}, 5),
            "250 1899-12-30 7 23:59:59|500 1899-12-30 7 23:59:59|750 1899-12-30 7 23:59:59|"
            "1000 1899-12-31 1 0:0:0|1250 1899-12-31 1 0:0:0|");
}

// The call frame as a called page sees it: depth, arguments (a Shift-JIS one among them), its
// result through @Result; DeleteStack of a frame number equal to @StackCount changes nothing,
// of the caller's frame it frees the caller's locals while the running page keeps its own.
TEST(SystemVariablesRun, CallFrameResultAndDeleteStack) {
  TempFolder folder, out;
  testing::GameSpec game;
  game.pages["main.vsb"] =
      "VarNew log; type: string; value: \"\"\n"
      "VarNew mine; type: int; value: 1; scope: local\n"
      "Call page: res.vsb; result: r; cond: TRUE\n"
      "Calc log = log ++ IntToStr(r) ++ \"|\"\n"
      "Call page: sub.vsb; result: r; cond: TRUE; args: 1 + 2, \"\xe3\x81\x82\"\n"
      "Calc log = log ++ \"r=\" ++ IntToStr(r) ++ \" top=\" ++ IntToStr(@StackCount)\n";
  game.pages["res.vsb"] = "%result int\nCalc @Result = 42\n";
  game.pages["sub.vsb"] =
      "%result int\n"
      "VarNew own; type: int; value: 5; scope: local\n"
      "Calc log = log ++ IntToStr(@StackCount) ++ \",\" ++ IntToStr(@ParamCount) ++ \",\" ++ @ParamStr[0] ++ \",\" "
      "++ @ParamStr[1] ++ \"|\"\n"
      "Calc log = log ++ DeleteStack(@StackCount) ++ \",\" ++ VarExists(\"mine\") ++ \"|\"\n"
      "Calc log = log ++ DeleteStack(0) ++ \",\"\n"
      "Calc log = log ++ IntToStr(@StackCount) ++ \",\" ++ IntToStr(own) ++ \"|\"\n"
      "Calc @Result = 42\n";
  testing::WriteGameFolder(folder.Path(), game);
  const ProcessResult r = RunProcess(VORN_PLAYER_EXE, {"--headless", "--frames", "2", "--dump-vars",
                                                       out.File("vars.txt"), folder.Path()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::string vars = test::ReadTextFile(out.File("vars.txt"));
  EXPECT_NE(vars.find("log\tstring\t42|1,2,3,\xe3\x81\x82|FALSE,FALSE|TRUE,0,5|"), std::string::npos) << vars;
  EXPECT_EQ(vars.find("mine"), std::string::npos) << vars;
}

}  // namespace
}  // namespace vorn
