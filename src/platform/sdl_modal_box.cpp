// The event loop of the player's own message box.
#include "platform/sdl_modal_box.h"

#include <optional>

#include "resources/error.h"

namespace vorn {

namespace {

// Runs a ModalBox until it yields an answer or a stop is requested. When the host has no shown
// window, a BoxWindow of the box's size is opened and the box's pixels are blitted into it.
// Otherwise the host paints the box over its own picture and reports the box's origin, which is
// subtracted from every pointer coordinate. Events are waited for in 50 ms slices so the stop
// request is rechecked between them. Every exit goes through finish, which re-posts the last
// main-window focus event and, when painting over the host, repaints the host without the box.
constexpr int kWaitMs = 50;

// A window of the box's own size, for boxes shown while the main window is not.
class BoxWindow {
 public:
  BoxWindow(const std::string& caption, int w, int h) {
    window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN);
    if (!window_) throw EVornError(std::string("cannot open a window for a message box: ") + SDL_GetError());
    SDL_RaiseWindow(window_);
  }
  ~BoxWindow() { SDL_DestroyWindow(window_); }
  BoxWindow(const BoxWindow&) = delete;
  BoxWindow& operator=(const BoxWindow&) = delete;

  Uint32 Id() const { return SDL_GetWindowID(window_); }

  void Paint(const FrameBuffer& box) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    // Wraps the box's pixels in place with a pitch of width * 4 bytes (a 300-pixel-wide box gives
    // 1200); the wrapper is freed right after the blit.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(box.Pixels().data()), box.Width(), box.Height(), 32, box.Width() * 4,
        SDL_PIXELFORMAT_RGB888);
    // If either surface cannot be had, this frame is skipped and the next paint tries again.
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_ = nullptr;
};

// Both Enter keys give Enter; any other key gives nullopt, and the loop ignores it.
std::optional<BoxKey> BoxKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return BoxKey::Enter;
    case SDLK_SPACE: return BoxKey::Space;
    case SDLK_ESCAPE: return BoxKey::Escape;
    case SDLK_LEFT: return BoxKey::Left;
    case SDLK_RIGHT: return BoxKey::Right;
    case SDLK_TAB: return BoxKey::Tab;
    default: return std::nullopt;
  }
}

}  // namespace

DialogAnswer RunSdlModalBox(ModalBox& box, const std::string& captionUtf8, SdlBoxHost* host,
                            StopRequest& stop) {
  // A null host is treated like a host with no shown window, so the box opens its own window.
  SDL_Window* main = host ? host->ShownWindow() : nullptr;
  std::optional<BoxWindow> own;
  if (!main) own.emplace(captionUtf8, box.Width(), box.Height());
  // When drawing over the main window, the main window's id is the one pointer events are filtered
  // against.
  const Uint32 boxWindowId = own ? own->Id() : SDL_GetWindowID(main);
  // Stays at 0,0 for an own window, which the box fills; otherwise each paint refreshes it from
  // the host.
  SDL_Point origin{0, 0};
  auto paint = [&] {
    if (own) own->Paint(box.Pixels());
    else origin = host->PaintWithBox(box.Pixels());
  };
  // Focus changes of the main window are handed back to the game once the box is gone.
  std::optional<SDL_Event> lastFocus;
  auto finish = [&](DialogAnswer answer) {
    if (lastFocus) SDL_PushEvent(&*lastFocus);
    if (!own && host) host->PaintWithBox(FrameBuffer());
    return answer;
  };
  // Computed once and used for every exit caused by a stop, a quit or a window close.
  const DialogAnswer closing = ClosingAnswer(box.Buttons());
  paint();
  for (;;) {
    // Checked before each wait, so a signal is noticed within about one timeout slice.
    if (stop.Requested()) return finish(closing);
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kWaitMs)) continue;
    std::optional<DialogAnswer> answer;
    switch (e.type) {
      case SDL_QUIT:
        // Request keeps an earlier status if a stop was already asked for.
        stop.Request(0);
        return finish(closing);
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          // The box's own window closes the box; the main window's close button quits.
          if (!own || e.window.windowID != boxWindowId) stop.Request(0);
          return finish(closing);
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Each new focus event replaces the stored one, so only the latest is re-posted by
          // finish.
          if (!own || e.window.windowID != boxWindowId) lastFocus = e;
        }
        // Any other window event, such as an expose or a resize, repaints the box.
        paint();
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.windowID != boxWindowId) break;
        box.PointerMove(e.motion.x - origin.x, e.motion.y - origin.y);
        paint();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID != boxWindowId || e.button.button != SDL_BUTTON_LEFT) break;
        box.PointerDown(e.button.x - origin.x, e.button.y - origin.y);
        paint();
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != boxWindowId || e.button.button != SDL_BUTTON_LEFT) break;
        answer = box.PointerUp(e.button.x - origin.x, e.button.y - origin.y);
        paint();
        break;
      case SDL_KEYDOWN:
        // Keys are not filtered by window id, unlike pointer events.
        if (const std::optional<BoxKey> key = BoxKeyOf(e.key.keysym.sym)) {
          answer = box.Key(*key);
          paint();
        }
        break;
      default:
        break;
    }
    // Only PointerUp and Key can produce an answer; without one the loop keeps waiting.
    if (answer) return finish(*answer);
  }
}

}  // namespace vorn
