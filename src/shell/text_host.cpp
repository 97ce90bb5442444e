// The text services of a running engine; a face name no installed font carries is reported
// once on standard error.
#include "shell/text_host.h"

#include <cstdio>

namespace vorn {

TextComponentsHost::TextComponentsHost(FontSource* fonts, TParamCollection* variables)
    : glyphs_(fonts, [](const std::string& warning) { std::fprintf(stderr, "vornplayer: %s\n", warning.c_str()); }),
      variables_(variables) {}

TextServices TextComponentsHost::Text() {
  TextServices s;
  s.glyphs = &glyphs_;
  s.reads = &reads_;
  s.variables = variables_;
  return s;
}

}  // namespace vorn
