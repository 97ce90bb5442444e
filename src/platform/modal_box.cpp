// Layout, painting and input of the player's own message box.
#include "platform/modal_box.h"

#include <algorithm>
#include <unordered_map>

#include "resources/error.h"

namespace vorn {

namespace {

// "ＭＳ Ｐゴシック", the window font, as the toolbar uses it.
const char* const kFontFamily =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
// Text size in pixels for the caption, message and labels; the icon symbol is drawn at
// kSymbolPixels.
constexpr int kFontPixels = 12;
constexpr int kSymbolPixels = 20;
constexpr int kCaptionHeight = 20;
constexpr int kPadding = 12;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 420;
// More wrapped lines than this are cut, and the last kept line ends in an ellipsis.
constexpr int kMaxLines = 30;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kMinWidth = 220;
constexpr uint32_t kCaptionColour = 0x0A246A;
constexpr uint32_t kCaptionText = 0xFFFFFF;
constexpr uint32_t kOutline = 0x404040;

// Colours and the character drawn for one DialogIcon kind.
struct IconStyle {
  uint32_t disc;
  uint32_t symbolColour;
  char32_t symbol;
};

IconStyle StyleOf(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::Information: return {0x2060C0, 0xFFFFFF, U'i'};
    case DialogIcon::Warning: return {0xE8B400, 0x000000, U'!'};
    case DialogIcon::Error: return {0xC02020, 0xFFFFFF, U'\u00D7'};
    case DialogIcon::Question: return {0x2060C0, 0xFFFFFF, U'?'};
  }
  // A value outside the listed kinds falls back to the information look.
  return {0x2060C0, 0xFFFFFF, U'i'};
}

// Splits the text into lines no wider than maxWidth: at line breaks, after the last space of
// a line where there is one (Latin text), else between any two characters (Japanese text).
std::vector<std::u32string> WrapText(FontFace& face, const std::u32string& text, int maxWidth) {
  // Advances are cached per character, since each lookup renders a whole glyph.
  std::unordered_map<char32_t, int> advances;
  auto advance = [&](char32_t c) {
    auto it = advances.find(c);
    if (it == advances.end()) it = advances.emplace(c, face.Render(c).advance).first;
    return it->second;
  };
  auto widthOf = [&](const std::u32string& s) {
    int w = 0;
    for (char32_t c : s) w += advance(c);
    return w;
  };
  std::vector<std::u32string> lines;
  std::u32string line;
  int width = 0;
  // Running one past the end with a fake line break flushes the last line, so empty text still
  // gives one empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char32_t c = i < text.size() ? text[i] : U'\n';
    if (c == U'\r') continue;
    if (c == U'\n') {
      lines.push_back(line);
      line.clear();
      width = 0;
      continue;
    }
    const int w = advance(c);
    // A character that alone is wider than maxWidth is still placed on an empty line, since a
    // break needs a non-empty line.
    if (width + w > maxWidth && !line.empty()) {
      const size_t space = line.find_last_of(U' ');
      // With 6-pixel advances and maxWidth 30, line "ab cd" (30) meets 'e'; the last space is at
      // 2, so "ab" is pushed and "cd" carries over with width 12 before 'e' is added. A space at
      // position 0 gives no break point.
      if (c != U' ' && space != std::u32string::npos && space > 0) {
        lines.push_back(line.substr(0, space));
        line.erase(0, space + 1);
      } else {
        lines.push_back(line);
        line.clear();
      }
      width = widthOf(line);
      // A space that would start a new line is dropped.
      if (c == U' ' && line.empty()) continue;
    }
    line.push_back(c);
    width += w;
  }
  if (lines.size() > static_cast<size_t>(kMaxLines)) {
    lines.resize(kMaxLines);
    lines.back() += U"\u2026";
  }
  return lines;
}

