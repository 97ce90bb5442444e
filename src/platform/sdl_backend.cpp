// The SDL2 backend: the main window (toolbar dock above the game screen, which is scaled to
// the window keeping its proportions, or by whole multiples), full-screen switching (the
// desktop's mode, or a real mode switch where the mode list asks for one), the frame shown
// through a streaming texture updated per dirty rectangle, input translated to the engine's
// events with the pointer mapped back to game pixels, message boxes (the system's, else our
// own drawn in the window) and the sound device. The renderer is SDL's software one (no GPU
// stack loaded) unless a GPU can help.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/modal_box.h"
#include "platform/native.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_modal_box.h"
#include "platform/view_geometry.h"
#include "graphics/rect.h"
#include "platform/toolbar.h"
#include "resources/cp932.h"
#include "resources/error.h"

namespace vorn {

namespace {

struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Whether a GPU render node is there to use; without one SDL's accelerated renderer would
// run OpenGL on a software rasteriser, which costs memory and brings nothing.
bool HaveRenderNode() {
  for (int i = 128; i < 136; ++i)
    if (access(("/dev/dri/renderD" + std::to_string(i)).c_str(), R_OK | W_OK) == 0) return true;
  return false;
}

int RenderDriverIndex(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

DisplayMode ToDisplayMode(const SDL_DisplayMode& m) {
  DisplayMode d;
  d.width = m.w;
  d.height = m.h;
  d.refreshRate = m.refresh_rate;
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(m.format));
  d.bitCount = bits == 15 ? 16 : bits;
  d.fiveFiveFive = bits == 15;
  return d;
}

class SdlDisplay final : public Display, public SdlBoxHost {
 public:
  SdlDisplay(FontSource* fonts, const BackendOptions& options)
      : toolbar_(fonts), integerScale_(options.integerScale), rendererChoice_(options.renderer) {
    const char* report = SDL_getenv("VORNPLAYER_REPORT_FIRST_FRAME");
    reportFirstFrame_ = report && report[0] && std::strcmp(report, "0") != 0;
  }
  ~SdlDisplay() override {
    gameTexture_.reset();
    toolbarTexture_.reset();
    boxTexture_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }

  SDL_Window* Window() const { return window_; }

