// The cell rule of characters, computed wide so that no style value can overflow it.
#include "text/text_metrics.h"

#include <algorithm>

#include "text/glyph.h"

namespace vorn {

namespace {
int32_t ClampExtent(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, TTextMetrics::kMaxExtent)); }
}  // namespace

TCellSize CellOfStyle(const TResolvedStyle& s) {
  const int64_t size = s.size;
  int64_t w = size, h = size;
  if (s.style & kStyleItalic) w += size / 5;
  if (s.ruby) h += std::max<int64_t>(1, size / 2);
  const int64_t frame = 2 * int64_t{s.borderWidth} + s.shadowOffset;
  return {ClampExtent(w + frame), ClampExtent(h + frame)};
}

TCellSize TTextMetrics::CharCell(uint16_t, const TResolvedStyle& style) const { return CellOfStyle(style); }

std::optional<TPictureInfo> TTextMetrics::Picture(const std::string&) const { return std::nullopt; }

TPictureFrame TTextMetrics::PictureFrame(const std::string&, uint32_t) const { return {}; }

}  // namespace vorn
