// What the text components need from the engine: the process-wide glyph cache, the read
// marks, the variables that message text shows, the pictures text may hold, and the current
// character wait (@TextDelay). Any of them may be missing (tests, tools): a window then lays
// out and reveals its text but draws no glyphs, records no marks or shows no values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/dibx.h"

#include "text/text_settings.h"

namespace vorn {

class TFontPixelManager;
class TParamCollection;
class TTextMetrics;
class TVornReadList;

// A picture text components draw from: its pixels, an 8-bit mask when it has one, and the
// colour key that stands for "see through" otherwise (-1: none).
struct TextPicture {
  TDIBX pixels;
  std::unique_ptr<TDIBX> mask;
  int64_t colorKey = -1;
};

struct TextServices {
  TFontPixelManager* glyphs = nullptr;
  TVornReadList* reads = nullptr;
  TParamCollection* variables = nullptr;
  const TTextMetrics* pictures = nullptr;  // null: pictures in text come from `picture` below
  std::function<int32_t()> textDelay;      // empty: the wait after a reset
  // The picture of a file (the game's virtual files), or null when it cannot be read. This
  // reads the file each time; the picture cache takes its place when it exists.
  std::function<std::shared_ptr<const TextPicture>(const std::string& file)> picture;
};

}  // namespace vorn
