// Start-up, shutdown, input routing, activation, full-screen switching and the frame.
#include "shell/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "components/timer_list.h"
#include "components/vorn_base_list.h"
#include "graphics/rule_pictures.h"
#include "graphics/screen_manager.h"
#include "graphics/wipe.h"
#include "media/audio_output.h"
#include "media/media_layer.h"
#include "params/param_collection.h"
#include "params/system_function_table.h"
#include "params/system_variables.h"
#include "platform/native.h"
#include "resources/vr_file_manager.h"
#include "script/project.h"
#include "script/project_runner.h"
#include "resources/cp932.h"
#include "resources/error.h"
#include "shell/engine_system_services.h"
#include "shell/text_host.h"
#include "shell/window_layout.h"

namespace vorn {

namespace {

// The window caption until a project names the game.
const char* const kDefaultCaption = "VornPlayer";
// The client size of the window before a project sets it.
constexpr int kInitialClientWidth = 563;
constexpr int kInitialClientHeight = 425;

// "「%s」を終了しますか？" around the title.
const char* const kQuitQuestionBefore = "\x81\x75";
const char* const kQuitQuestionAfter =
    "\x81\x76\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";

// The project's ways into the window: boxes and the caption.
class EngineProjectHooks final : public ProjectHooks {
 public:
  explicit EngineProjectHooks(Engine& engine) : engine_(engine) {}
  void Warn(const std::string& text, const std::string& caption) override {
    engine_.ShowBox(text, caption, DialogIcon::Warning, DialogButtons::Ok);
  }
  void SetTitle(const std::string& title) override { engine_.Services().display->SetCaption(title); }

 private:
  Engine& engine_;
};

// The file manager's boxes: reinstall, insert the disk, confirm quitting.
class EngineDiskPrompter final : public DiskPrompter {
 public:
  explicit EngineDiskPrompter(Engine& engine) : engine_(engine) {}
  bool ConfirmOkCancel(const std::string& text, const std::string& caption) override {
    return engine_.ShowBox(text, caption, DialogIcon::Information, DialogButtons::OkCancel) == DialogAnswer::Ok;
  }
  void Inform(const std::string& text, const std::string& caption) override {
    engine_.ShowBox(text, caption, DialogIcon::Information, DialogButtons::Ok);
  }
  bool StopRequested() override { return engine_.Services().stop.Requested(); }

