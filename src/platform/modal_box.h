// A message box the player draws itself, for when the system cannot show one: a caption bar,
// an icon, the text wrapped to a readable width and a row of buttons, painted with the font
// source's glyphs into pixels of its own. It takes pointer and key input in its own
// coordinates and answers only when the user chose a button (or closed the box with Escape).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/font_source.h"
#include "platform/frame_buffer.h"
#include "platform/ui_paint.h"

namespace vorn {

enum class BoxKey { Enter, Space, Escape, Left, Right, Tab };

class ModalBox {
 public:
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  };

  // Texts are UTF-8. Raises EVornError when no font can be opened: a box nobody can read
  // must not stand in for asking.
  ModalBox(FontSource& fonts, const std::string& textUtf8, const std::string& captionUtf8,
           DialogIcon icon, DialogButtons buttons, bool japanese);

  int Width() const { return pixels_.Width(); }
  int Height() const { return pixels_.Height(); }
  // The box as it looks now (repainted after every change).
  const FrameBuffer& Pixels() const { return pixels_; }
  DialogButtons Buttons() const { return buttonKind_; }
  int ButtonCount() const { return static_cast<int>(choices_.size()); }
  Rect ButtonRect(int index) const { return buttons_.at(static_cast<size_t>(index)); }
  int Focused() const { return focus_; }

  // Pointer input in box coordinates: a button answers when it is pressed and released.
  void PointerMove(int x, int y);
  void PointerDown(int x, int y);
  std::optional<DialogAnswer> PointerUp(int x, int y);
  // Enter and Space choose the focused button, Escape closes the box (ClosingAnswer), the
  // arrows and Tab move the focus.
  std::optional<DialogAnswer> Key(BoxKey key);

 private:
  int ButtonAt(int x, int y) const;
  // Paints the buttons over the still part in their current hover, press and focus states.
  void PaintButtons();

  std::vector<DialogChoice> choices_;
  DialogButtons buttonKind_;
  std::vector<Rect> buttons_;
  std::vector<TextMask> labels_;
  FrameBuffer still_;   // caption, icon and text, painted once
  FrameBuffer pixels_;  // still_ with the buttons
  int focus_ = 0;
  int pressed_ = -1;
  int hover_ = -1;
};

}  // namespace vorn
