// TScreenManager: the connection between the composed frame and the display. It lists the
// full-screen modes the display offers (those at least the game screen's size and 16 bits),
// chooses the best one, switches between the window (mode -1) and full screen in a mode,
// keeps the frame surface (a TDIBX at the depth the display's format asks for, made anew on
// every switch) and presents the frame's dirty rectangles.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/dibx.h"
#include "platform/display.h"
#include "resources/clip_list.h"

namespace vorn {

// The modes of `all` that are at least minWidth x minHeight and have 16 bits or more, in
// their order.
std::vector<DisplayMode> UsableModes(const std::vector<DisplayMode>& all, int minWidth, int minHeight);
// The best mode: the first, replaced by a later one only when that has exactly the requested
// size and either the best has another size, or the later one has the desktop's bit count
// and the best does not or refreshes at a lower rate. -1 for an empty list.
int ChooseBestMode(const std::vector<DisplayMode>& modes, int requestedWidth, int requestedHeight, int desktopBits);
// The display's view of a surface's pixels (rows top-down, 15, 16 or 32 bits).
FrameView ViewOfSurface(const TCustomDIBX& surface);
// The frame depth for window mode on a desktop: 15 for 5-5-5, 32 above 16 bits, else 16.
int FrameBitsForWindow(const DisplayMode& desktop);
// The frame depth in a full-screen mode: 15 below 16 bits or for 5-5-5, 16 for 5-6-5, else 32.
int FrameBitsForMode(const DisplayMode& mode);

class TScreenManager {
 public:
  static constexpr int kNotSetUp = -2;
  static constexpr int kWindow = -1;

  // minWidth x minHeight is the game screen (the frame's size); requestedWidth x
  // requestedHeight the project's full-screen display size, which the best mode prefers.
  // Starts in window mode.
  TScreenManager(Display& display, int32_t requestedHeight, int32_t requestedWidth, int32_t minHeight,
                 int32_t minWidth);

  // -1 for the window, a mode index for full screen in that mode. An index outside the mode
  // list gives the window; a mode the display cannot enter falls back to the window too.
  void SetMode(int index);
  // Frees the frame; the mode becomes "not set up" (-2) until the next SetMode.
  void Release();
  // Shows the dirty rectangles of the frame: all of it with wholeScreen, after the frame was
  // made anew, or when the zoom (the screen-base list's, 100 = 1:1) is not a whole multiple
  // of 100 (the display scales the frame to the window either way). Nothing without a frame
  // or without a rectangle; the present counter grows when something was shown.
  void Present(std::span<const TRect> dirty, bool wholeScreen = false, int zoom = 100);

  int ModeIndex() const { return mode_; }
  bool IsFullScreen() const { return fullScreen_; }
  const std::vector<DisplayMode>& Modes() const { return modes_; }
  int ModeCount() const { return static_cast<int>(modes_.size()); }
  // The chosen full-screen mode (-1 when none); scripts may choose another.
  int BestModeIndex() const { return best_; }
  void SetBestModeIndex(int index) { best_ = index; }
  TDIBX& FrameSurface() { return frame_; }
  const TDIBX& FrameSurface() const { return frame_; }
  // Components make their own surfaces in ordinary memory: always.
  bool IsSoftware() const { return true; }
  int FrameBitCount() const { return frameBits_; }
  int DesktopBitCount() const { return desktopBits_; }
  uint32_t PresentCount() const { return presentCount_; }

 private:
  void Rebuild(int index);
  void MakeFrame(int bits);

  Display& display_;
  std::vector<DisplayMode> modes_;
  int mode_ = kNotSetUp;
  int32_t minWidth_, minHeight_;
  int32_t requestedWidth_, requestedHeight_;
  TDIBX frame_;
  bool frameValid_ = false;
  bool fullScreen_ = false;
  int frameBits_ = 32;
  int desktopBits_ = 24;
  int best_ = -1;
  uint32_t presentCount_ = 0;
  bool presentWhole_ = false;  // the frame was made anew: show all of it once
};

}  // namespace vorn
