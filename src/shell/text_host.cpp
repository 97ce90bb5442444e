// The text services of a running engine; a face name no installed font carries is reported
// once on standard error.
#include "shell/text_host.h"

#include <cstdio>

#include "graphics/picture_io.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "resources/vr_file_manager.h"

namespace vorn {

TextComponentsHost::TextComponentsHost(FontSource* fonts, TParamCollection* variables, TVrFileManager* files)
    : glyphs_(fonts, [](const std::string& warning) { std::fprintf(stderr, "vornplayer: %s\n", warning.c_str()); }),
      variables_(variables),
      files_(files) {}

TextServices TextComponentsHost::Text() {
  TextServices s;
  s.glyphs = &glyphs_;
  s.reads = &reads_;
  s.variables = variables_;
  if (files_) {
    // Read afresh each time until the picture cache serves text components too; a picture
    // that cannot be read shows nothing.
    s.picture = [files = files_](const std::string& file) -> std::shared_ptr<const TextPicture> {
      try {
        MemoryStream bytes(files->LoadBytes(file));
        auto picture = std::make_shared<TextPicture>();
        picture->colorKey = LoadPicture(picture->pixels.Surface(), bytes, file);
        if (picture->colorKey >= 0) picture->pixels.SetColorKey(picture->colorKey);
        return picture;
      } catch (const EVornError&) {
        return nullptr;
      }
    };
  }
  return s;
}

}  // namespace vorn
