// The process-wide glyph cache: TFontPixel is one rasterised character (an 8-bit coverage
// bitmap of its black box and where that box sits in the character's cell), and
// TFontPixelManager makes them through the platform's font source and keeps the 256 most
// recently used. Face names are the game's (CP932); the Japanese system faces map to the IPA
// faces, and a name no installed font carries is drawn in the Gothic, with one warning.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn {

class FontFace;
class FontSource;

// "ＭＳ ゴシック" (CP932): the face a name without any installed font stands in for.
extern const char kGothicFaceName[];

struct TFontPixel {
  uint16_t code = 0;        // one byte, or Shift-JIS lead * 256 + trail
  std::string fontName;     // as requested (CP932)
  int32_t height = 0;       // character height in pixels, as requested
  uint8_t style = 0;        // kStyle* bits
  int level = 3;            // antialias level it was made at

  int32_t width = 0;        // the coverage bitmap (the glyph's black box); 0 for a blank
  int32_t rows = 0;
  std::vector<uint8_t> coverage;  // width * rows, top row first; 0 empty .. 255 full

  int32_t leftOffset = 0;   // max(0, x of the black box from the pen position)
  int32_t topOffset = 0;    // max(0, ascent - top of the black box above the baseline)
  int32_t extraAdvance = 0; // the rest of the cell increment; a blank's text width
  int32_t underlineThickness = 0;   // with underline only
  int32_t strikeOutPosition = 0;    // from the cell top, with strike-out only
  int32_t strikeOutThickness = 0;
  // The character's ABC widths (lead-in, black box, lead-out), used to centre narrow glyphs.
  int32_t abcA = 0, abcB = 0, abcC = 0;

  bool HasBitmap() const { return width > 0 && rows > 0; }
  int32_t Advance() const { return width + leftOffset + extraAdvance; }
  uint8_t At(int32_t x, int32_t y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

// The coverage tables of the antialias levels 1..3 (5, 17 and 65 grey values); level 0 is
// one bit per pixel, 0 or 255.
const std::vector<uint8_t>& CoverageTable(int level);
// A grey value 0..255 of the rasteriser as the level's coverage: reduced to the level's
// number of greys and looked up in its table, the index held within the table.
uint8_t LevelCoverage(int level, uint8_t grey);

class TFontPixelManager {
 public:
  static constexpr size_t kCapacity = 256;
  // Glyphs are rasterised at most this many pixels high: a hostile size must not make the
  // cache hold gigabytes (a glyph of this height is about 256 KiB).
  static constexpr int32_t kMaxRasterHeight = 512;

  // `fonts` may be null (no glyph then has ink); `warn` receives one line per face name that
  // no installed font carries (UTF-8).
  explicit TFontPixelManager(FontSource* fonts, std::function<void(const std::string&)> warn = {});
  ~TFontPixelManager();
  TFontPixelManager(const TFontPixelManager&) = delete;
  TFontPixelManager& operator=(const TFontPixelManager&) = delete;

  // The glyph of (code, face, current level, style, height), rasterised on a miss. The glyph
  // stays valid as long as the caller holds it, even after the cache has let it go.
  std::shared_ptr<const TFontPixel> GetGlyph(uint16_t code, const std::string& fontName, uint8_t style,
                                             int32_t height);

  // The level glyphs are made at: 0 off, 1..3 antialiased (values outside are held to it).
  int AntialiasLevel() const { return level_; }
  void SetAntialiasLevel(int level);

  size_t Count() const { return mru_.size(); }
  // Cache misses so far.
  uint64_t Rasterised() const { return rasterised_; }
  // Empties the cache (the faces stay open).
  void Clear();

 private:
  struct Entry {
    std::shared_ptr<TFontPixel> glyph;
  };
  using Mru = std::list<Entry>;
  struct OpenFace;

  std::shared_ptr<TFontPixel> Rasterise(uint16_t code, const std::string& fontName, uint8_t style, int32_t height);
  // The face for a name and style at a size, opened once; null without fonts.
  FontFace* Face(const std::string& familyUtf8, bool bold, bool italic, int32_t pixels);
  // The installed family that draws a game's face name (CP932).
  const std::string& Family(const std::string& fontName);

  FontSource* fonts_;
  std::function<void(const std::string&)> warn_;
  int level_ = 3;
  Mru mru_;  // front = most recently used
  std::vector<Mru::iterator> buckets_[256];
  std::map<std::string, std::string> families_;  // game name -> installed family
  std::map<std::string, std::unique_ptr<OpenFace>> faces_;
  std::set<std::string> warned_;
  uint64_t rasterised_ = 0;
};

}  // namespace vorn
