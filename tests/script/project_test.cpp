// The project's start and end sequences over a project folder, the project variables, the
// pending requests and the disk-change rule.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "params/param_collection.h"
#include "resources/error.h"
#include "resources/install_set.h"
#include "resources/vr_texts.h"
#include "resources/vr_file_manager.h"
#include "script/project.h"
#include "support/project_file_writer.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Appends "start <page>" and "run" to the fixture's runnerLog, so tests can see which pages the
// project starts, and in which order.
struct RecordingRunner : ScriptRunner {
  std::vector<std::string>* log;
  explicit RecordingRunner(std::vector<std::string>* l) : log(l) {}
  void Start(const std::string& page) override { log->push_back("start " + page); }
  void Run() override { log->push_back("run"); }
};

// Logs each hook the project calls, in call order, with the text or slot it was handed.
struct RecordingHooks : ProjectHooks {
  std::vector<std::string> log;
  void Warn(const std::string& text, const std::string&) override { log.push_back("warn " + text); }
  void SetTitle(const std::string& t) override { log.push_back("title " + t); }
  void RestoreStatus(TProject&) override { log.push_back("restore"); }
  void BuildSaveTitles(TProject&) override { log.push_back("titles"); }
  void SaveStatus(TProject&) override { log.push_back("savestatus"); }
  void LoadGame(TProject&, int32_t slot) override { log.push_back("load " + std::to_string(slot)); }
  void SaveGame(TProject&, const SaveRequest& r) override {
    log.push_back("save " + std::to_string(r.slot) + " " + r.caption);
  }
};

// Answers false, true, false and so on (the first call sees asked 0 and returns false), counting
// every question in asked.
struct Prompter : DiskPrompter {
  int asked = 0;
  bool ConfirmOkCancel(const std::string&, const std::string&) override { return asked++ % 2 == 1; }
  void Inform(const std::string&, const std::string&) override {}
};

class ProjectTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named after the process id and the test name, and the file
  // manager is given an empty list of CD roots.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vorn_project_test_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    VrFileManagerOptions options;
    options.cdRoots = std::vector<std::string>{};
    files = std::make_unique<TVrFileManager>(state, options);
    files->SetBaseFolder(dir.string());
    files->SetPrompter(&prompter);
  }
  void TearDown() override {
    // The file manager is destroyed before its base folder is removed.
    files.reset();
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  }
  // A project with start and end pages and two variables: score (type 1, int 5) and who (type 4,
  // string "me").
  TProjectSetting Settings(int version = 116) {
    TProjectSetting s;
    s.version = version;
    s.title = "Game";
    s.startPage = "start.vsb";
    s.endPage = "end.vsb";
    s.variables = {{1, "score", 5, 0, false, ""}, {4, "who", 0, 0, false, "me"}};
    return s;
  }
  // The project reads vorn.vpb and starts during construction, so each test writes its files
  // before Make and checks state and the logs straight after.
  std::unique_ptr<TProject> Make(TParamCollection* vars = nullptr) {
    ProjectContext ctx{state, *files};
    ctx.variables = vars;
    ctx.hooks = &hooks;
    ctx.createRunner = [this](TProject&) { return std::make_unique<RecordingRunner>(&runnerLog); };
    ctx.startedWithProjectFolder = true;
    return std::make_unique<TProject>(std::move(ctx));
  }

  fs::path dir;
  EngineState state;
  Prompter prompter;
  std::unique_ptr<TVrFileManager> files;
  RecordingHooks hooks;
  std::vector<std::string> runnerLog;
};