  void Open(const std::string& caption, int clientWidth, int clientHeight) override {
    window_ = SDL_CreateWindow(Cp932ToUtf8(caption).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, std::max(clientWidth, 1),
                               std::max(clientHeight, 1),
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw EVornError(std::string("cannot create the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, 160, 120);
    const bool gpu = rendererChoice_ == "gpu" || (rendererChoice_.empty() && HaveRenderNode());
    if (gpu) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) {
      // The software renderer draws into the window surface; SDL would otherwise make that
      // surface a texture of an OpenGL renderer and load the whole GL stack for it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, RenderDriverIndex("software"), 0);
    }
    if (!renderer_) throw EVornError(std::string("cannot draw in the window: ") + SDL_GetError());
    layout_.clientWidth = clientWidth;
    layout_.clientHeight = clientHeight;
  }

  void ApplyLayout(const WindowLayout& layout) override {
    layout_ = layout;
    if (presented_.Width() != layout.screenWidth || presented_.Height() != layout.screenHeight) {
      presented_.Resize(layout.screenWidth, layout.screenHeight);
      gameTexture_.reset();
    }
    if (!window_) return;
    if (!fullScreen_) {
      // The client area at the game's size: exactly 1:1 in points; a high-DPI screen has
      // more pixels and the game is scaled up to fill them.
      SDL_SetWindowSize(window_, std::max(layout.clientWidth, 1), std::max(layout.clientHeight, 1));
      // The window is centred once, when the game is first laid out; later layouts (after
      // full screen) keep the place the user gave it.
      if (!placed_) {
        int x, y, w, h;
        WorkArea(x, y, w, h);
        const Point corner = CentreInArea(x, y, w, h, layout.clientWidth, layout.clientHeight);
        SDL_SetWindowPosition(window_, corner.x, corner.y);
        placed_ = true;
      } else if (restorePosition_) {
        SDL_SetWindowPosition(window_, restorePosition_->x, restorePosition_->y);
      }
      restorePosition_.reset();
    }
    Redraw();
  }

  void Show() override {
    if (!window_) return;
    shown_ = true;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    Redraw();
  }

  void SetCaption(const std::string& caption) override {
    if (window_) SDL_SetWindowTitle(window_, Cp932ToUtf8(caption).c_str());
  }

  void PresentFrame(const FrameView& frame, std::span<const TRect> rects) override {
    if (presented_.Width() != frame.width || presented_.Height() != frame.height) {
      presented_.Resize(frame.width, frame.height);
      presented_.CopyFrom(frame, 0, 0, frame.width, frame.height);
      gameTexture_.reset();
    } else {
      for (const TRect& r : rects) {
        const TRect c = Intersect(r, {0, 0, frame.width, frame.height});
        if (c.IsEmpty()) continue;
        presented_.CopyFrom(frame, c.left, c.top, c.Width(), c.Height());
        if (!gameTexture_) continue;  // made from the whole buffer at the next redraw
        const SDL_Rect area{c.left, c.top, c.Width(), c.Height()};
        SDL_UpdateTexture(gameTexture_.get(), &area, presented_.Row(c.top) + c.left, presented_.Width() * 4);
      }
    }
    Redraw();
    if (reportFirstFrame_) {
      reportFirstFrame_ = false;
      std::fprintf(stderr, "vornplayer: first frame presented\n");
    }
  }
  const FrameBuffer& Presented() const override { return presented_; }

  void WaitForEvent(uint32_t ms) override {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(ms, 1000)));
  }

  void PumpEvents(uint32_t, InputSink& sink) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Dispatch(e, sink);
  }

  bool SetFullScreen(bool full) override {
    if (!window_) return false;
    if (full == fullScreen_ && !realMode_) return true;
    // The windowed placement is stored before the switch and given back after it.
    SDL_Point placement{};
    const bool leavingWindow = full && !fullScreen_;
    if (leavingWindow) SDL_GetWindowPosition(window_, &placement.x, &placement.y);
    if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (leavingWindow) storedPosition_ = placement;
    else if (!full) restorePosition_ = storedPosition_;
    fullScreen_ = full;
    realMode_ = false;
    toolbarShown_ = false;
    Redraw();
    return true;
  }
  bool IsFullScreen() const override { return fullScreen_; }

