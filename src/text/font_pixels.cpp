// The glyph cache: lookup by bucket and most-recently-used order, and rasterising a character
// through the font source at the antialias level's grey count.
#include "text/font_pixels.h"

#include <algorithm>

#include "platform/font_source.h"
#include "resources/cp932.h"
#include "text/glyph.h"

namespace vorn {

const char kGothicFaceName[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";

namespace {

// Names a game may cache glyphs under; past this many the name map starts again, so hostile
// texts with endless face names cannot grow it.
constexpr size_t kMaxFamilies = 64;

// The level tables run from 0 to 255, with 5, 17 and 65 entries; level 0 has only the two
// extremes.
const std::vector<uint8_t> kLevel1 = {0, 79, 127, 207, 255};
const std::vector<uint8_t> kLevel2 = {0, 43, 55, 67, 79, 91, 103, 115, 159, 171, 183, 195, 207, 219, 231, 243, 255};
const std::vector<uint8_t> kLevel3 = {
    0,   18,  21,  24,  27,  30,  33,  36,  55,  58,  61,  64,  67,  70,  73,  76,  79,
    82,  85,  88,  91,  94,  97,  100, 119, 122, 125, 128, 131, 134, 137, 140, 143, 146,
    149, 152, 155, 158, 161, 164, 183, 186, 189, 192, 195, 198, 201, 204, 207, 210, 213,
    216, 219, 222, 225, 228, 231, 234, 237, 240, 243, 246, 249, 252, 255};
const std::vector<uint8_t> kLevel0 = {0, 255};

}  // namespace

const std::vector<uint8_t>& CoverageTable(int level) {
  switch (level) {
    case 1: return kLevel1;
    case 2: return kLevel2;
    case 3: return kLevel3;
    default: return kLevel0;
  }
}

uint8_t LevelCoverage(int level, uint8_t grey) {
  const std::vector<uint8_t>& table = CoverageTable(level);
  // Level 0 and out-of-range levels threshold at 128 instead of using a table: 127 gives 0, 128
  // gives 255.
  if (level <= 0 || level > 3) return grey >= 128 ? 255 : 0;
  const size_t greys = table.size() - 1;  // 4, 16 or 64 steps
  // Rounds grey to the nearest of the level's steps. For example, at level 1 (4 steps) a grey of
  // 100 gives (400 + 127) / 255 = 2, the middle of five entries. Grey 255 at level 3 gives 16447 /
  // 255 = 64, the last entry.
  const size_t index = (grey * greys + 127) / 255;
  return table[std::min(index, table.size() - 1)];
}

struct TFontPixelManager::OpenFace {
  std::unique_ptr<FontFace> face;
  int32_t pixels = 0;
};

TFontPixelManager::TFontPixelManager(FontSource* fonts, std::function<void(const std::string&)> warn)
    : fonts_(fonts), warn_(std::move(warn)) {}

TFontPixelManager::~TFontPixelManager() = default;

void TFontPixelManager::SetAntialiasLevel(int level) { level_ = std::clamp(level, 0, 3); }

void TFontPixelManager::Clear() {
  mru_.clear();
  for (auto& b : buckets_) b.clear();
}

std::shared_ptr<const TFontPixel> TFontPixelManager::GetGlyph(uint16_t code, const std::string& fontName,
                                                              uint8_t style, int32_t height) {
  // Glyphs are filed in 256 buckets by the low byte of the code; each bucket holds list iterators,
  // which std::list keeps valid across splices and other erasures.
  std::vector<Mru::iterator>& bucket = buckets_[code & 0xFF];
  for (Mru::iterator it : bucket) {
    const TFontPixel& g = *it->glyph;
    // The current antialias level is part of the key, so after SetAntialiasLevel old glyphs are
    // never returned, only aged out.
    if (g.code == code && g.height == height && g.style == style && g.level == level_ && g.fontName == fontName) {
      // A hit moves to the front without invalidating any iterator held in the buckets.
      mru_.splice(mru_.begin(), mru_, it);
      return it->glyph;
    }
  }
  std::shared_ptr<TFontPixel> made = Rasterise(code, fontName, style, height);
  mru_.push_front(Entry{made});
  bucket.push_back(mru_.begin());
  if (mru_.size() > kCapacity) {
    // The least recently used glyph leaves; a caller still holding it keeps its own share.
    const Mru::iterator last = std::prev(mru_.end());
    std::vector<Mru::iterator>& lastBucket = buckets_[last->glyph->code & 0xFF];
    // The evicted entry is always in its code's bucket, because every insertion above files it
    // there.
    lastBucket.erase(std::find(lastBucket.begin(), lastBucket.end(), last));
    mru_.erase(last);
  }
  return made;
}

const std::string& TFontPixelManager::Family(const std::string& fontName) {
  if (auto it = families_.find(fontName); it != families_.end()) return it->second;
  // Once 64 names are mapped the whole map is dropped and rebuilt as names come back, so its size
  // stays bounded.
  if (families_.size() >= kMaxFamilies) families_.clear();
  const std::string requested = Cp932ToUtf8(fontName);
  std::string family = SubstituteFamily(requested);
  // An empty name, a missing font source or a family the source lacks all fall back to the
  // Gothic's substitute.
  if (!fonts_ || requested.empty() || !fonts_->HasFamily(family)) {
    family = SubstituteFamily(Cp932ToUtf8(kGothicFaceName));
    // Each unknown name warns at most once, and no more than 64 names are ever remembered, so
    // endless new names cannot grow the set or flood standard error.
    if (fonts_ && warn_ && warned_.size() < kMaxFamilies && warned_.insert(fontName).second)
      warn_("font \"" + requested + "\" is not installed; its text is drawn in " + family);
  }
  return families_.emplace(fontName, std::move(family)).first->second;
}

FontFace* TFontPixelManager::Face(const std::string& family, bool bold, bool italic, int32_t pixels) {
  if (!fonts_) return nullptr;
  // The marker bytes after the family tell the four bold and italic combinations apart under one
  // family name.
  const std::string key = family + (bold ? "\x01" : "\x02") + (italic ? "\x01" : "\x02");
  auto it = faces_.find(key);
  if (it == faces_.end()) {
    auto open = std::make_unique<OpenFace>();
    open->face = fonts_->Open(family, bold, italic);
    // A face that fails to open is still cached as null, so later requests do not try to open it
    // again.
    it = faces_.emplace(key, std::move(open)).first;
  }
  OpenFace& f = *it->second;
  if (!f.face) return nullptr;
  // The size is set again only when it changes, so consecutive glyphs of one style share it.
  if (f.pixels != pixels) {
    f.face->SetPixelSize(pixels);
    f.pixels = pixels;
  }
  return f.face.get();
}

std::shared_ptr<TFontPixel> TFontPixelManager::Rasterise(uint16_t code, const std::string& fontName, uint8_t style,
                                                         int32_t height) {
  ++rasterised_;
  auto g = std::make_shared<TFontPixel>();
  g->code = code;
  g->fontName = fontName;
  g->height = height;
  g->style = style;
  g->level = level_;

  // The absolute value is taken in 64 bits so the most negative height cannot overflow. For
  // example, a height of -24 renders at 24 pixels, 0 at 1, and 100000 at 512.
  const int32_t pixels = static_cast<int32_t>(std::clamp<int64_t>(height < 0 ? -int64_t{height} : height, 1, kMaxRasterHeight));
  const bool bold = style & kStyleBold, italic = style & kStyleItalic;
  const std::string& family = Family(fontName);
  FontFace* face = Face(family, bold, italic, pixels);
  // Without a face the glyph is an empty blank with no advance, yet it is still cached.
  if (!face) return g;
  const FaceMetrics metrics = face->Metrics();
  const char32_t ch = Cp932CodeToUnicode(code);

  // A character the face lacks comes from the Gothic, which has every Japanese character.
  FontFace* drawing = face;
  // A code with no Unicode mapping (0) skips the fallback and renders as a blank.
  if (ch != 0 && !face->HasCharacter(ch)) {
    const std::string gothic = SubstituteFamily(Cp932ToUtf8(kGothicFaceName));
    if (gothic != family)
      if (FontFace* fallback = Face(gothic, bold, italic, pixels)) drawing = fallback;
  }

  RasterStyle request;
  request.monochrome = level_ == 0;
  request.bold = bold;
  request.italic = italic;
  const GlyphBitmap bitmap = ch != 0 ? drawing->RenderStyled(ch, request) : GlyphBitmap{};
  // A bitmap whose coverage is all zeros is treated as a blank, so space characters keep only
  // their advance.
  const bool inked = bitmap.width > 0 && bitmap.height > 0 &&
                     std::any_of(bitmap.coverage.begin(), bitmap.coverage.end(), [](uint8_t v) { return v != 0; });
  if (inked) {
    g->width = bitmap.width;
    g->rows = bitmap.height;
    g->coverage.resize(bitmap.coverage.size());
    std::transform(bitmap.coverage.begin(), bitmap.coverage.end(), g->coverage.begin(),
                   [&](uint8_t grey) { return LevelCoverage(level_, grey); });
    // Offsets are kept non-negative; a left bearing of -2 becomes leftOffset 0 while abcA keeps
    // -2. With advance 12, width 8 and left 1, extraAdvance is 3 and abcC is 3.
    g->leftOffset = std::max(0, bitmap.left);
    g->topOffset = std::max(0, metrics.ascent - bitmap.top);
    g->extraAdvance = std::max(0, bitmap.advance - (g->width + g->leftOffset));
    g->abcA = bitmap.left;
    g->abcB = bitmap.width;
    g->abcC = bitmap.advance - bitmap.left - bitmap.width;
  } else {
    // A blank: no ink, and it advances by its text width.
    g->extraAdvance = std::max(0, bitmap.advance);
    g->abcC = g->extraAdvance;
  }
  if (style & kStyleUnderline) g->underlineThickness = metrics.underlineThickness;
  if (style & kStyleStrikeOut) {
    // Converted from a height above the baseline to a distance from the cell top: ascent 20 and
    // position 6 give 14.
    g->strikeOutPosition = std::max(0, metrics.ascent - metrics.strikeoutPosition);
    g->strikeOutThickness = metrics.strikeoutThickness;
  }
  return g;
}

}  // namespace vorn