void PaintDisc(FrameBuffer& target, int x, int y, int size, uint32_t colour) {
  const int r2 = (size / 2) * (size / 2);
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      // Doubling keeps the pixel-centre offsets whole: with size 32 the corner pixel has cx = cy =
      // -31, and 1922 > 1024 keeps it outside the disc.
      const int cx = 2 * dx + 1 - size, cy = 2 * dy + 1 - size;  // doubled offsets from the centre
      // FillRect clips, so a disc partly off the buffer paints only its visible pixels.
      if (cx * cx + cy * cy <= 4 * r2) target.FillRect(x + dx, y + dy, 1, 1, colour);
    }
}

}  // namespace

ModalBox::ModalBox(FontSource& fonts, const std::string& textUtf8, const std::string& captionUtf8,
                   DialogIcon icon, DialogButtons buttons, bool japanese)
    : choices_(DialogChoices(buttons, japanese)), buttonKind_(buttons) {
  // The face is opened once at 12 pixels and reused; every mask at that size must be made before
  // the switch to kSymbolPixels below.
  std::unique_ptr<FontFace> face = fonts.Open(kFontFamily);
  if (!face) throw EVornError("no font is installed to draw a message box with");
  face->SetPixelSize(kFontPixels);
  // Two extra pixels separate lines; each line is drawn one pixel down within its slot.
  const int lineHeight = face->Ascent() + face->Descent() + 2;

  const std::vector<std::u32string> lines = WrapText(*face, DecodeUtf8Text(textUtf8), kTextWidth);
  std::vector<TextMask> lineMasks;
  int textWidth = 0;
  for (const std::u32string& line : lines) {
    lineMasks.push_back(RenderTextMask(*face, line));
    textWidth = std::max(textWidth, lineMasks.back().width);
  }
  const TextMask caption = RenderTextMask(*face, DecodeUtf8Text(captionUtf8));
  for (const DialogChoice& choice : choices_) labels_.push_back(RenderTextMask(*face, DecodeUtf8Text(choice.label)));

  // Layout: caption bar; icon and text side by side; the buttons centred below.
  const int textX = kPadding + kIconSize + kPadding;
  const int contentTop = kCaptionHeight + kPadding;
  const int textHeight = static_cast<int>(lines.size()) * lineHeight;
  const int contentHeight = std::max(kIconSize, textHeight);
  const int buttonsWidth = ButtonCount() * kButtonWidth + (ButtonCount() - 1) * kButtonGap;
  // The box grows to the widest of the minimum, the text beside the icon, the button row and the
  // caption.
  const int width = std::max({kMinWidth, textX + textWidth + kPadding + 4, buttonsWidth + 2 * kPadding,
                              caption.width + 2 * kPadding});
  const int buttonsTop = contentTop + contentHeight + kPadding + 4;
  const int height = buttonsTop + kButtonHeight + kPadding;
  int bx = (width - buttonsWidth) / 2;
  for (int i = 0; i < ButtonCount(); ++i, bx += kButtonWidth + kButtonGap)
    buttons_.push_back({bx, buttonsTop, kButtonWidth, kButtonHeight});

  // still_ holds everything except the buttons; PaintButtons copies it and draws the buttons on
  // top at each state change.
  still_.Resize(width, height, kUiFace);
  still_.FillRect(0, 0, width, 1, kOutline);
  still_.FillRect(0, height - 1, width, 1, kOutline);
  still_.FillRect(0, 0, 1, height, kOutline);
  still_.FillRect(width - 1, 0, 1, height, kOutline);
  DrawBevel(still_, 1, 1, width - 2, height - 2, false);
  still_.FillRect(2, 2, width - 4, kCaptionHeight - 2, kCaptionColour);
  DrawTextMask(still_, caption, 8, 1 + (kCaptionHeight - caption.height) / 2, kCaptionText);

  const IconStyle style = StyleOf(icon);
  // Icon and text are each centred vertically in the taller of the two.
  const int iconTop = contentTop + (contentHeight - kIconSize) / 2;
  PaintDisc(still_, kPadding, iconTop, kIconSize, style.disc);
  face->SetPixelSize(kSymbolPixels);
  const TextMask symbol = RenderTextMask(*face, std::u32string(1, style.symbol));
  DrawTextMask(still_, symbol, kPadding + (kIconSize - symbol.width) / 2,
               iconTop + (kIconSize - symbol.height) / 2, style.symbolColour);

  int y = contentTop + (contentHeight - textHeight) / 2;
  for (const TextMask& mask : lineMasks) {
    DrawTextMask(still_, mask, textX, y + 1, kUiText);
    y += lineHeight;
  }
  PaintButtons();
}

