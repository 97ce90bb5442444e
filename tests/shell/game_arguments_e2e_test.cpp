// Starting the real player as a Linux user does: a folder with a Japanese name (messages keep
// the path as typed), an archive or a player with its game appended as the first argument, a
// copied disc's GAME.DAT, pages named on disk in raw Shift-JIS bytes (played and packed), a
// script trace that cannot be written, and the lock files of the single-instance rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "resources/cp932.h"
#include "support/game_folder.h"
#include "support/player_process.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;
using test::TempFolder;

const std::string kPlayer = VORN_PLAYER_EXE;
const std::string kPack = VORN_PACK_EXE;
// "ゲーム" in UTF-8.
const std::string kGameJa = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";

ProcessResult Play(const std::string& exe, const std::string& dump, const std::vector<std::string>& game,
                   const ProcessOptions& options = {}) {
  std::vector<std::string> args = {"--headless", "--frames", "3", "--dump-vars", dump};
  args.insert(args.end(), game.begin(), game.end());
  return RunProcess(exe, args, options);
}

void WriteGame(const std::string& folder, const std::string& flag = "played") {
  testing::GameSpec game;
  game.pages["main.vsb"] = "VarNew " + flag + "; type: flag; value: TRUE\n";
  testing::WriteGameFolder(folder, game);
}

TEST(GameArguments, MessagesShowNativePathsAsTheyAre) {
  TempFolder base;
  const std::string missing = base.File(kGameJa);
  ProcessResult r = RunProcess(kPlayer, {"--headless", missing});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "vornplayer: game folder not found: " + missing + "\n");

  // A damaged game.dat in a folder with a Japanese name: the message names it as it is.
  fs::create_directories(missing);
  test::WriteTextFile(missing + "/game.dat", "vf this is no archive index");
  r = RunProcess(kPlayer, {"--headless", missing});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find(missing + "/game.dat"), std::string::npos) << r.err;
  EXPECT_TRUE(IsValidUtf8(r.err)) << r.err;
}

TEST(GameArguments, TheFirstArgumentMayBeAnArchiveOrAPlayerWithItsGame) {
  TempFolder source, packed, out;
  WriteGame(source.Path());
  ASSERT_EQ(RunProcess(kPack, {"pack", source.Path(), packed.File("mygame.dat")}).exitStatus, 0);
  ASSERT_EQ(RunProcess(kPack, {"append", kPlayer, source.Path(), packed.File("Game.exe")}).exitStatus, 0);
  for (const char* file : {"mygame.dat", "Game.exe"}) {
    SCOPED_TRACE(file);
    const ProcessResult r = Play(kPlayer, out.File("vars.txt"), {packed.File(file)});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(test::ReadTextFile(out.File("vars.txt")), "played\tflag\tTRUE\n");
  }
  // A file that holds no game is refused with a clear message.
  test::WriteTextFile(packed.File("notes.txt"), "just text");
  const ProcessResult r = Play(kPlayer, out.File("none.txt"), {packed.File("notes.txt")});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("is a file that is not a game archive"), std::string::npos) << r.err;
}

TEST(GameArguments, ACopiedDiscsUpperCaseGameDatPlays) {
  TempFolder source, disc, out;
  WriteGame(source.Path());
  ASSERT_EQ(RunProcess(kPack, {"pack", source.Path(), disc.File("GAME.DAT")}).exitStatus, 0);
  const ProcessResult r = Play(kPlayer, out.File("vars.txt"), {disc.Path()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(test::ReadTextFile(out.File("vars.txt")), "played\tflag\tTRUE\n");
}

TEST(GameArguments, PagesNamedInRawShiftJisOnDiskArePlayedAndPacked) {
  // The start page calls "データ\開始.vsb"; on disk both names are raw Shift-JIS bytes.
  const std::string dataSjis = "\x83\x66\x81\x5B\x83\x5E", startSjis = "\x8A\x4A\x8E\x6E";
  testing::GameSpec game;
  game.pages["main.vsb"] = "Call page: \"" + Cp932ToUtf8(dataSjis) + "\\\\" + Cp932ToUtf8(startSjis) +
                           ".vsb\"\nVarNew back; type: flag; value: TRUE\n";
  game.pages[Cp932ToUtf8(dataSjis) + "\\" + Cp932ToUtf8(startSjis) + ".vsb"] =
      "VarNew called; type: flag; value: TRUE\n";
  TempFolder folder, packed, out;
  testing::GameSpec projectOnly = game;
  projectOnly.pages.clear();
  testing::WriteGameFolder(folder.Path(), projectOnly);
  for (const auto& [name, bytes] : testing::CompilePages(game.pages)) {
    std::string onDisk = name;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    if (onDisk.find('/') != std::string::npos) fs::create_directories(folder.File(onDisk.substr(0, onDisk.find('/'))));
    std::ofstream(folder.File(onDisk), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_TRUE(fs::exists(folder.File(dataSjis + "/" + startSjis + ".vsb")));
  const std::string expected = "called\tflag\tTRUE\nback\tflag\tTRUE\n";
  ProcessResult r = Play(kPlayer, out.File("folder.txt"), {folder.Path()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(test::ReadTextFile(out.File("folder.txt")), expected);

  r = RunProcess(kPack, {"pack", folder.Path(), packed.File("game.dat")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  r = Play(kPlayer, out.File("packed.txt"), {packed.Path()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(test::ReadTextFile(out.File("packed.txt")), expected);
}

TEST(GameArguments, AScriptTraceThatCannotBeWrittenOnlyWarns) {
  TempFolder bin, game, out;
  WriteGame(game.Path());
  const std::string exe = bin.File("vornplayer");
  fs::copy_file(kPlayer, exe);
  fs::permissions(exe, fs::perms::owner_exec, fs::perm_options::add);
  // "[Debug] ; switches" is a section with a comment; the file starts with a byte-order mark.
  test::WriteTextFile(bin.File("game.ini"), "\xEF\xBB\xBF[Debug] ; switches\r\nScriptTrace=1\r\n");
  fs::create_directory(bin.File("dbglog.txt"));  // no file can be written there
  const ProcessResult r = Play(exe, out.File("vars.txt"), {game.Path()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(test::ReadTextFile(out.File("vars.txt")), "played\tflag\tTRUE\n");
  EXPECT_NE(r.err.find("dbglog.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("playing without the script trace"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(GameArguments, LockFilesDoNotPileUpInTheRuntimeFolder) {
  TempFolder runtime, out;
  ProcessOptions options;
  options.setEnv = {{"XDG_RUNTIME_DIR", runtime.Path()}};
  // A lock file left by a player that was killed, and one of something else.
  test::WriteTextFile(runtime.File("vornplayer-0123456789abcdef.lock"), "");
  test::WriteTextFile(runtime.File("other.lock"), "");
  for (int i = 0; i < 3; ++i) {
    TempFolder game;
    WriteGame(game.Path());
    const ProcessResult r = Play(kPlayer, out.File("vars.txt"), {game.Path()}, options);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(runtime.Path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"other.lock"});
}

}  // namespace
}  // namespace vorn