// Construction sets the title, calls restore, then titles, and starts start.vsb. The score already
// present keeps 99 instead of the file's 5, while the missing who is created as "me" with Status
// 1. Destroying the project after Run starts and runs end.vsb once, saves status last and requests
// termination.
TEST_F(ProjectTest, StartsTheStartPageAndRunsTheEndPageOnceAtShutdown) {
  Write("vorn.vpb", Settings().SaveToBytes());
  Write("start.vsb", {1});
  TParamCollection vars;
  vars.CreateVariable("score", 1, 3)->Value().SetInt(99);  // as restored from status data
  auto project = Make(&vars);
  EXPECT_FALSE(state.TerminateRequested);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"title Game", "restore", "titles"}));
  EXPECT_EQ(runnerLog, (std::vector<std::string>{"start start.vsb"}));
  EXPECT_EQ(vars.FindVariable("score")->Value().GetInt(), 99);  // kept
  auto* who = vars.FindVariable("who");
  ASSERT_NE(who, nullptr);
  EXPECT_EQ(who->Value().GetStr(), "me");
  EXPECT_EQ(who->Status, 1);

  project->Run();
  project.reset();
  EXPECT_EQ(runnerLog, (std::vector<std::string>{"start start.vsb", "run", "start end.vsb", "run"}));
  EXPECT_EQ(hooks.log.back(), "savestatus");
  EXPECT_TRUE(state.TerminateRequested);
}

// With no file, construction ends silently with nothing logged. An empty file warns. Version 117
// throws EVornError out of the constructor, yet termination is still requested.
TEST_F(ProjectTest, MissingEmptyOrNewerProjectFiles) {
  Make();
  EXPECT_TRUE(state.TerminateRequested);
  EXPECT_TRUE(hooks.log.empty());  // missing: closes silently, and no status data is written

  Write("vorn.vpb", {});
  Make();
  EXPECT_TRUE(state.TerminateRequested);
  ASSERT_FALSE(hooks.log.empty());
  EXPECT_EQ(hooks.log[0], "warn \x83\x76\x83\x8d\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");

  auto s = Settings();
  s.version = 117;
  Write("vorn.vpb", s.SaveToBytes());
  EXPECT_THROW(Make(), EVornError);
  EXPECT_TRUE(state.TerminateRequested);
}