  DisplayMode DesktopMode() const override {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) != 0) return DisplayMode{640, 480, 32, 0, false};
    return ToDisplayMode(m);
  }

  std::vector<DisplayMode> ListModes(int, int) const override {
    std::vector<DisplayMode> modes;
    const int index = DisplayIndex();
    for (int i = 0; i < SDL_GetNumDisplayModes(index); ++i) {
      SDL_DisplayMode m{};
      if (SDL_GetDisplayMode(index, i, &m) == 0) modes.push_back(ToDisplayMode(m));
    }
    return modes;
  }

  bool EnterMode(const DisplayMode& mode) override {
    if (!window_) return false;
    const DisplayMode desktop = DesktopMode();
    // Wayland gives no client a real mode switch; the desktop's mode is used there.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool canSwitch = !(driver && std::strcmp(driver, "wayland") == 0);
    if (canSwitch && (mode.width != desktop.width || mode.height != desktop.height)) {
      const int index = DisplayIndex();
      for (int i = 0; i < SDL_GetNumDisplayModes(index); ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(index, i, &m) != 0 || !(ToDisplayMode(m) == mode)) continue;
        SDL_Point placement{};
        if (!fullScreen_) SDL_GetWindowPosition(window_, &placement.x, &placement.y);
        if (SDL_SetWindowDisplayMode(window_, &m) == 0 && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0) {
          if (!fullScreen_) storedPosition_ = placement;
          fullScreen_ = true;
          realMode_ = true;
          realModeValue_ = mode;
          toolbarShown_ = false;
          Redraw();
          return true;
        }
        break;
      }
    }
    return SetFullScreen(true);
  }

  DisplayMode CurrentMode() const override { return realMode_ ? realModeValue_ : DesktopMode(); }

  void WorkArea(int& x, int& y, int& width, int& height) const override {
    SDL_Rect r{0, 0, 640, 480};
    const int index = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
    if (SDL_GetDisplayUsableBounds(index, &r) != 0) SDL_GetDisplayBounds(index, &r);
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
  }

  bool WindowPosition(int& x, int& y) const override {
    if (!window_) return false;
    SDL_GetWindowPosition(window_, &x, &y);
    return true;
  }
  void MoveWindow(int x, int y) override {
    if (window_ && !fullScreen_) SDL_SetWindowPosition(window_, x, y);
  }

  SDL_Window* ShownWindow() const override { return shown_ ? window_ : nullptr; }

  SDL_Point PaintWithBox(const FrameBuffer& box) override {
    box_ = box.Width() > 0 ? &box : nullptr;
    boxTexture_.reset();
    Redraw();
    box_ = nullptr;
    return boxOrigin_;
  }

  void WarpPointer(int x, int y) override {
    if (!window_ || layout_.screenWidth <= 0 || layout_.screenHeight <= 0) return;
    double px, py;
    GameToView(GameView(), layout_.screenWidth, layout_.screenHeight, x, y, px, py);
    const Scale s = PixelsPerPoint();
    SDL_WarpMouseInWindow(window_, static_cast<int>(px / s.x), static_cast<int>(py / s.y));
  }

 private:
  // Whether the dock is on screen: always when windowed with a visible dock; in full screen
  // only while the pointer has brought it down.
  bool DockShown() const { return fullScreen_ ? toolbarShown_ : layout_.dockVisible; }

  int DisplayIndex() const { return window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0; }

  // Drawable pixels per window point (above 1 on high-DPI screens).
  struct Scale {
    double x = 1, y = 1;
  };
  Scale PixelsPerPoint() const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    else ow = ww, oh = wh;
    return {static_cast<double>(std::max(ow, 1)) / std::max(ww, 1), static_cast<double>(std::max(oh, 1)) / std::max(wh, 1)};
  }

  // The dock's height in drawable pixels.
  int DockPixels() const { return static_cast<int>(std::lround(kDockHeight * PixelsPerPoint().y)); }

  // The game screen's place in drawable pixels: below the dock when windowed, the whole
  // window in full screen (the dock, when brought down, lies over it).
  ViewRect GameView() const {
    int ow = 1, oh = 1;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    else if (window_) SDL_GetWindowSize(window_, &ow, &oh);
    const int top = (!fullScreen_ && layout_.dockVisible) ? DockPixels() : 0;
    return PlaceGameScreen(0, top, ow, oh - top, layout_.screenWidth, layout_.screenHeight, integerScale_);
  }

  void ToGame(int wx, int wy, int& gx, int& gy) const {
    const Scale s = PixelsPerPoint();
    ViewToGame(GameView(), std::max(layout_.screenWidth, 1), std::max(layout_.screenHeight, 1), wx * s.x, wy * s.y, gx, gy);
  }

  void Dispatch(const SDL_Event& e, InputSink& sink) {
    InputEvent out;
    switch (e.type) {
      case SDL_QUIT:
        out.kind = InputKind::Quit;
        sink.HandleInput(out);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = InputKind::Activate;
            sink.HandleInput(out);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = InputKind::Deactivate;
            sink.HandleInput(out);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            out.kind = InputKind::Quit;
            sink.HandleInput(out);
            break;
          case SDL_WINDOWEVENT_LEAVE:
            SetHover(ToolbarButton::None);
            break;
          default:
            Redraw();
            break;
        }
        break;
      case SDL_MOUSEMOTION: {
        const int x = e.motion.x, y = e.motion.y;
        if (fullScreen_) {
          // The top row brings the toolbar down; leaving its strip sends it away again.
          if (y == 0 && !toolbarShown_) {
            toolbarShown_ = true;
            Redraw();
          } else if (y >= kDockHeight && toolbarShown_) {
            toolbarShown_ = false;
            SetHover(ToolbarButton::None);
            Redraw();
          }
        }
        if (DockShown() && y < kDockHeight) {
          SetHover(Toolbar::HitTest(x, y));
          break;
        }
        SetHover(ToolbarButton::None);
        out.kind = InputKind::MouseMove;
        ToGame(x, y, out.x, out.y);
        sink.HandleInput(out);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const int x = e.button.x, y = e.button.y;
        if (DockShown() && y < kDockHeight) {
          const ToolbarButton hit = Toolbar::HitTest(x, y);
          if (down) {
            pressed_ = hit;
          } else {
            const ToolbarButton was = pressed_;
            pressed_ = ToolbarButton::None;
            if (hit != ToolbarButton::None && hit == was) {
              out.kind = hit == ToolbarButton::Quit ? InputKind::ToolbarQuit
                                                    : InputKind::ToolbarScreenSwitch;
              Redraw();
              sink.HandleInput(out);
              break;
            }
          }
          Redraw();
          if (down) break;
        }
        if (!down) pressed_ = ToolbarButton::None;
        if (e.button.button == SDL_BUTTON_LEFT) out.button = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT) out.button = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE) out.button = MouseButton::Middle;
        else break;
        out.kind = down ? InputKind::MouseDown : InputKind::MouseUp;
        ToGame(x, y, out.x, out.y);
        sink.HandleInput(out);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int dy = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) break;
        out.kind = InputKind::Wheel;
        out.wheelUp = dy > 0;
        sink.HandleInput(out);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const std::optional<uint32_t> vk = TranslateKeyEvent(e.key);
        if (!vk) break;
        out.kind = e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
        out.vk = *vk;
        sink.HandleInput(out);
        break;
      }
      case SDL_TEXTINPUT:
        out.kind = InputKind::Text;
        out.text = e.text.text;
        sink.HandleInput(out);
        break;
      default:
        break;
    }
  }

  void SetHover(ToolbarButton hover) {
    if (hover == hover_) return;
    hover_ = hover;
    Redraw();
  }

  void Redraw() {
    if (!renderer_) return;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_RenderSetScale(renderer_, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (presented_.Width() > 0 && presented_.Height() > 0) {
      if (!gameTexture_) {
        // A new texture gets the whole frame; later presents update their rectangles only.
        gameTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, presented_.Width(),
                                             presented_.Height()));
        if (gameTexture_)
          SDL_UpdateTexture(gameTexture_.get(), nullptr, presented_.Pixels().data(), presented_.Width() * 4);
      }
      if (gameTexture_) {
        const ViewRect v = GameView();
        // Whole multiples stay sharp; other sizes are filtered.
        const bool whole = v.w % presented_.Width() == 0 && v.h % presented_.Height() == 0;
        SDL_SetTextureScaleMode(gameTexture_.get(), whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        const SDL_Rect dest{v.x, v.y, v.w, v.h};
        SDL_RenderCopy(renderer_, gameTexture_.get(), nullptr, &dest);
      }
    }
    if (DockShown()) {
      // The dock is drawn again only when its width or a button's look changed.
      const int look = static_cast<int>(hover_) * 4 + static_cast<int>(pressed_);
      if (toolbarTextureWidth_ != ww) {
        toolbarTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                                SDL_TEXTUREACCESS_STREAMING, ww, kDockHeight));
        toolbarTextureWidth_ = ww;
        toolbarLook_ = -100;
      }
      if (toolbarTexture_ && toolbarLook_ != look) {
        toolbar_.Render(toolbarPixels_, ww, hover_, pressed_);
        SDL_UpdateTexture(toolbarTexture_.get(), nullptr, toolbarPixels_.Pixels().data(), ww * 4);
        toolbarLook_ = look;
      }
      if (toolbarTexture_) {
        const SDL_Rect dest{0, 0, ow, DockPixels()};
        SDL_RenderCopy(renderer_, toolbarTexture_.get(), nullptr, &dest);
      }
    }
    if (box_) {
      // A message box of our own: the window dimmed, the box centred over it.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 96);
      SDL_RenderFillRect(renderer_, nullptr);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      boxTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          box_->Width(), box_->Height()));
      boxOrigin_ = {(ww - box_->Width()) / 2, (wh - box_->Height()) / 2};
      if (boxTexture_) {
        SDL_UpdateTexture(boxTexture_.get(), nullptr, box_->Pixels().data(), box_->Width() * 4);
        // The box's place is kept in window points (clicks come in points); drawn in pixels.
        const Scale sc = PixelsPerPoint();
        const SDL_Rect dest{static_cast<int>(boxOrigin_.x * sc.x), static_cast<int>(boxOrigin_.y * sc.y),
                            static_cast<int>(box_->Width() * sc.x), static_cast<int>(box_->Height() * sc.y)};
        SDL_RenderCopy(renderer_, boxTexture_.get(), nullptr, &dest);
      }
    }
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TexturePtr gameTexture_;
  TexturePtr toolbarTexture_;
  TexturePtr boxTexture_;
  const FrameBuffer* box_ = nullptr;  // a message box of our own being painted over the window
  SDL_Point boxOrigin_{};
  int toolbarTextureWidth_ = 0;
  int toolbarLook_ = -100;  // hover and pressed buttons the dock texture shows
  Toolbar toolbar_;
  FrameBuffer toolbarPixels_;
  FrameBuffer presented_;
  WindowLayout layout_;
  bool integerScale_ = false;
  std::string rendererChoice_;
  bool reportFirstFrame_ = false;
  bool fullScreen_ = false;
  bool shown_ = false;
  bool placed_ = false;                       // centred once at the first layout
  SDL_Point storedPosition_{};                // the windowed position before full screen
  std::optional<SDL_Point> restorePosition_;  // given back at the next windowed layout
  bool realMode_ = false;  // full screen in a switched mode rather than the desktop's
  DisplayMode realModeValue_;
  bool toolbarShown_ = false;
  ToolbarButton hover_ = ToolbarButton::None;
  ToolbarButton pressed_ = ToolbarButton::None;
};

