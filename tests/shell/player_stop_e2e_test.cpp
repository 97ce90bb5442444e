// The real player never hangs in a loop of boxes and always stops when asked: a disk prompt
// answered from a list (or by no one) in a headless run, SIGTERM during a script that never
// gives up its frame, a second signal during a shutdown that does not end, the player's own
// message box in a window under a virtual X server, errors before the window shown in a box,
// and the disc prompt of an installed game at start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "resources/cp932.h"
#include "resources/install_set.h"
#include "resources/vr_texts.h"
#include "support/game_folder.h"
#include "support/player_process.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::BackgroundProcess;
using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;
using test::TempFolder;

const std::string kPlayer = VORN_PLAYER_EXE;

std::string DiskPrompt(int disk) {
  std::string text = Cp932ToUtf8(kTextDefaultDiskChange);
  text.replace(text.find("%d"), 2, std::to_string(disk));
  return text;
}
const std::string kExitConfirm = Cp932ToUtf8(kTextDefaultExitConfirm);

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A game whose start page calls a page of disk 2 that no drive holds; its end page marks that
// the normal shutdown ran.
struct DiskGame : TempFolder {
  DiskGame() {
    testing::GameSpec game;
    game.endPage = "end.vsb";
    game.diskFolders = {{"disk2", 2}};
    game.pages["main.vsb"] =
        "VarNew before; type: int; value: 1\n"
        "Call page: \"disk2\\\\more.vsb\"\n"
        "VarNew after; type: int; value: 1\n"
        "Wait\n";
    game.pages["end.vsb"] = "VarNew ended; type: flag; value: TRUE\n";
    testing::WriteGameFolder(Path(), game);
  }
};

TEST(PlayerStop, HeadlessDiskPromptsFollowTheAnswerListAndNeverLoopForEver) {
  DiskGame game;
  const struct {
    const char* answers;
    int status;
    size_t diskPrompts;
    size_t exitConfirms;
    bool loopReported;
  } cases[] = {
      // OK retries (no disc), Cancel, then OK on the exit question: the user quits.
      {"ok,cancel,ok", 0, 2, 1, false},
      // OK for ever: the same box comes back with nothing that could change its answer; the
      // run stops when it came back ten times once the list was used up.
      {"ok", 1, 11, 0, true},
      // Cancel for ever cancels the exit question as well: the two boxes take turns.
      {"cancel", 1, 10, 10, true},
      // Without --answer every box takes its first button: OK, as above.
      {nullptr, 1, 10, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers ? c.answers : "(none)");
    TempFolder out;
    std::vector<std::string> args = {"--headless", "--frames", "5", "--dump-vars", out.File("vars.txt")};
    if (c.answers) args.insert(args.end(), {"--answer", c.answers});
    args.push_back(game.Path());
    ProcessOptions options;
    options.timeoutSeconds = 30;
    const ProcessResult r = RunProcess(kPlayer, args, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, c.status) << r.err;
    EXPECT_EQ(CountOf(r.err, "dialog: " + DiskPrompt(2) + "\n"), c.diskPrompts) << r.err;
    EXPECT_EQ(CountOf(r.err, "dialog: " + kExitConfirm + "\n"), c.exitConfirms) << r.err;
    EXPECT_EQ(r.err.find("came back 10 times") != std::string::npos, c.loopReported) << r.err;
    // The script stopped at the call, and the normal shutdown ran the end page.
    EXPECT_EQ(test::ReadTextFile(out.File("vars.txt")), "before\tint\t1\nended\tflag\tTRUE\n");
  }
}

TEST(PlayerStop, SigtermEndsAScriptThatNeverGivesUpItsFrameThroughTheNormalShutdown) {
  TempFolder game, out;
  testing::GameSpec looping;
  looping.endPage = "end.vsb";
  looping.pages["main.vsb"] = "VarNew i; type: int; value: 0\nWhile TRUE\n    Calc i = i + 1\n";
  looping.pages["end.vsb"] = "VarNew ended; type: flag; value: TRUE\n";
  testing::WriteGameFolder(game.Path(), looping);
  for (const int signo : {SIGTERM, SIGINT}) {
    const std::string trace = out.File(std::to_string(signo) + ".trace");
    BackgroundProcess player(kPlayer, {"--headless", "--dump-vars", out.File("vars.txt"), "--trace", trace, game.Path()});
    ASSERT_TRUE(player.Started());
    // The endless script runs once its trace grows. Only its size is looked at: the trace
    // grows by tens of megabytes a second, faster than a busy machine reads it whole.
    ASSERT_TRUE(player.WaitForHandler(signo, 30000));
    ASSERT_TRUE(test::WaitUntil(
        [&] {
          std::error_code ec;
          return fs::file_size(trace, ec) > 0 && !ec;
        },
        30000));
    ASSERT_EQ(player.Wait(0), -1) << "the endless script ended by itself";
    player.Signal(signo);
    EXPECT_EQ(player.Wait(10000), 0) << player.Err();
    const std::string vars = test::ReadTextFile(out.File("vars.txt"));
    EXPECT_EQ(vars.rfind("i\tint\t", 0), 0u) << vars;
    EXPECT_NE(vars.find("ended\tflag\tTRUE\n"), std::string::npos) << vars;
  }
}