// Without start.vsb the project warns, requests termination and starts no runner.
TEST_F(ProjectTest, MissingStartPageWarnsAndQuits) {
  Write("vorn.vpb", Settings().SaveToBytes());
  auto project = Make();
  EXPECT_TRUE(state.TerminateRequested);
  EXPECT_EQ(hooks.log.back(),
            "warn \x83\x58\x83\x5e\x81\x5b\x83\x67\x83\x79\x81\x5b\x83\x57\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
  EXPECT_TRUE(runnerLog.empty());
}

// With nothing pending, ProcessPending returns false. Once a save and a load are queued, it
// handles the load before the save whatever the request order, returns true and resets both to
// slot -1.
TEST_F(ProjectTest, PendingLoadRunsBeforeSaveAndIsReported) {
  Write("vorn.vpb", Settings().SaveToBytes());
  Write("start.vsb", {1});
  auto project = Make();
  EXPECT_FALSE(project->ProcessPending());
  project->RequestSave({3, "cap", "start.vsb", 2});
  project->RequestLoad(1);
  EXPECT_TRUE(project->ProcessPending());
  EXPECT_EQ(hooks.log[hooks.log.size() - 2], "load 1");
  EXPECT_EQ(hooks.log.back(), "save 3 cap");
  EXPECT_EQ(project->PendingLoad(), -1);
  EXPECT_EQ(project->PendingSave().slot, -1);
}

// At 108 the default list applies, so .ogg files never prompt, and a folder with no disk entry
// does not prompt either. data\pic.gal prompts: Prompter cancels the disk request, then confirms
// the exit, so two questions are asked and termination follows.
TEST_F(ProjectTest, DiskChangeOnlyForFilesOfOtherKinds) {
  // A version-108 project has no never-ask list and uses .wav.wma.ogg.mid.
  auto s = Settings(108);
  s.neverAskExtensions = ".zzz";  // not written at 108
  s.folders.Add("data\\", 2);
  Write("vorn.vpb", s.SaveToBytes());
  Write("start.vsb", {1});
  auto project = Make();
  ASSERT_FALSE(state.TerminateRequested);
  EXPECT_TRUE(project->RequireFile("start.vsb"));
  EXPECT_FALSE(project->RequireFile("data\\music.ogg"));
  EXPECT_FALSE(project->RequireFile("other\\pic.gal"));  // no disk for that folder
  EXPECT_EQ(prompter.asked, 0);
  EXPECT_FALSE(project->RequireFile("data\\pic.gal"));  // asks; cancel, then confirm exit
  EXPECT_EQ(prompter.asked, 2);
  EXPECT_TRUE(state.TerminateRequested);
}

// The first question comes from the TProject constructor, before any project file is read, so
// every prompt carries the default caption checked below, and construction ends with no
// installation found.
TEST_F(ProjectTest, AnInstalledGameWithoutItsDiscAsksAtStartCaptionedAsTheProjectIsThen) {
  // install.dat beside the executable, data on a disc that no drive holds.
  TVornInstallSet install;
  install.title = "Game";
  install.fullInstall = 0;
  install.SaveToFile((dir / "install.dat").string());
  struct Recording : DiskPrompter {
    std::deque<bool> answers{true, false, true};  // OK (still no disc), Cancel, OK: quit
    std::vector<std::pair<std::string, std::string>> shown;
    bool ConfirmOkCancel(const std::string& text, const std::string& caption) override {
      shown.emplace_back(text, caption);
      const bool a = answers.front();
      answers.pop_front();
      return a;
    }
    void Inform(const std::string& text, const std::string& caption) override { shown.emplace_back(text, caption); }
  } asked;
  VrFileManagerOptions options;
  options.cdRoots = std::vector<std::string>{};
  options.executablePath = (dir / "player").string();
  TVrFileManager installed(state, options);
  installed.SetPrompter(&asked);
  ProjectContext ctx{state, installed};
  ctx.hooks = &hooks;
  ctx.startedWithProjectFolder = false;
  TProject project(std::move(ctx));
  EXPECT_TRUE(state.TerminateRequested);
  EXPECT_FALSE(project.InstallationFound());
  // "ディスクを入れてください" twice, then "終了します" captioned with the project's title, which
  // is "情報" until a project file has been read.
  const std::string information = "\x8F\xEE\x95\xF1";
  EXPECT_EQ(asked.shown, (std::vector<std::pair<std::string, std::string>>{
                             {kTextInsertDisk, information},
                             {kTextInsertDisk, information},
                             {kTextDefaultExitConfirm, information}}));
}

// Matching ignores ASCII case (".OGG" matches ".ogg") and needs the whole extension, so the list
// ".wave" does not hold ".wav".
TEST(ProjectRules, NeverAskList) {
  const std::string list = ".wav.wma.ogg.mid";
  EXPECT_TRUE(TProject::NeverAsks("a\\b.OGG", list));
  EXPECT_TRUE(TProject::NeverAsks("x.mid", list));
  EXPECT_FALSE(TProject::NeverAsks("x.mi", list));  // ".mi." is not in ".wav.wma.ogg.mid."
  EXPECT_FALSE(TProject::NeverAsks("x.gal", list));
  EXPECT_FALSE(TProject::NeverAsks("x.wav", ".wave"));
  // Two-byte characters whose trail byte is 0x5C ('\') or an ASCII capital: "ソ" (83 5C),
  // "表" (95 5C), "ア" (83 41).
  struct Case {
    const char* name;
    const char* list;
    bool never;
  } cases[] = {
      {"bgm\\a.\x83\x5C", ".wav.wma.ogg.mid", false},  // extension ".ソ", not "no extension"
      {"\x95\x5C.ogg", ".wav.wma.ogg.mid", true},
      {"\x95\x5C\\x.gal", ".wav.wma.ogg.mid", false},
      {"se\\x.\x83\x41", ".\x83\x41", true},
      {"se\\x.\x83\x41", ".\x83\x61", false},  // trail bytes never fold
  };
  // The two-byte cases check that a 0x5C trail byte is not taken as a folder separator and that a
  // trail byte in the capital range is not case-folded: 83 41 matches 83 41 but not 83 61.
  for (const Case& k : cases) EXPECT_EQ(TProject::NeverAsks(k.name, k.list), k.never) << k.name;
}

}  // namespace
}  // namespace vorn