class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(SdlDisplay* display, FontSource* fonts, StopRequest& stop)
      : display_(display), fonts_(fonts), stop_(stop) {
    const char* own = SDL_getenv("VORNPLAYER_OWN_MESSAGE_BOX");
    ownBoxOnly_ = own && own[0] && std::strcmp(own, "0") != 0;
  }

  DialogAnswer ShowText(const std::string& text, const std::string& caption, DialogIcon icon,
                        DialogButtons buttons) override {
    // The user asked the player to stop: no more questions.
    if (stop_.Requested()) return ClosingAnswer(buttons);
    const bool japanese = UserLanguageIsJapanese();
    const std::vector<DialogChoice> choices = DialogChoices(buttons, japanese);
    if (!ownBoxOnly_) {
      std::vector<SDL_MessageBoxButtonData> data;
      for (size_t i = 0; i < choices.size(); ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == choices.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, static_cast<int>(i), choices[i].label});
      }
      Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
      if (icon == DialogIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
      if (icon == DialogIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
      SDL_MessageBoxData box{flags, display_ ? display_->ShownWindow() : nullptr, caption.c_str(),
                             text.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
      int chosen = -1;
      SetSystemBoxUp(true);
      const int shown = SDL_ShowMessageBox(&box, &chosen);
      SetSystemBoxUp(false);
      // A stop signal while the box was up ended it; no answer was given.
      if (stop_.Requested()) return ClosingAnswer(buttons);
      if (shown == 0) {
        if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return ClosingAnswer(buttons);
        return choices[static_cast<size_t>(chosen)].answer;
      }
    }
    // SDL cannot show a box here (no system box, an X server without its fonts): we draw
    // our own. Its text also goes to standard error for whoever reads the log.
    std::fprintf(stderr, "dialog: %s\n", text.c_str());
    std::fflush(stderr);
    try {
      if (!fonts_) throw EVornError("no font source");
      ModalBox box(*fonts_, text, caption, icon, buttons, japanese);
      return RunSdlModalBox(box, caption, display_, stop_);
    } catch (const EVornError& e) {
      // Nobody can be asked: the player stops rather than answer in the user's place.
      std::fprintf(stderr, "vornplayer: cannot show a message box (%s); stopping\n", e.what());
      stop_.Request(1);
      return ClosingAnswer(buttons);
    }
  }

 private:
  SdlDisplay* display_;
  FontSource* fonts_;
  StopRequest& stop_;
  bool ownBoxOnly_ = false;  // VORNPLAYER_OWN_MESSAGE_BOX: never ask SDL for a system box
};

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { Close(); }

  bool Open(const AudioFormat& format) override {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = format.sampleRate;
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      Close();
      return false;
    }
    format_ = format;
    return true;
  }
  bool IsOpen() const override { return device_ != 0; }
  AudioFormat Format() const override { return format_; }

  void SetFill(FillCallback fill) override {
    if (device_) SDL_LockAudioDevice(device_);
    fill_ = std::move(fill);
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  void Pause(bool paused) override {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }
  void Close() override {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }

 private:
  static void Callback(void* self, Uint8* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    if (device->fill_)
      device->fill_(stream, static_cast<size_t>(length));
    else
      std::memset(stream, device->format_.bitsPerSample == 8 ? 0x80 : 0, static_cast<size_t>(length));
  }

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  AudioFormat format_;
  FillCallback fill_;
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const BackendOptions& options, std::string& whyNot) {
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SIGINT and SIGTERM are the player's own (stop_request.h): the first asks for the normal
  // shutdown, a second ends the process; SDL's handlers would turn every one into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    whyNot = std::string("no display available (") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  // SDL falls back to drivers that draw nowhere; a window nobody can see is no window, unless
  // the user asked for that driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(wanted && SDL_strcasecmp(wanted, driver) == 0)) {
    whyNot = "no display available (neither DISPLAY nor WAYLAND_DISPLAY names a usable display)";
    SDL_Quit();
    return nullptr;
  }
  auto platform = std::make_unique<Platform>();
  platform->lifetime = std::shared_ptr<void>(nullptr, [](void*) { SDL_Quit(); });
  platform->backendName = "sdl";
  try {
    platform->fonts = CreateFontSource();
  } catch (const EVornError& e) {
    whyNot = e.what();
    return nullptr;
  }
  platform->clock = CreateSystemClock();
  if (options.startDateMs) {
    platform->wallClock = std::make_unique<SteppedWallClock>(*platform->clock, *options.startDateMs);
  } else {
    platform->wallClock = CreateSystemWallClock();
  }
  auto display = std::make_unique<SdlDisplay>(platform->fonts.get(), options);
  platform->dialogs = std::make_unique<SdlDialogs>(display.get(), platform->fonts.get(), platform->stop);
  platform->display = std::move(display);
  platform->audio = std::make_unique<SdlAudioDevice>();
  return platform;
}

}  // namespace vorn
