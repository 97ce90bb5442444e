// TVornLabel: a caption. Plain lines of text in one font, style and colour, measured by the
// glyph cache's advances, rasterised once into a colour and a coverage surface and painted
// from them: line by line at its size, stretched when zoomed, rotated when it has an angle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/vorn_control.h"
#include "graphics/dibx.h"

namespace vorn {

// "ＭＳ Ｐゴシック" (CP932): the caption's face until one is set.
extern const char kLabelDefaultFont[];

class TVornLabel : public TVornControl {
 public:
  int ComponentType() const override { return LT_LABEL; }

  // The text as lines; a final empty line is dropped.
  void SetText(const std::string& text);
  const std::vector<std::string>& Lines() const { return lines_; }
  int32_t TextWidth() const { return textWidth_; }
  int32_t TextHeight() const { return textHeight_; }

  int32_t ZoomX() const override { return zoomX_; }
  int32_t ZoomY() const override { return zoomY_; }
  bool FlipH() const override { return flipH_; }
  bool FlipV() const override { return flipV_; }

  void Paint(TCustomDIBX& dst) override;
  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  void Transfer(SaveRecord& io) override;

 private:
  // Measures the lines, sizes the control and rasterises the text.
  void Relayout();

  std::string fontName_ = kLabelDefaultFont;
  int32_t fontHeight_ = 12;
  int32_t lineSpace_ = 0;
  uint8_t fontStyle_ = 0;  // bold, italic, underline, strike-out
  int32_t alpha_ = 255;
  int32_t fontColor_ = 0;
  uint8_t hAlign_ = 0;  // 0 left, 1 centre, 2 right
  bool antialias_ = true;
  bool flipH_ = false, flipV_ = false;
  int32_t angle_ = 0;
  int32_t zoomX_ = 256, zoomY_ = 256;
  std::vector<std::string> lines_;
  std::string onIdle_, source_, onPlayEnd_;
  bool repeat_ = false, autoScrap_ = false, paused_ = false;

  TDIBX colour_, coverage_;
  std::vector<TRect> lineInk_;  // the inked part of each line, in the surfaces
  int32_t textWidth_ = 0, textHeight_ = 0;
};

}  // namespace vorn
