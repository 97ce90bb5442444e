// Toolbar layout and drawing: flat buttons in the classic raised style, labels rendered once
// with the window's 12-pixel proportional gothic face.
#include "platform/toolbar.h"

#include "platform/display.h"
#include "platform/ui_paint.h"
#include "resources/cp932.h"

namespace vorn {

namespace {

constexpr int kButtonTop = 2;

// The labels are the program's own CP932 texts, converted once at this edge.
const char* const kLabelsCp932[2] = {"\x8f\x49\x97\xb9", "\x89\xe6\x96\xca\x90\xd8\x91\xd6"};
// "ＭＳ Ｐゴシック", the window font.
const char* const kFontFamily =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
constexpr int kFontPixels = 12;

}  // namespace

// A label pre-rendered as a coverage mask.
struct Toolbar::Label {
  TextMask mask;
};

Toolbar::Toolbar(FontSource* fonts) {
  std::unique_ptr<FontFace> face = fonts ? fonts->Open(kFontFamily) : nullptr;
  if (!face) return;
  face->SetPixelSize(kFontPixels);
  for (int i = 0; i < 2; ++i)
    labels_[i] = std::make_unique<Label>(Label{RenderTextMask(*face, DecodeUtf8Text(Cp932ToUtf8(kLabelsCp932[i])))});
}

Toolbar::~Toolbar() = default;

ToolbarButton Toolbar::HitTest(int x, int y) {
  if (y < kButtonTop || y >= kButtonTop + kToolbarButtonHeight || x < 0) return ToolbarButton::None;
  const int index = x / kToolbarButtonWidth;
  return index < 2 ? static_cast<ToolbarButton>(index) : ToolbarButton::None;
}

void Toolbar::Render(FrameBuffer& target, int width, ToolbarButton hover, ToolbarButton pressed) {
  if (target.Width() != width || target.Height() != kDockHeight) target.Resize(width, kDockHeight);
  target.Fill(kUiFace);
  // The dock's bottom bound line.
  target.FillRect(0, kDockHeight - 2, width, 1, kUiShadow);
  target.FillRect(0, kDockHeight - 1, width, 1, kUiHighlight);
  for (int i = 0; i < 2; ++i) {
    const int left = i * kToolbarButtonWidth, top = kButtonTop;
    const int w = kToolbarButtonWidth, h = kToolbarButtonHeight;
    const bool down = static_cast<int>(pressed) == i && static_cast<int>(hover) == i;
    const bool hot = static_cast<int>(hover) == i;
    target.FillRect(left, top, w, h, hot ? kUiHover : kUiFace);
    if (hot || down) DrawBevel(target, left, top, w, h, down);
    const Label* label = labels_[i].get();
    if (!label) continue;
    const int ox = left + (w - label->mask.width) / 2 + (down ? 1 : 0);
    const int oy = top + (h - label->mask.height) / 2 + (down ? 1 : 0);
    DrawTextMask(target, label->mask, ox, oy, kUiText);
  }
}

}  // namespace vorn