 private:
  Engine& engine_;
};

uint32_t TimeOfDaySeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

namespace {

// A media warning on standard error (engine text converted at the edge).
void WarnMedia(const std::string& line) {
  std::fprintf(stderr, "vornplayer: %s\n", Cp932ToUtf8(line).c_str());
}

}  // namespace

Engine::Engine(std::unique_ptr<Platform> platform, EngineConfig config)
    : platform_(std::move(platform)), config_(std::move(config)) {
  // The decoders are in-process modules; they are there from the start.
  Checkpoint("InitDll");
}

Engine::~Engine() {
  // FinalizeEngine frees the managers in order; what follows only releases the platform.
  FinalizeEngine();
}

void Engine::Checkpoint(const char* name) { checkpoints_.emplace_back(name); }

std::string Engine::Title() const {
  if (project_) return project_->Settings().title;
  return kDefaultCaption;
}

bool Engine::HasProject() const {
  return project_ != nullptr;
}

bool Engine::PausesWhenInactive() const {
  return !project_ || project_->Settings().pauseWhenInactive;
}

void Engine::Start() {
  FormCreate();
  try {
    InitializeEngine();
  } catch (const std::exception& e) {
    const std::string message = MessageToUtf8(e.what());
    std::fprintf(stderr, "vornplayer: %s\n", message.c_str());
    platform_->dialogs->ShowText(message, Cp932ToUtf8(Title()), DialogIcon::Warning, DialogButtons::Ok);
    RequestTerminate(1);
  }
  PollStop();
}

DialogAnswer Engine::ShowBox(const std::string& textCp932, const std::string& captionCp932, DialogIcon icon,
                             DialogButtons buttons) {
  const DialogAnswer answer = platform_->dialogs->Show(textCp932, captionCp932, icon, buttons);
  PollStop();
  return answer;
}

void Engine::PollStop() {
  // Honoured once: the shutdown it starts (the end page) runs like any other.
  if (stopHonoured_ || !platform_->stop.Requested()) return;
  stopHonoured_ = true;
  RequestTerminate(platform_->stop.ExitStatus());
}

void Engine::FormCreate() {
  Checkpoint("FormCreate");
  state_.Seed = config_.seed ? *config_.seed
                             : (platform_->clock->IsVirtual() ? 0u : TimeOfDaySeed());
  random_.Seed(state_.Seed);
  settings_ = ReadPlayerSettings(IniFile::Load(config_.gameIniPath));
  if (!config_.traceFile.empty()) {
    trace_.Open(config_.traceFile);  // asked for on the command line: failing to write it fails
  } else if (settings_.ScriptTrace) {
    // Asked for by game.ini beside the executable, whose folder may well be read-only: the
    // game plays on without the trace.
    try {
      trace_.Open(JoinPath(config_.exeFolder, "dbglog.txt"));
    } catch (const EVornError& e) {
      std::fprintf(stderr, "vornplayer: %s; playing without the script trace\n", e.what());
    }
  }

  // slot: add the empty source to the virtual file manager.
  sources_ = FindGameSources(config_.gameArgs, config_.exeFolder, config_.exePath);
  diskPrompter_ = std::make_unique<EngineDiskPrompter>(*this);
  files_ = std::make_unique<TVrFileManager>(state_);
  files_->SetPrompter(diskPrompter_.get());
  files_->AddArchive("");  // the memory collection
  files_->SetBaseFolder(sources_.baseFolder);
  for (const std::string& archive : sources_.archives) files_->AddArchive(archive);
  rulePictures_ = std::make_unique<FileRulePictures>(*files_, FileRulePictures::Decoder{}, [](const std::string& m) {
    std::fprintf(stderr, "vornplayer: rule picture %s\n", MessageToUtf8(m).c_str());
  });

  Checkpoint("TBasePanel.Create");
  // The window, its toolbar and the base panel on which the game screen is shown.
  platform_->display->Open(kDefaultCaption, kInitialClientWidth, kInitialClientHeight);
  vars_ = std::make_unique<TParamCollection>();
  funcs_ = std::make_unique<TSysFuncMan>();
  vars_->SetFunctions(funcs_.get());
  systemServices_ = std::make_unique<EngineSystemServices>(*this);
  systemVariables_ = std::make_unique<TSystemVariables>(*vars_, systemServices_.get());
  vars_->SetSystemHook(systemVariables_.get());
  funcs_->SetServices(systemServices_.get());
  formCreated_ = true;
}

void Engine::InitializeEngine() {
  Checkpoint("DXSound.Initialize");
  {
    AudioOutputOptions audio;
    audio.device = platform_->audio.get();
    audio.clock = platform_->clock.get();
    audio.gameClock = [this] { return state_.GameClock; };
    audio.recordPath = config_.recordAudioFile;
    audio.warn = WarnMedia;
    audio_ = std::make_unique<AudioOutput>(std::move(audio));
    // DirectSound opens the device now; the wave mixer opens it with its first sound. A
    // recording covers the whole run. A missing device only costs the sound (one warning).
    if (settings_.DirectSound || !config_.recordAudioFile.empty()) audio_->Open();
  }
  Checkpoint("VornInitialize");
  textHost_ = std::make_unique<TextComponentsHost>(platform_->fonts.get(), vars_.get(), files_.get());
  componentHost_.SetTextHost(textHost_.get());
  bases_ = std::make_unique<TVornBaseList>(state_, &componentHost_);
  funcs_->PropertyType = PropertyValueType;
  // slot: the history formats, the read-text list, the image cache, the clip manager, the two
  //       pattern surfaces and the colour tables, in this order.
  Checkpoint("TProject.Create");
  projectHooks_ = std::make_unique<EngineProjectHooks>(*this);
  ProjectContext ctx{state_, *files_};
  ctx.variables = vars_.get();
  ctx.hooks = projectHooks_.get();
  ctx.startedWithProjectFolder = !config_.gameArgs.empty() && config_.gameArgs.front() != "/config";
  ctx.createRunner = [this](TProject& project) -> std::unique_ptr<ScriptRunner> {
    RunnerServices services{*vars_, bases_->Events(), {}, {}, {}, {}, {}, {}};
    if (trace_.Enabled()) services.trace = [this](const std::string& line) { trace_.WriteText(line); };
    services.warn = [](const std::string& message) {
      std::fprintf(stderr, "vornplayer: %s\n", MessageToUtf8(message).c_str());
    };
    services.warningBox = [this](const std::string& text, const std::string& caption) {
      ShowBox(text, caption, DialogIcon::Warning, DialogButtons::Ok);
    };
    services.requestClose = [this] { RequestTerminate(0); };
    services.resetWorld = [this] { bases_->Reset(); };
    services.pollStop = [this] { PollStop(); };
    return std::make_unique<TProjectRunner>(project, std::move(services));
  };
  project_ = std::make_unique<TProject>(std::move(ctx));
  if (state_.TerminateRequested) {
    // The game closes as it would on its own platform, but a run that never started is not a
    // normal end: say so and leave a failure status for whoever started the player. A stop
    // asked for meanwhile (a signal) ends with the stop's own status.
    if (platform_->stop.Requested()) {
      PollStop();
    } else {
      if (!project_->InstallationFound())
        std::fprintf(stderr, "vornplayer: the game did not start: its installation or disc was not found\n");
      else if (!project_->Loaded())
        std::fprintf(stderr, "vornplayer: no readable project file (vorn.vpb) in the game data\n");
      if (exitStatus_ < 1) exitStatus_ = 1;
    }
  }
  if (project_->Settings().screenWidth > 0 && project_->Settings().screenHeight > 0) {
    screenWidth_ = project_->Settings().screenWidth;
    screenHeight_ = project_->Settings().screenHeight;
  }
  dockVisible_ = project_->Settings().toolbarVisible;
  Checkpoint("MediaInit");
  if (project_->Loaded() && project_->Settings().screenWidth > 0 && project_->Settings().screenHeight > 0) {
    const TProjectSetting& ps = project_->Settings();
    screenMan_ = std::make_unique<TScreenManager>(*platform_->display, ps.fullScreenHeight, ps.fullScreenWidth,
                                                  ps.screenHeight, ps.screenWidth);
  }
  {
    MediaLayerOptions media;
    media.context.files = files_.get();
    media.context.output = audio_.get();
    media.context.state = &state_;
    media.context.settings.directSound = settings_.DirectSound;
    media.context.settings.delayTime = settings_.DelayTime;
    media.context.settings.useWmp = settings_.UseWMP;
    media.context.warn = WarnMedia;
    // A headless run never touches the machine's drives, so it plays the same everywhere.
    if (!platform_->clock->IsVirtual()) media.cdDrives = CreateCdioDriveList();
    // slot: the MIDI sequencer (media.midiSequencer) when its module lands.
    media_ = std::make_unique<MediaLayer>(std::move(media));
  }
  Checkpoint("VornInitColor");
  // slot: rebuild the colour tables for the display's pixel format.
  platform_->display->SetCaption(Title());
  PlaceWindow();
  // The loop: frames start from now.
  const uint32_t now = platform_->clock->NowMs();
  pacer_ = std::make_unique<FramePacer>(now, config_.framePeriod);
  state_.LastTickTime = now;
}

void Engine::PlaceWindow() {
  const bool full = platform_->display->IsFullScreen();
  if (bases_) bases_->SetSize(screenWidth_, screenHeight_);
  LendFrameToBases();
  platform_->display->ApplyLayout(ComputeWindowLayout(screenWidth_, screenHeight_, dockVisible_, full));
}

void Engine::FinalizeEngine() {
  if (finalized_) return;
  finalized_ = true;
  state_.TerminateRequested = true;
  pacer_.reset();
  Checkpoint("Project.Free");
  // The end page runs until it first yields, then the status data is written.
  project_.reset();
  projectHooks_.reset();
  if (formCreated_) WriteVariableDump();
  Checkpoint("SysFuncMan.Free");
  Checkpoint("ParamMan.Free");
  funcs_.reset();
  vars_.reset();
  systemVariables_.reset();
  systemServices_.reset();
  Checkpoint("VornFinalize");
  Checkpoint("TextRead.Free");
  Checkpoint("TextHistoryFormats.Free");
  Checkpoint("Bases.Free");
  bases_.reset();
  textHost_.reset();
  Checkpoint("SelRectDIB.Free");
  Checkpoint("TransBGDIB.Free");
  Checkpoint("GaleMan.Free");
  Checkpoint("ClipMan.Free");
  // slot: free each of the above as its checkpoint passes.
  Checkpoint("MediaFinal");
  Checkpoint("ScreenMan.Free");
  screenMan_.reset();
  if (media_) media_->Shutdown([this](const char* name) { Checkpoint(name); });
  media_.reset();
  Checkpoint("vornFinal");
  Checkpoint("FormClose");
  if (audio_) {
    try {
      audio_->FinishRecording();
    } catch (const EVornError& e) {
      WarnMedia(e.what());
      exitStatus_ = std::max(exitStatus_, 1);
    }
    audio_.reset();
  }
  platform_->audio->Close();
  trace_.Close();
  rulePictures_.reset();
  files_.reset();  // temporary copies go with it
}

TTimerList* Engine::Events() { return bases_ ? &bases_->Events() : nullptr; }

std::unique_ptr<TCustomWipe> Engine::CreateTransition(int kind, TCustomDIBX& target, TCustomDIBX& from,
                                                      TCustomDIBX& to) {
  WipeServices services;
  services.rules = rulePictures_.get();
  services.random = &random_;
  return CreateWipe(kind, target, from, to, services);
}

void Engine::DumpVariables(std::string& out) const {
  if (vars_) out += vorn::DumpVariables(*vars_);
}

void Engine::WriteVariableDump() {
  if (config_.dumpVarsFile.empty()) return;
  // Runs on every way out, also while an error unwinds: nothing may escape from here.
  try {
    std::string text;
    DumpVariables(text);
    WriteFileAtomic(config_.dumpVarsFile, text.data(), text.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vornplayer: variable dump not written: %s\n", e.what());
    exitStatus_ = 1;
  }
}

void Engine::RequestTerminate(int exitStatus) {
  state_.TerminateRequested = true;
  if (exitStatus > exitStatus_) exitStatus_ = exitStatus;
}

void Engine::ReportFatal(const std::string& message) {
  if (!fatalShown_) {
    fatalShown_ = true;
    const std::string text = MessageToUtf8(message);
    std::fprintf(stderr, "vornplayer: %s\n", text.c_str());
    platform_->dialogs->ShowText(text, "Error", DialogIcon::Error, DialogButtons::Ok);
  }
  RequestTerminate(1);
}

void Engine::Tick() {
  // The sound output catches up with the game clock (paced: the samples of the time that
  // passed, the mixer steps due on the way).
  if (audio_) audio_->AdvanceTo(state_.GameClock);
  // 1. Nothing runs before there is a project.
  if (!HasProject()) return;
  // 2. The virtual file manager deletes the temporary copies whose time is up.
  files_->Age(state_.FrameDelta);
  // 3. Input edges of the screen-base list: key edges and repeat, hover and clicks on the
  //    current base, key events to the focused control.
  bases_->UpdateInput();
  // 4. The interpreter runs until it yields for this frame.
  project_->Run();
  // 5.
  if (state_.TerminateRequested) return;
  // 6. Every component: timers, motions, animation; those that ask are freed.
  bases_->UpdateComponents();
  // 7.
  ++state_.FrameCounter;
  // 8. The project's pending save and load requests; a performed load skips a frame.
  if (project_->ProcessPending()) state_.PostLoadSkip = 1;
  // 9. The first frame after a load is not drawn.
  if (state_.PostLoadSkip > 0) {
    --state_.PostLoadSkip;
    return;
  }
  // 10. The dirty rectangles of both bases are painted and a running transition advances.
  bases_->Compose();
  // 11. The composed screen is presented, with the videos in overlay mode drawn over it.
  const bool overlays = media_ && media_->Video().ShowsOverlays();
  PresentScreen(overlays);
  overlaysShown_ = overlays;
  // 12. Both bases start the next frame clean.
  bases_->ClearDirty();
  // 13. The video manager updates its frames.
  if (media_) media_->Video().TickAll();
}

void Engine::PresentScreen(bool overlays) {
  // What changed this frame: the dirty rectangles of both bases (in screen coordinates) and
  // what a running transition redrew.
  std::vector<TRect> dirty = bases_->Base(0).Dirty().Rects();
  const std::vector<TRect>& other = bases_->Base(1).Dirty().Rects();
  dirty.insert(dirty.end(), other.begin(), other.end());
  if (!bases_->TransitionRect().IsEmpty()) dirty.push_back(bases_->TransitionRect());
  const TCustomDIBX& composed = bases_->Composed();
  if (overlays || overlaysShown_) {
    // The videos draw over a copy, so the composition keeps what the bases painted and the
    // next frame's dirty rectangles still describe it; the frame after the last overlay went
    // is shown again without it.
    if (composed.IsEmpty()) return;
    if (overlayScreen_.Width() != composed.Width() || overlayScreen_.Height() != composed.Height() ||
        overlayScreen_.BitCount() != composed.BitCount())
      overlayScreen_.SetSize(composed.Width(), composed.Height(), composed.BitCount());
    overlayScreen_.Assign(composed);
    if (overlays) media_->Video().DrawOverlays(overlayScreen_);
    const TRect all = overlayScreen_.Bounds();
    platform_->display->PresentFrame(ViewOfSurface(overlayScreen_), {&all, 1});
    return;
  }
  if (screenMan_ && &composed == &screenMan_->FrameSurface()) {
    screenMan_->Present(dirty);
    return;
  }
  // Without a screen manager (a project without a screen size), or at a size other than the
  // frame's, the bases compose into their own surface, shown whole when anything changed.
  if (dirty.empty() || composed.IsEmpty()) return;
  const TRect all = composed.Bounds();
  platform_->display->PresentFrame(ViewOfSurface(composed), {&all, 1});
}

void Engine::LendFrameToBases() {
  if (!bases_) return;
  if (!screenMan_) {
    bases_->UseComposedSurface(nullptr);
    return;
  }
  // The bases paint at the frame's depth straight into the frame the screen manager presents
  // (while they have its size; see TVornBaseList::Composed).
  bases_->SetBitCount(screenMan_->FrameBitCount());
  bases_->UseComposedSurface(&screenMan_->FrameSurface());
}

bool Engine::EnterFullScreen() {
  Display& display = *platform_->display;
  if (!screenMan_) return display.SetFullScreen(true);
  const int best = screenMan_->BestModeIndex();
  if (best >= 0) {
    screenMan_->SetMode(best);
    if (screenMan_->ModeIndex() == best) return true;
  }
  // No listed mode, or it did not take: the desktop's own mode, the game scaled to it.
  screenMan_->SetMode(TScreenManager::kWindow);
  return display.SetFullScreen(true);
}

void Engine::ConfirmQuit() {
  const bool was = state_.TerminateRequested;
  state_.TerminateRequested = true;  // no frame runs while the box is up
  const std::string title = Title();
  const std::string question = UserLanguageIsJapanese()
                                   ? kQuitQuestionBefore + title + kQuitQuestionAfter
                                   : "Do you want to exit " + title + "?";
  const DialogAnswer answer =
      platform_->dialogs->Show(question, title, DialogIcon::Question, DialogButtons::YesNo);
  if (answer == DialogAnswer::Yes)
    RequestTerminate(0);  // the window closes
  else
    state_.TerminateRequested = was;
  PollStop();
}

void Engine::SetFullScreen(bool full) {
  Checkpoint("SetFullScreen");
  state_.SwitchingScreen = true;
  struct ClearSwitching {
    EngineState& s;
    ~ClearSwitching() { s.SwitchingScreen = false; }
  } clear{state_};
  Display& display = *platform_->display;
  if (full == display.IsFullScreen()) return;
  // slot: an open MIDI player remembers whether it plays and where, stops, closes its device.
  if (full) {
    Checkpoint("SetFullScreen.Full");
    // Without a chosen mode the desktop's own mode is used, the game scaled to the monitor.
    Checkpoint("SetFullScreen.Full.Bases.FreeDX");
    if (bases_) bases_->ReleaseSurfaces();
    Checkpoint("SetFullScreen.Full.MediaSuspend");
    if (media_) media_->Video().Suspend();
    Checkpoint("SetFullScreen.Full.ScreenMan.FreeDX");
    if (screenMan_) screenMan_->Release();
    Checkpoint("SetFullScreen.Full.StoreWindow");
    Checkpoint("SetFullScreen.Full.SetScreenManIndex");
    if (!EnterFullScreen()) {
      Checkpoint("SetFullScreen.Full.SetScreenManIndexFail");
      if (screenMan_) screenMan_->SetMode(TScreenManager::kWindow);
    }
  } else {
    Checkpoint("SetFullScreen.Normal");
    Checkpoint("SetFullScreen.Normal.Bases.FreeDX");
    if (bases_) bases_->ReleaseSurfaces();
    Checkpoint("SetFullScreen.Normal.MediaSuspend");
    if (media_) media_->Video().Suspend();
    Checkpoint("SetFullScreen.Normal.ScreenMan.FreeDX");
    if (screenMan_) screenMan_->Release();
    Checkpoint("SetFullScreen.Normal.RestoreWindow");
    if (screenMan_) screenMan_->SetMode(TScreenManager::kWindow);
    else display.SetFullScreen(false);
  }
  Checkpoint("SetFullScreen.SetBounds");
  PlaceWindow();
  // slot: reopen the MIDI device, re-prepare, and play on from the remembered position.
  Checkpoint("SetFullScreen.Bases.Reload");
  if (bases_) bases_->RestoreSurfaces();
  Checkpoint("SetFullScreen.MediaResume");
  if (media_) media_->Video().Resume();
}

void Engine::ApplyDisplayMode() {
  if (!platform_->display->IsFullScreen() || !screenMan_) return;
  const int want = screenMan_->BestModeIndex();
  if (want < 0 || want >= screenMan_->ModeCount() || want == screenMan_->ModeIndex()) return;
  if (bases_) bases_->ReleaseSurfaces();
  if (media_) media_->Video().Suspend();
  screenMan_->Release();
  // A mode that does not take leaves the desktop's full screen, as the toolbar's switch does.
  if (!EnterFullScreen()) {
    screenMan_->SetMode(TScreenManager::kWindow);
  }
  PlaceWindow();
  if (bases_) bases_->RestoreSurfaces();
  if (media_) media_->Video().Resume();
}

void Engine::MoveCursorX(int x) { platform_->display->WarpPointer(x, pointerY_); }
void Engine::MoveCursorY(int y) { platform_->display->WarpPointer(pointerX_, y); }

void Engine::HandleInput(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::Quit:
      RequestTerminate(0);
      break;
    case InputKind::ToolbarQuit:
      ConfirmQuit();
      break;
    case InputKind::ToolbarScreenSwitch:
      SetFullScreen(!platform_->display->IsFullScreen());
      break;
    case InputKind::Deactivate:
      // Without a project, or when the project pauses while inactive: the loop stops.
      if (PausesWhenInactive()) {
        loopSuspended_ = true;
        if (bases_) {
          active_ = false;
          // Running video, wave, media, Ogg, CD audio and MIDI playback pauses.
          if (media_) media_->PauseAll();
          bases_->ClearKeys();
        }
      }
      break;
    case InputKind::Activate:
      if (PausesWhenInactive()) {
        loopSuspended_ = false;
        if (bases_) {
          active_ = true;
          // The media paused above plays on.
          if (media_) media_->ResumeAll();
        }
      } else {
        active_ = true;
      }
      // The inactive time is not counted.
      state_.LastTickTime = platform_->clock->NowMs();
      if (pacer_) pacer_->Reset(state_.LastTickTime);
      break;
    case InputKind::KeyDown:
      if (!active_ || event.vk >= 256 || !bases_) break;
      bases_->SetKey(static_cast<int>(event.vk), true);
      bases_->MarkPressed(static_cast<int>(event.vk));
      break;
    case InputKind::KeyUp:
      if (event.vk >= 256 || !bases_) break;
      bases_->SetKey(static_cast<int>(event.vk), false);
      break;
    case InputKind::MouseDown:
      if (!active_ || !bases_) break;
      if (event.x != pointerX_ || event.y != pointerY_) bases_->SetMousePosition(event.x, event.y);
      pointerX_ = event.x;
      pointerY_ = event.y;
      if (event.button != MouseButton::Middle) bases_->MouseButtonDown(event.button == MouseButton::Left);
      break;
    case InputKind::MouseUp:
      if (bases_) bases_->MouseButtonUp();
      break;
    case InputKind::MouseMove:
      pointerX_ = event.x;
      pointerY_ = event.y;
      if (bases_) bases_->SetMousePosition(event.x, event.y);
      break;
    case InputKind::Wheel:
      if (bases_) bases_->MouseWheel(!event.wheelUp);
      break;
    case InputKind::Text:
      // slot: text for the focused edit control.
      break;
  }
}

}  // namespace vorn
