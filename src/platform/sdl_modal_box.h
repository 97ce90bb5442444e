// Runs the player's own message box with SDL, for when SDL cannot show a system one: drawn
// over the main window's picture while that window is shown, else in a small window of its
// own. It serves the window's events meanwhile (so the window keeps painting), answers only
// what the user chose, and gives up with the box's closing answer when the player is asked to
// stop (a signal, SDL's quit event or the main window's close button, which also ask the
// player to stop).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/dialogs.h"
#include "platform/frame_buffer.h"
#include "platform/modal_box.h"
#include "platform/stop_request.h"

namespace vorn {

// What the main window lends the box.
class SdlBoxHost {
 public:
  virtual ~SdlBoxHost() = default;
  // The main window when it is shown, else null (the box then opens a window of its own).
  virtual SDL_Window* ShownWindow() const = 0;
  // Paints the window's picture with the box over it, centred, and returns the box's top-left
  // corner in window coordinates. An empty box paints the window's picture alone.
  virtual SDL_Point PaintWithBox(const FrameBuffer& box) = 0;
};

DialogAnswer RunSdlModalBox(ModalBox& box, const std::string& captionUtf8, SdlBoxHost* host,
                            StopRequest& stop);

}  // namespace vorn