int ModalBox::ButtonAt(int x, int y) const {
  for (int i = 0; i < ButtonCount(); ++i)
    if (buttons_[static_cast<size_t>(i)].Contains(x, y)) return i;
  return -1;
}

void ModalBox::PaintButtons() {
  // Starting from the still picture each time erases the previous hover, press and focus drawing.
  pixels_ = still_;
  for (int i = 0; i < ButtonCount(); ++i) {
    const Rect& r = buttons_[static_cast<size_t>(i)];
    // A button looks pressed only while the pointer stays over it, so dragging away lifts the look
    // without cancelling the press.
    const bool down = pressed_ == i && hover_ == i;
    pixels_.FillRect(r.x, r.y, r.w, r.h, hover_ == i ? kUiHover : kUiFace);
    // The focused (default) button carries a dark outline, as the classic boxes do.
    if (focus_ == i) {
      pixels_.FillRect(r.x - 1, r.y - 1, r.w + 2, 1, kUiText);
      pixels_.FillRect(r.x - 1, r.y + r.h, r.w + 2, 1, kUiText);
      pixels_.FillRect(r.x - 1, r.y - 1, 1, r.h + 2, kUiText);
      pixels_.FillRect(r.x + r.w, r.y - 1, 1, r.h + 2, kUiText);
    }
    DrawBevel(pixels_, r.x, r.y, r.w, r.h, down);
    const TextMask& label = labels_[static_cast<size_t>(i)];
    DrawTextMask(pixels_, label, r.x + (r.w - label.width) / 2 + (down ? 1 : 0),
                 r.y + (r.h - label.height) / 2 + (down ? 1 : 0), kUiText);
  }
}

void ModalBox::PointerMove(int x, int y) {
  const int hover = ButtonAt(x, y);
  // Repaints only when the hovered button changes.
  if (hover == hover_) return;
  hover_ = hover;
  PaintButtons();
}

void ModalBox::PointerDown(int x, int y) {
  hover_ = ButtonAt(x, y);
  pressed_ = hover_;
  // Pressing a button also moves the keyboard focus to it; a press outside any button keeps the
  // focus where it was.
  if (pressed_ >= 0) focus_ = pressed_;
  PaintButtons();
}

std::optional<DialogAnswer> ModalBox::PointerUp(int x, int y) {
  const int was = pressed_;
  pressed_ = -1;
  hover_ = ButtonAt(x, y);
  PaintButtons();
  // An answer comes only when the release lands on the button that was pressed; releasing
  // elsewhere clears the press and answers nothing.
  if (was >= 0 && was == hover_) return choices_[static_cast<size_t>(was)].answer;
  return std::nullopt;
}

std::optional<DialogAnswer> ModalBox::Key(BoxKey key) {
  switch (key) {
    case BoxKey::Enter:
    case BoxKey::Space:
      return choices_[static_cast<size_t>(focus_)].answer;
    case BoxKey::Escape:
      // Escape answers as ClosingAnswer does for the box's button set, whichever button has focus.
      return ClosingAnswer(buttonKind_);
    case BoxKey::Left:
      // Adding the count before the modulo keeps the index non-negative: with 3 buttons, focus 0
      // moves to (0 + 3 - 1) % 3 = 2.
      focus_ = (focus_ + ButtonCount() - 1) % ButtonCount();
      break;
    case BoxKey::Right:
    case BoxKey::Tab:
      focus_ = (focus_ + 1) % ButtonCount();
      break;
  }
  PaintButtons();
  return std::nullopt;
}

}  // namespace vorn
