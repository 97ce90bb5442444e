// What the text components need from the engine: the process-wide glyph cache, the read
// marks, the variables that message text shows, the pictures text may hold, and the current
// character wait (@TextDelay). Any of them may be missing (tests, tools): a window then lays
// out and reveals its text but draws no glyphs, records no marks or shows no values.
#pragma once

#include <cstdint>
#include <functional>

#include "text/text_settings.h"

namespace vorn {

class TFontPixelManager;
class TParamCollection;
class TTextMetrics;
class TVornReadList;

struct TextServices {
  TFontPixelManager* glyphs = nullptr;
  TVornReadList* reads = nullptr;
  TParamCollection* variables = nullptr;
  const TTextMetrics* pictures = nullptr;  // null: text pictures measure 0 x 0 and draw nothing
  std::function<int32_t()> textDelay;      // empty: the wait after a reset
};

}  // namespace vorn
