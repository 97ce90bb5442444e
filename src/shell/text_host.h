// The engine's side of the text components: the process-wide glyph cache (on the platform's
// font source) and the read marks, handed to message windows and captions through the
// component host. Created before the screen-base list, freed after it.
#pragma once

#include <memory>

#include "components/component_host.h"
#include "components/vorn_read_list.h"
#include "text/font_pixels.h"

namespace vorn {

class FontSource;
class TParamCollection;
class TVrFileManager;

class TextComponentsHost final : public ComponentHost {
 public:
  // `fonts`, `variables` and `files` may be null; they must outlive this host.
  TextComponentsHost(FontSource* fonts, TParamCollection* variables, TVrFileManager* files);
  TextServices Text() override;

  TFontPixelManager& Glyphs() { return glyphs_; }
  TVornReadList& Reads() { return reads_; }

 private:
  TFontPixelManager glyphs_;
  TVornReadList reads_;
  TParamCollection* variables_;
  TVrFileManager* files_;
};

}  // namespace vorn
