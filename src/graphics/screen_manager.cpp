// The screen manager's mode list and choice, the window/full-screen switch and presentation.
#include "graphics/screen_manager.h"

namespace vorn {

// Each mode is kept or dropped on its own and the order is unchanged, so an index into the result
// follows the display's own listing; a mode large enough but under 16 bits is still dropped.
std::vector<DisplayMode> UsableModes(const std::vector<DisplayMode>& all, int minWidth, int minHeight) {
  std::vector<DisplayMode> usable;
  for (const DisplayMode& m : all)
    if (m.width >= minWidth && m.height >= minHeight && m.bitCount >= 16) usable.push_back(m);
  return usable;
}

// Example: modes [640x480x16@60, 800x600x32@75, 800x600x32@60], request 800x600, desktop 32 bits:
// best starts at 0, index 1 takes over because index 0 has the wrong size, and index 2 takes over
// because it refreshes lower (60 < 75). When no mode has the requested size, index 0 stays the
// best.
int ChooseBestMode(const std::vector<DisplayMode>& modes, int requestedWidth, int requestedHeight, int desktopBits) {
  if (modes.empty()) return -1;
  int best = 0;
  for (int i = 1; i < static_cast<int>(modes.size()); ++i) {
    const DisplayMode& m = modes[static_cast<size_t>(i)];
    const DisplayMode& b = modes[static_cast<size_t>(best)];
    if (m.width != requestedWidth || m.height != requestedHeight) continue;
    const bool bestHasSize = b.width == requestedWidth && b.height == requestedHeight;
    const bool desktopDepth = m.bitCount == desktopBits;
    if (!bestHasSize || (desktopDepth && (b.bitCount != desktopBits || m.refreshRate < b.refreshRate))) best = i;
  }
  return best;
}

int FrameBitsForWindow(const DisplayMode& desktop) {
  if (desktop.fiveFiveFive) return 15;
  return desktop.bitCount > 16 ? 32 : 16;
}

int FrameBitsForMode(const DisplayMode& mode) {
  // A 24-bit mode gets a 32-bit frame, and an 8-bit mode a 15-bit one.
  if (mode.bitCount < 16 || mode.fiveFiveFive) return 15;
  return mode.bitCount == 16 ? 16 : 32;
}

TScreenManager::TScreenManager(Display& display, int32_t requestedHeight, int32_t requestedWidth, int32_t minHeight,
                               int32_t minWidth)
    : display_(display),
      minWidth_(minWidth),
      minHeight_(minHeight),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight) {
  const DisplayMode desktop = display_.DesktopMode();
  // A desktop that reports no depth counts as 24 bits when ChooseBestMode compares depths.
  desktopBits_ = desktop.bitCount > 0 ? desktop.bitCount : 24;
  // UsableModes applies the size and 16-bit test to whatever list the display returns.
  modes_ = UsableModes(display_.ListModes(minWidth, minHeight), minWidth, minHeight);
  best_ = ChooseBestMode(modes_, requestedWidth_, requestedHeight_, desktopBits_);
  // With kNotSetUp, SetMode's equality test cannot return early, so the window frame is always
  // built here.
  mode_ = kNotSetUp;
  SetMode(kWindow);
}

void TScreenManager::SetMode(int index) {
  // A mode the list does not have is the window.
  if (index < kWindow || index >= ModeCount()) index = kWindow;
  // A repeated request keeps the current frame and its pixels.
  if (index == mode_) return;
  // The frame is released only when moving between the window and full screen; going from mode 2
  // to mode 3, for example, goes straight to Rebuild.
  const bool crossing = (index == kWindow) != (mode_ == kWindow);
  if (crossing) Release();
  Rebuild(index);
}

void TScreenManager::Rebuild(int index) {
  // The index >= 0 test keeps kWindow away from modes_; when EnterMode fails, control falls
  // through to the window path.
  if (index >= 0 && display_.EnterMode(modes_[static_cast<size_t>(index)])) {
    mode_ = index;
    fullScreen_ = true;
    // The depth is read from the mode the display actually entered, not from the listed entry.
    MakeFrame(FrameBitsForMode(display_.CurrentMode()));
    return;
  }
  // The window (asked for, or the mode did not take).
  if (display_.IsFullScreen()) display_.SetFullScreen(false);
  mode_ = kWindow;
  fullScreen_ = false;
  MakeFrame(FrameBitsForWindow(display_.DesktopMode()));
}

void TScreenManager::MakeFrame(int bits) {
  frameBits_ = bits;
  // The frame is always the game screen's size, whatever the display mode is.
  frame_.SetSize(minWidth_, minHeight_, bits);  // black
  frameValid_ = true;
  // This makes the next Present show the whole new frame.
  presentWhole_ = true;
}

// fullScreen_ and frameBits_ are kept; only the frame and the mode index are reset.
void TScreenManager::Release() {
  frame_.Release();
  frameValid_ = false;
  mode_ = kNotSetUp;
}

FrameView ViewOfSurface(const TCustomDIBX& surface) {
  FrameView view;
  view.pixels = surface.RowAddress(0);
  view.pitch = surface.Pitch();
  view.width = surface.Width();
  view.height = surface.Height();
  view.bitCount = surface.BitCount();
  return view;
}

void TScreenManager::Present(std::span<const TRect> dirty, bool wholeScreen, int zoom) {
  if (!frameValid_ || frame_.IsEmpty()) return;
  const TRect all = frame_.Bounds();
  // A zoom of 150 forces the whole frame, while a zoom of 200 presents only the dirty rectangles.
  const bool whole = wholeScreen || presentWhole_ || zoom % 100 != 0;
  std::vector<TRect> rects;
  if (whole) {
    rects.push_back(all);
  } else {
    for (const TRect& r : dirty) {
      // Rectangles are clipped to the frame, and those left empty are dropped, so dirty areas
      // wholly outside the frame present nothing and leave the counter unchanged.
      const TRect c = Intersect(r, all);
      if (!c.IsEmpty()) rects.push_back(c);
    }
  }
  if (rects.empty()) return;
  display_.PresentFrame(ViewOfSurface(frame_), rects);
  // The flag is cleared only after something was actually shown.
  presentWhole_ = false;
  ++presentCount_;
}

}  // namespace vorn
