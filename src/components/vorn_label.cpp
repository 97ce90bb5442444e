// The caption: lines, measuring by glyph advances, rasterising, painting and its record.
#include "components/vorn_label.h"

#include <algorithm>

#include "components/component_host.h"
#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "resources/numeric.h"
#include "resources/text_lines.h"
#include "text/font_pixels.h"
#include "text/glyph_draw.h"

namespace vorn {

const char kLabelDefaultFont[] = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

namespace {

// A caption's surfaces stay within this many pixels a side.
constexpr int32_t kMaxLabelExtent = 8192;

}  // namespace

// Each change of text measures and rasterises the whole caption again, because the size and both
// surfaces come from the lines.
void TVornLabel::SetText(const std::string& text) {
  lines_ = SplitTextLines(text);
  Relayout();
}

void TVornLabel::Relayout() {
  // Without a list there is no glyph cache: every line keeps width 0 and no glyphs, so the caption
  // still gets a height from its line count but paints no text.
  TFontPixelManager* glyphs = List() ? List()->Host().Text().glyphs : nullptr;
  // The row height is the size of fontHeight_, clamped to 0..8192 (-16 gives 16), while GetGlyph
  // below still receives the signed value.
  const auto height = static_cast<int32_t>(std::clamp<int64_t>(fontHeight_ < 0 ? -int64_t{fontHeight_} : fontHeight_, 0, kMaxLabelExtent));
  std::vector<std::vector<std::shared_ptr<const TFontPixel>>> lineGlyphs(lines_.size());
  std::vector<int64_t> widths(lines_.size(), 0);
  if (glyphs) {
    // The level is set on the shared cache before each run of lookups, so the glyphs fetched here
    // follow this caption's antialias setting.
    glyphs->SetAntialiasLevel(antialias_ ? 3 : 0);
    for (size_t l = 0; l < lines_.size(); ++l)
      for (uint16_t code : CharCodes(lines_[l])) {
        lineGlyphs[l].push_back(glyphs->GetGlyph(code, fontName_, fontStyle_, fontHeight_));
        widths[l] += lineGlyphs[l].back()->Advance();
      }
  }
  // The widest line sets the text width; with no lines it is 0.
  const int64_t widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  textWidth_ = static_cast<int32_t>(std::clamp<int64_t>(widest, 0, kMaxLabelExtent));
  // lineSpace_ may be negative and pull rows together: height 12 with spacing 4 gives a step of
  // 16, so three lines are 48 pixels tall.
  const int64_t rowStep = int64_t{height} + lineSpace_;
  textHeight_ = static_cast<int32_t>(std::clamp<int64_t>(rowStep * static_cast<int64_t>(lines_.size()), 0, kMaxLabelExtent));
  Repaint([&] {
    // The bounds are the text size scaled by zoom/256 and saturated: a text width of 100 at zoomX
    // 512 gives a width of 200.
    SetBounds(Left(), Top(), Sat32(int64_t{textWidth_} * zoomX_ / 256), Sat32(int64_t{textHeight_} * zoomY_ / 256));
  });

  // The ink boxes are rebuilt from empty on each layout and grow by union, glyph by glyph.
  lineInk_.assign(lines_.size(), TRect{});
  const TCustomDIBX* target = TargetSurface();
  // The colour surface takes the target's bit depth, or 32 bits while there is no target.
  const int bits = target ? target->BitCount() : 32;
  // Both surfaces are kept at least 1x1, even for empty text.
  colour_.SetSize(std::max(1, textWidth_), std::max(1, textHeight_), bits);
  coverage_.SetSize(std::max(1, textWidth_), std::max(1, textHeight_), 8);
  colour_.Fill(0);
  coverage_.Fill(0);
  TGlyphInk ink;
  ink.textColor = fontColor_;
  for (size_t l = 0; l < lines_.size(); ++l) {
    // Alignment offsets each line within the widest: with a text width of 100 and a line of 60,
    // centre starts it at 20 and right at 40.
    int64_t x = hAlign_ == 1 ? (textWidth_ - widths[l]) / 2 : hAlign_ == 2 ? textWidth_ - widths[l] : 0;
    const int64_t y = rowStep * static_cast<int64_t>(l);
    for (const auto& g : lineGlyphs[l]) {
      const TRect cell{Sat32(x), Sat32(y), Sat32(x + g->Advance()), Sat32(y + height)};
      // DrawGlyph returns the inked part of the cell; the union per line is what the unscaled
      // paint path fills.
      lineInk_[l] = Union(lineInk_[l], DrawGlyph(*g, colour_, coverage_, cell, ink));
      x += g->Advance();
    }
  }
  // The surfaces were rewritten after Repaint ran, so the new picture is invalidated once more.
  Invalidate();
}

void TVornLabel::Paint(TCustomDIBX& dst) {
  // Hidden, empty, fully transparent or zero-sized text draws nothing, but the children are still
  // painted below.
  if (Visible() && !lines_.empty() && alpha_ != 0 && textWidth_ > 0 && textHeight_ > 0) {
    const TRect bounds = GetBoundsRect();
    const TRect source{0, 0, textWidth_, textHeight_};
    if (angle_ != 0) {
      // Rotation comes before every other path: the mask turns about the centre of the bounds,
      // with half the text size as pivot and the zooms applied.
      dst.DrawMaskRotate(Sat32((int64_t{bounds.left} + bounds.right) / 2), Sat32((int64_t{bounds.top} + bounds.bottom) / 2),
                         alpha_, coverage_, flipV_, flipH_, angle_, textHeight_ / 2, textWidth_ / 2, source, colour_,
                         zoomY_, zoomX_);
    } else if (bounds.Width() == textWidth_ && bounds.Height() == textHeight_ && !flipH_ && !flipV_) {
      // At the natural size and unflipped, each line's ink box is filled in the font colour (low
      // 24 bits) through the coverage mask; alpha is capped at 255 here.
      const auto pixel = static_cast<uint32_t>(dst.ColorToPixel(fontColor_ & 0xFFFFFF));
      for (const TRect& ink : lineInk_)
        if (!ink.Empty())
          dst.FillMask(SatAdd(bounds.left, ink.left), SatAdd(bounds.top, ink.top), std::min(alpha_, 255), pixel, false,
                       false, ink, coverage_);
    } else if (alpha_ > 255) {
      // Alpha above 255 selects additive drawing at alpha-256: alpha 300 adds at strength 44.
      dst.StretchDrawMaskAdd(bounds, colour_, alpha_ - 256, coverage_, flipV_, flipH_, source);
    } else {
      dst.StretchDrawMask(bounds, colour_, alpha_, coverage_, flipV_, flipH_, source);
    }
  }
  // Children are painted after the caption, so they show over it.
  TVornControl::Paint(dst);
}

void TVornLabel::GetProperty(int id, PropValue& out) const {
  switch (id) {
    case PR_FONTNAME: out.s = fontName_; return;
    case PR_FONTHEIGHT: out.i = fontHeight_; return;
    case PR_LINESPACE: out.i = lineSpace_; return;
    case PR_FONTSTYLE: out.i = fontStyle_; return;
    case PR_ALPHA: out.i = alpha_; return;
    case PR_FONTCOLOR: out.i = fontColor_; return;
    case PR_HALIGN: out.i = hAlign_; return;
    case PR_ANTIALIAS: out.b = antialias_; return;
    case PR_FLIPH: out.b = flipH_; return;
    case PR_FLIPV: out.b = flipV_; return;
    case PR_ANGLE: out.i = angle_; return;
    case PR_ZOOMX: out.i = zoomX_; return;
    case PR_ZOOMY: out.i = zoomY_; return;
    case PR_TEXT: {
      // The lines are joined with CRLF and no break follows the last one.
      for (size_t i = 0; i < lines_.size(); ++i) out.s += (i ? "\r\n" : "") + lines_[i];
      return;
    }
    case PR_ONIDLE: out.s = onIdle_; return;
    case PR_SOURCE: out.s = source_; return;
    case PR_REPEAT: out.b = repeat_; return;
    case PR_AUTOSCRAP: out.b = autoScrap_; return;
    case PR_ONPLAYEND: out.s = onPlayEnd_; return;
    case PR_PAUSED: out.b = paused_; return;
    default: TVornControl::GetProperty(id, out); return;
  }
}

void TVornLabel::SetProperty(int id, const PropValue& v) {
  switch (id) {
    case PR_FONTNAME: fontName_ = v.s; break;
    case PR_FONTHEIGHT: fontHeight_ = v.i; break;
    // Only the low four style bits are kept.
    case PR_FONTSTYLE: fontStyle_ = static_cast<uint8_t>(v.i & 0x0F); break;
    case PR_ANTIALIAS: antialias_ = v.b; break;
    case PR_LINESPACE: lineSpace_ = v.i; break;
    case PR_HALIGN: hAlign_ = static_cast<uint8_t>(std::clamp(v.i, 0, 2)); break;
    case PR_FONTCOLOR: fontColor_ = v.i; break;
    // SetText relayouts by itself, so this case returns before the shared Relayout.
    case PR_TEXT: SetText(v.s); return;
    case PR_ZOOMX: zoomX_ = v.i; break;
    case PR_ZOOMY: zoomY_ = v.i; break;
    // Alpha, flips and angle change only how the surfaces are painted, so the old and new areas
    // are repainted without a relayout.
    case PR_ALPHA: Repaint([&] { alpha_ = v.i; }); return;
    case PR_FLIPH: Repaint([&] { flipH_ = v.b; }); return;
    case PR_FLIPV: Repaint([&] { flipV_ = v.b; }); return;
    case PR_ANGLE: Repaint([&] { angle_ = v.i; }); return;
    case PR_ONIDLE: onIdle_ = v.s; return;
    case PR_SOURCE:
      source_ = v.s;
      LoadMotion(v.s);
      return;
    case PR_REPEAT: repeat_ = v.b; return;
    case PR_AUTOSCRAP: autoScrap_ = v.b; return;
    case PR_ONPLAYEND: onPlayEnd_ = v.s; return;
    case PR_PAUSED: paused_ = v.b; return;
    default: TVornControl::SetProperty(id, v); return;
  }
  // Font, style, spacing, alignment, colour and zoom change the measured and drawn text.
  Relayout();
}

void TVornLabel::Transfer(SaveRecord& io) {
  // The base fields come first and the caption's follow in this fixed order, which is the record's
  // layout.
  TVornControl::Transfer(io);
  io.Str(fontName_, "font name");
  io.Int(fontHeight_, "font height");
  io.Int(lineSpace_, "line spacing");
  io.Byte(fontStyle_, "font style");
  io.Int(alpha_, "alpha");
  io.Int(fontColor_, "font colour");
  io.Byte(hAlign_, "horizontal alignment");
  io.Flag(antialias_, "antialias");
  io.Flag(flipH_, "flip h");
  io.Flag(flipV_, "flip v");
  io.Int(angle_, "angle");
  io.Int(zoomX_, "zoom x");
  // The text is stored in its PR_TEXT form, the lines joined with CRLF.
  std::string text = PropStr(PR_TEXT);
  io.Str(text, "text");
  if (io.Version() > 103) {
    io.Str(onIdle_, "idle handler");
    std::string source = source_;
    io.Str(source, "source");
    // On loading, a film motion is loaded only for a non-empty source.
    if (io.Loading()) {
      source_ = source;
      if (!source.empty()) LoadMotion(source);
    }
    io.Flag(repeat_, "repeat");
    io.Flag(autoScrap_, "auto scrap");
    io.Str(onPlayEnd_, "play-end handler");
    io.Flag(paused_, "paused");
    // Records of version 103 or lower carry no vertical zoom, so zoomY_ keeps its current value.
    io.Int(zoomY_, "zoom y");
  }
  if (io.Loading()) {
    // Loaded bytes are held to the same ranges SetProperty enforces.
    fontStyle_ &= 0x0F;
    hAlign_ = std::min<uint8_t>(hAlign_, 2);
    // SetText comes last, so the relayout uses every loaded font, zoom and alignment field.
    SetText(text);
  }
}

}  // namespace vorn
