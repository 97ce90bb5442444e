// TVornCGLabel: a picture caption. Its text is drawn with character cells cut from a
// picture: the n-th character of the map text is the n-th GlyphWidth x GlyphHeight cell of the
// picture, row by row; characters missing from the map take their cell's width and draw
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/text_services.h"
#include "components/vorn_control.h"

namespace vorn {

class TVornCGLabel : public TVornControl {
 public:
  int ComponentType() const override { return LT_CGLABEL; }

  void SetSource(const std::string& file);
  // The cell index of every character of every line (-1: not in the map).
  const std::vector<std::vector<int32_t>>& Cells() const { return cells_; }
  // Cells the picture holds (0 without a picture or when a cell is larger than it).
  int32_t CellCount() const;

  void Paint(TCustomDIBX& dst) override;
  void GetProperty(int id, PropValue& out) const override;
  void SetProperty(int id, const PropValue& v) override;
  void Transfer(SaveRecord& io) override;

 private:
  // Maps the characters to cells and sizes the control.
  void Remap();

  std::string source_, text_, mapText_;
  int32_t glyphWidth_ = 1, glyphHeight_ = 1;
  int32_t lineSpace_ = 0;
  bool paused_ = false;
  uint8_t hAlign_ = 0;
  int32_t alpha_ = 255;
  std::string onIdle_;
  std::vector<std::vector<int32_t>> cells_;
  std::shared_ptr<const TextPicture> picture_;
};

}  // namespace vorn
