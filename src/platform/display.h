// The display and input service: the main window with its toolbar, the game screen shown in
// it (scaled when the window is larger), full-screen switching and the input it collects.
// All methods run on the main thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/frame_buffer.h"
#include "platform/input_event.h"
#include "resources/clip_list.h"

namespace vorn {

// Height of the toolbar's dock: a button of 18 pixels plus 4.
constexpr int kToolbarButtonWidth = 67;
constexpr int kToolbarButtonHeight = 18;
constexpr int kDockHeight = kToolbarButtonHeight + 4;

// Where the game screen sits: the window's client size and the panel's offset and size.
struct WindowLayout {
  int clientWidth = 0;
  int clientHeight = 0;
  int panelX = 0;
  int panelY = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  bool dockVisible = true;
};

// Top-left corner of a window of w x h centred in an area; the halves truncate toward zero,
// so a window larger than the area starts left of (above) it by half the excess.
struct Point {
  int x = 0;
  int y = 0;
};
inline Point CentreInArea(int areaX, int areaY, int areaWidth, int areaHeight, int w, int h) {
  return {areaX + (areaWidth - w) / 2, areaY + (areaHeight - h) / 2};
}

// A display mode: size, bits per stored pixel (16 for both 5-5-5 and 5-6-5, as the mode
// lists of graphics cards report them), refresh rate in Hz (0 unknown).
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitCount = 32;
  int refreshRate = 0;
  bool fiveFiveFive = false;  // a 16-bit mode whose green has 5 bits
  bool operator==(const DisplayMode&) const = default;
};

// A frame to present: rows top-down, `pitch` bytes apart, of 15 (5-5-5 in 16-bit words), 16
// (5-6-5) or 32 (0x00RRGGBB) bits per pixel.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int width = 0;
  int height = 0;
  int bitCount = 32;
};

class Display {
 public:
  virtual ~Display() = default;

  // Creates the (still hidden) main window with the given CP932 caption and client size.
  // Raises EVornError with the reason when no window can be made.
  virtual void Open(const std::string& captionCp932, int clientWidth, int clientHeight) = 0;
  // Sizes the window and places the game screen as computed by the shell. The first layout
  // centres the window in the work area; later ones keep its place, and the first windowed
  // layout after full screen puts it back where it was before. The presented buffer is
  // resized to the screen.
  virtual void ApplyLayout(const WindowLayout& layout) = 0;
  // Makes the window visible (after the engine finished its start-up).
  virtual void Show() = 0;
  virtual void SetCaption(const std::string& captionCp932) = 0;

  // Shows the rectangles of a frame of the game screen (clipped to it; a frame of another
  // size than the last one replaces it whole) and keeps what is shown (see Presented).
  virtual void PresentFrame(const FrameView& frame, std::span<const TRect> rects) = 0;
  // The whole of a 32-bit frame.
  void Present(const FrameBuffer& screen);
  // The last presented frame as 0x00RRGGBB; black at the screen size before the first one.
  virtual const FrameBuffer& Presented() const = 0;

  // Delivers pending input to sink without waiting. upcomingFrame is the number of the frame
  // about to run (frame 1 is the first tick): scripted input is keyed by it.
  virtual void PumpEvents(uint32_t upcomingFrame, InputSink& sink) = 0;
  // Blocks up to ms milliseconds or until input arrives. Backends without a real event
  // source return at once.
  virtual void WaitForEvent(uint32_t /*ms*/) {}

  // Full screen: the whole monitor shows the game screen (in the desktop's own mode, scaled
  // with its aspect kept), the toolbar hidden until the pointer touches the top row; false
  // switches back to the window (and the desktop's mode). Returns false when the switch is
  // not possible here.
  virtual bool SetFullScreen(bool full) = 0;
  virtual bool IsFullScreen() const = 0;
  // The desktop's mode: what window mode shows in.
  virtual DisplayMode DesktopMode() const = 0;
  // The modes full screen can switch to. A display without modes of its own (headless)
  // offers one: the game screen's size in the desktop's format.
  virtual std::vector<DisplayMode> ListModes(int gameWidth, int gameHeight) const = 0;
  // Full screen in one of ListModes' modes: a real mode switch where the system allows one
  // and the mode differs from the desktop's, else the desktop full screen. False when full
  // screen is not possible here.
  virtual bool EnterMode(const DisplayMode& mode) = 0;
  // The mode in force: the switched mode in full screen, else the desktop's.
  virtual DisplayMode CurrentMode() const = 0;
  // The work area (monitor minus panels) the window is centred in; {0,0,w,h} by default.
  virtual void WorkArea(int& x, int& y, int& width, int& height) const = 0;
  // Moves the pointer to a position of the game screen (no effect without a pointer).
  virtual void WarpPointer(int /*x*/, int /*y*/) {}
  // The window's top-left corner on the desktop; false without a window. MoveWindow puts it
  // elsewhere while windowed, as the user would by dragging it.
  virtual bool WindowPosition(int& /*x*/, int& /*y*/) const { return false; }
  virtual void MoveWindow(int /*x*/, int /*y*/) {}
};

}  // namespace vorn
