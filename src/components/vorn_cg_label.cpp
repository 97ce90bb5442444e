// The picture caption: mapping characters to cells, sizing, painting and its record.
#include "components/vorn_cg_label.h"

#include <algorithm>

#include "components/component_host.h"
#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "resources/numeric.h"
#include "resources/sjis_case.h"
#include "resources/text_lines.h"

namespace vorn {

namespace {

// The characters of a text, double-byte aware.
std::vector<std::string> Characters(const std::string& text) {
  // Splits the text into characters: a lead byte followed by one more byte makes a two-byte
  // character and any other byte stands alone, so Remap compares whole characters against the map.
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // A lead byte in the last position has no trail byte and is kept on its own, so substr never
    // reads past the end.
    const size_t n = IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

int32_t TVornCGLabel::CellCount() const {
  if (!picture_ || glyphWidth_ <= 0 || glyphHeight_ <= 0) return 0;
  // Only whole cells count: a 100 x 40 picture with 16 x 16 cells gives 6 columns times 2 rows, 12
  // cells; the product is taken in 64 bits and capped at INT32_MAX.
  const int64_t columns = picture_->pixels.Width() / glyphWidth_;
  return static_cast<int32_t>(std::min<int64_t>(columns * (picture_->pixels.Height() / glyphHeight_), INT32_MAX));
}

void TVornCGLabel::SetSource(const std::string& file) {
  Repaint([&] {
    source_ = file;
    // The old picture is dropped first, so an empty name, a control outside any list, a host with
    // no picture loader or a failed load all leave the caption without a picture.
    picture_.reset();
    if (TVornBaseList* list = List(); list && !file.empty())
      if (const auto& load = list->Host().Text().picture) picture_ = load(file);
  });
}

void TVornCGLabel::Remap() {
  const std::vector<std::string> map = Characters(mapText_);
  cells_.clear();
  size_t longest = 0;
  for (const std::string& line : SplitTextLines(text_)) {
    std::vector<int32_t>& row = cells_.emplace_back();
    for (const std::string& ch : Characters(line)) {
      // std::find takes the first match, so a character repeated in the map text always uses its
      // first cell; characters missing from the map get -1.
      const auto at = std::find(map.begin(), map.end(), ch);
      row.push_back(at == map.end() ? -1 : static_cast<int32_t>(at - map.begin()));
    }
    longest = std::max(longest, row.size());
  }
  const int64_t lines = static_cast<int64_t>(cells_.size());
  const int64_t width = static_cast<int64_t>(longest) * glyphWidth_;
  // Two lines, the longest of 5 characters, 8 x 12 cells and line spacing 2 give 40 x 26; spacing
  // goes only between lines, and no lines give height 0.
  const int64_t height = lines * glyphHeight_ + (lines > 0 ? int64_t{lineSpace_} * (lines - 1) : 0);
  // The position is kept; only width and height follow the text, saturated to 32 bits.
  Repaint([&] { SetBounds(Left(), Top(), Sat32(width), Sat32(height)); });
}

void TVornCGLabel::Paint(TCustomDIBX& dst) {
  const int32_t cells = CellCount();
  // Nothing of its own is drawn when hidden, fully transparent, without a picture or cells, or of
  // no size; the base Paint below still runs for children and the highlight frame.
  if (Visible() && alpha_ > 0 && picture_ && cells > 0 && Width() > 0 && Height() > 0) {
    const TCustomDIBX& pic = picture_->pixels;
    // cells > 0 means at least one column, so the % and / by columns below never divide by zero.
    const int32_t columns = pic.Width() / glyphWidth_;
    const int64_t left = AbsLeft();
    int64_t y = AbsTop();
    for (const std::vector<int32_t>& row : cells_) {
      const int64_t lineWidth = static_cast<int64_t>(row.size()) * glyphWidth_;
      // hAlign_ 1 centres and 2 right-aligns each line in the control's width: width 100 and a
      // 40-pixel line start 30 or 60 pixels in; any other value starts at the left edge.
      int64_t x = hAlign_ == 1 ? left + (Width() - lineWidth) / 2 : hAlign_ == 2 ? left + Width() - lineWidth : left;
      for (const int32_t index : row) {
        // Indexes out of range, including -1 for unmapped characters, draw nothing but still
        // advance x below.
        if (index >= 0 && index < cells) {
          // Cells are numbered row by row: with 6 columns and 16 x 16 cells, index 7 is cut from
          // (16, 16).
          const int32_t cx = (index % columns) * glyphWidth_, cy = (index / columns) * glyphHeight_;
          const TRect src{cx, cy, cx + glyphWidth_, cy + glyphHeight_};
          const int32_t px = Sat32(x), py = Sat32(y);
          if (picture_->mask) {
            const TDIBX& mask = *picture_->mask;
            // alpha_ below 255 blends, exactly 255 draws opaque, and above 255 adds with strength
            // alpha_ - 256 capped at 255: 300 adds 44, 600 adds 255. The masked draws are used
            // when the picture has a mask.
            if (alpha_ < 255) dst.DrawMaskTranslucent(px, py, alpha_, mask, false, false, src, pic);
            else if (alpha_ == 255) dst.DrawMask(px, py, mask, false, false, src, pic);
            else dst.DrawMaskAdd(px, py, std::min(alpha_, 511) - 256, mask, false, false, src, pic);
          } else {
            if (alpha_ < 255) dst.DrawTranslucent(px, py, alpha_, false, false, true, src, pic);
            else if (alpha_ == 255) dst.Draw(px, py, false, false, true, src, pic);
            else dst.DrawAdd(px, py, std::min(alpha_, 511) - 256, false, false, true, src, pic);
          }
        }
        x += glyphWidth_;
      }
      // The same step as Remap's height: cell height plus line spacing.
      y += int64_t{glyphHeight_} + lineSpace_;
    }
  }
  TVornControl::Paint(dst);
}

void TVornCGLabel::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_SOURCE: out.s = source_; return;
    case PR_TEXT: out.s = text_; return;
    case PR_MAPTEXT: out.s = mapText_; return;
    case PR_GLYPHWIDTH: out.i = glyphWidth_; return;
    case PR_GLYPHHEIGHT: out.i = glyphHeight_; return;
    case PR_LINESPACE: out.i = lineSpace_; return;
    case PR_PAUSED: out.b = paused_; return;
    case PR_HALIGN: out.i = hAlign_; return;
    case PR_ALPHA: out.i = alpha_; return;
    case PR_ONIDLE: out.s = onIdle_; return;
    // The picture's own pixel size, or 0 without a picture.
    case PR_ORIGWIDTH: out.i = picture_ ? picture_->pixels.Width() : 0; return;
    case PR_ORIGHEIGHT: out.i = picture_ ? picture_->pixels.Height() : 0; return;
    default: TVornControl::GetProperty(id, out); return;
  }
}

void TVornCGLabel::SetProperty(int id, const PropValue& v) {
  switch (id) {
    case PR_SOURCE: SetSource(v.s); return;
    // These cases break to Remap, which rebuilds the cells and resizes the control; the others
    // return without resizing.
    case PR_TEXT: text_ = v.s; break;
    case PR_MAPTEXT: mapText_ = v.s; break;
    // Cells of no width or height would divide the picture by zero: the smallest is 1.
    case PR_GLYPHWIDTH: glyphWidth_ = std::max(1, v.i); break;
    case PR_GLYPHHEIGHT: glyphHeight_ = std::max(1, v.i); break;
    case PR_LINESPACE: lineSpace_ = v.i; break;
    case PR_PAUSED: paused_ = v.b; return;
    case PR_HALIGN: Repaint([&] { hAlign_ = static_cast<uint8_t>(std::clamp(v.i, 0, 2)); }); return;
    // alpha_ is stored unclamped; Paint caps the additive strength.
    case PR_ALPHA: Repaint([&] { alpha_ = v.i; }); return;
    case PR_ONIDLE: onIdle_ = v.s; return;
    default: TVornControl::SetProperty(id, v); return;
  }
  Remap();
}

void TVornCGLabel::Transfer(SaveRecord& io) {
  TVornControl::Transfer(io);
  std::string source = source_;
  // Read into a copy so that, on loading, the name reaches source_ only through SetSource, which
  // also loads the picture.
  io.Str(source, "source");
  io.Str(text_, "text");
  io.Str(mapText_, "map text");
  io.Int(glyphWidth_, "glyph width");
  io.Int(glyphHeight_, "glyph height");
  io.Int(lineSpace_, "line spacing");
  io.Flag(paused_, "paused");
  io.Byte(hAlign_, "horizontal alignment");
  io.Int(alpha_, "alpha");
  // Records up to version 124 have no idle handler and leave onIdle_ as it was.
  if (io.Version() > 124) io.Str(onIdle_, "idle handler");
  if (io.Loading()) {
    // Loaded values get the same limits as SetProperty applies.
    glyphWidth_ = std::max(1, glyphWidth_);
    glyphHeight_ = std::max(1, glyphHeight_);
    hAlign_ = std::min<uint8_t>(hAlign_, 2);
    SetSource(source);
    // Remap runs last and replaces the width and height read by the base Transfer with the size
    // the text needs.
    Remap();
  }
}

}  // namespace vorn
