// Fuzz target: the project file vorn.vpb with the project's start sequence, as the engine runs
// it: read through the file manager, project variables created, the start page run for a few
// frames by the interpreter, then the end sequence with its end page. The start and end pages
// the seeds name ("start.vsb", "end.vsb") are there and use the project's variables.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "components/timer_list.h"
#include "fuzz_support.h"
#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "resources/vr_file_manager.h"
#include "script/page_compiler.h"
#include "script/project.h"
#include "script/project_runner.h"

using namespace vorn;

namespace {

constexpr int kFrames = 4;

const char kStartPage[] =
    "Calc count = count + 1\nCalc name = name ++ IntToStr(count)\nCalc seen = Not(seen)\n"
    "Calc ratio = ratio * 2\nWait 15\nCalc count = count + 1\nJump end.vsb\n";
const char kEndPage[] = "Calc count = 0\nWait 15\nCalc count = 1\n";

// The file manager lives for the whole run (making one scans the temporary folders); each
// input replaces vorn.vpb in its memory collection.
struct Workspace {
  std::string folder;
  EngineState state;
  std::unique_ptr<TVrFileManager> files;

  Workspace() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-fuzz-project-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern + "/";
    ::mkdir((folder + "base").c_str(), 0700);
    VrFileManagerOptions options;
    options.tempParent = folder + "temp";
    options.cdRoots = std::vector<std::string>();
    files = std::make_unique<TVrFileManager>(state, options);
    files->AddArchive("");
    files->SetBaseFolder(folder + "base");
    Put("start.vsb", CompilePageSource(kStartPage, "start.vsb")->SaveToBytes());
    Put("end.vsb", CompilePageSource(kEndPage, "end.vsb")->SaveToBytes());
  }
  ~Workspace() {
    files.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    TVrFileCollection& memory = *files->MemoryCollection();
    memory.RemoveEntry(name);
    memory.AddMemoryFile(name)->Memory->Write(bytes.data(), bytes.size());
  }
};

Workspace& Space() {
  static Workspace space;
  return space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Workspace& w = Space();
  w.Put("vorn.vpb", fuzz::Bytes(data, size));
  w.state = EngineState();
  TParamCollection vars;
  TSysFuncMan funcs;
  vars.SetFunctions(&funcs);
  TTimerList events;

  ProjectContext ctx{w.state, *w.files};
  ctx.variables = &vars;
  ctx.startedWithProjectFolder = true;
  ctx.createRunner = [&](TProject& project) -> std::unique_ptr<ScriptRunner> {
    RunnerServices services{vars, events, {}, {}, {}, {}, {}};
    services.trace = [](const std::string&) {};
    return std::make_unique<TProjectRunner>(project, std::move(services));
  };
  fuzz::EngineErrorsOnly([&] {
    TProject project(std::move(ctx));
    for (int frame = 0; frame < kFrames && !w.state.TerminateRequested; ++frame) {
      w.state.GameClock += 15;
      project.Run();
      project.ProcessPending();
    }
    project.Shutdown();
  });
  return 0;
}
