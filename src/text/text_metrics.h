// What layout and drawing need to know about glyphs they do not own: the cell of a character
// in its resolved style, and the size and frames of a picture named in the text. The base
// class measures characters by the cell rule alone (every character a square of its size,
// widened for italic, raised for ruby, grown by border and shadow) and knows no pictures;
// the picture source of the text components overrides what it knows better.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/rect.h"

namespace vorn {

// A character's style with the window's defaults already put in for "use the default".
struct TResolvedStyle {
  int32_t size = 0;
  uint8_t style = 0;  // kStyle* bits
  int32_t borderWidth = 0;
  int32_t shadowOffset = 0;
  bool ruby = false;  // the character carries ruby text
  const std::string* fontName = nullptr;
};

struct TCellSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const TCellSize&) const = default;
};

class TCustomDIBX;

struct TPictureInfo {
  int32_t width = 0;
  int32_t height = 0;
  bool animated = false;  // more than one frame: the page keeps its frame clock running
};

// The frame of a picture shown at a moment: its pixels, its rectangle in them and its 8-bit
// mask (null: the pixels' colour key decides what shows).
struct TPictureFrame {
  const TCustomDIBX* pixels = nullptr;
  const TCustomDIBX* mask = nullptr;
  TRect source;
};

class TTextMetrics {
 public:
  virtual ~TTextMetrics() = default;
  // The cell of one character (code: one byte, or lead * 256 + trail).
  virtual TCellSize CharCell(uint16_t code, const TResolvedStyle& style) const;
  // The first frame of a picture file, or nothing when it does not exist.
  virtual std::optional<TPictureInfo> Picture(const std::string& file) const;
  // The frame a picture shows after `clockMs` of animation; no pixels when it does not exist.
  virtual TPictureFrame PictureFrame(const std::string& file, uint32_t clockMs) const;

  // Cells and pictures are clamped to this many pixels a side, so hostile sizes cannot
  // overflow the row and page arithmetic.
  static constexpr int32_t kMaxExtent = 1 << 20;
};

// The cell rule: size, plus size / 5 in width for italic, plus max(1, size / 2) in height
// with ruby, plus twice the border and once the shadow offset on both axes; clamped to
// 0 .. kMaxExtent.
TCellSize CellOfStyle(const TResolvedStyle& style);

}  // namespace vorn