TEST(PlayerStop, ASecondSignalEndsAShutdownThatDoesNotEnd) {
  TempFolder game;
  testing::GameSpec looping;
  looping.endPage = "end.vsb";
  looping.pages["main.vsb"] = "Wait\n";
  looping.pages["end.vsb"] = "VarNew i; type: int; value: 0\nWhile TRUE\n    Calc i = i + 1\n";
  testing::WriteGameFolder(game.Path(), looping);
  TempFolder out;
  const std::string trace = out.File("trace.txt");
  BackgroundProcess player(kPlayer, {"--headless", "--trace", trace, game.Path()});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(player.WaitForHandler(SIGTERM, 30000));
  player.Signal(SIGTERM);
  // The first signal asked for the shutdown, whose end page now runs for ever.
  ASSERT_TRUE(test::WaitUntil([&] { return test::ReadTextFile(trace).find("end.vsb") != std::string::npos; }, 30000));
  ASSERT_EQ(player.Wait(0), -1) << player.Err();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(10000), 128 + SIGTERM);
}

TEST(PlayerStop, AnInstalledGameAsksForItsDiscAtStart) {
  // A copy of the player beside an install.dat of a game installed without its data: the
  // data is on a disc that no drive holds.
  TempFolder bin;
  const std::string exe = bin.File("vornplayer");
  fs::copy_file(kPlayer, exe);
  fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);
  TVornInstallSet install;
  install.title = "Disc game";
  install.diskNumber = 0;
  install.fullInstall = 0;
  install.SaveToFile(bin.File("install.dat"));
  const std::string insertDisc = "dialog: " + Cp932ToUtf8(kTextInsertDisk) + "\n";

  // OK twice (still no disc), Cancel, then OK on the exit question.
  ProcessOptions options;
  options.timeoutSeconds = 30;
  ProcessResult r = RunProcess(exe, {"--headless", "--answer", "ok,ok,cancel,ok"}, options);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(CountOf(r.err, insertDisc), 3u) << r.err;
  EXPECT_EQ(CountOf(r.err, "dialog: " + kExitConfirm + "\n"), 1u) << r.err;
  EXPECT_NE(r.err.find("its installation or disc was not found"), std::string::npos) << r.err;

  // Nobody to answer: the prompt is not repeated for ever.
  r = RunProcess(exe, {"--headless"}, options);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(CountOf(r.err, insertDisc), 10u) << r.err;
}

// Runs of the SDL backend on a virtual X server of the test's own, so that signals reach the
// player itself. The player draws its own message boxes (VORNPLAYER_OWN_MESSAGE_BOX), as it
// does where SDL cannot show one, and writes each box's text to standard error.
class PlayerOwnBox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (display_.Display().empty()) GTEST_SKIP() << "Xvfb is not available";
    options_.setEnv = {{"DISPLAY", display_.Display()},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"VORNPLAYER_OWN_MESSAGE_BOX", "1"},
                       {"LANG", "C"},
                       // The X server's GL driver keeps allocations to the end (see player_e2e_test).
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
    options_.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LC_ALL", "LC_MESSAGES"};
  }

  test::VirtualDisplay display_;
  ProcessOptions options_;
};

TEST_F(PlayerOwnBox, TheDiskPromptWaitsForTheUserAndSigtermEndsTheGameNormally) {
  DiskGame game;
  TempFolder out;
  BackgroundProcess player(kPlayer, {"--dump-vars", out.File("vars.txt"), game.Path()}, options_);
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(player.WaitForErr("dialog: " + DiskPrompt(2), 60000)) << player.Err();
  // Nobody answers: the box stays up and the script stays at the call.
  usleep(1000000);
  ASSERT_EQ(player.Wait(0), -1) << player.Err();
  EXPECT_EQ(CountOf(player.Err(), "dialog: "), 1u) << player.Err();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(20000), 0) << player.Err();
  EXPECT_EQ(test::ReadTextFile(out.File("vars.txt")), "before\tint\t1\nended\tflag\tTRUE\n");
}

TEST_F(PlayerOwnBox, AnErrorBeforeTheWindowIsShownInABox) {
  TempFolder base;
  const std::string missing = base.File("no-such-game");
  BackgroundProcess player(kPlayer, {missing}, options_);
  ASSERT_TRUE(player.Started());
  EXPECT_TRUE(player.WaitForErr("dialog: game folder not found: " + missing, 60000)) << player.Err();
  // The box waits for the user; a signal closes it and the run fails as it would have.
  usleep(300000);
  ASSERT_EQ(player.Wait(0), -1) << player.Err();
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(20000), 1) << player.Err();
}

}  // namespace
}  // namespace vorn
