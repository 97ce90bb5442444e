// FreeType + fontconfig implementation of the font source.
#include "platform/font_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <utility>

#include "resources/error.h"

namespace vorn {

namespace {

// Pairs a Windows face name with the family looked up in its place; SubstituteFamily scans these
// pairs in order.
struct Substitution {
  const char* windowsName;
  const char* family;
};

// The Windows Japanese faces and their metric-compatible IPA counterparts.
constexpr Substitution kSubstitutions[] = {
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAPGothic"},  // ＭＳ Ｐゴシック
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAGothic"},               // ＭＳ ゴシック
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D", "IPAPMincho"},                          // ＭＳ Ｐ明朝
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", "IPAMincho"},                                       // ＭＳ 明朝
    {"MS PGothic", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS PMincho", "IPAPMincho"}, {"MS Mincho", "IPAMincho"},
    {"MS UI Gothic", "IPAPGothic"},
};

class FreeTypeFace final : public FontFace {
 public:
  // Takes ownership of the FreeType face, which the destructor releases.
  FreeTypeFace(FT_Face face) : face_(face) {}
  ~FreeTypeFace() override { FT_Done_Face(face_); }

  void SetPixelSize(int pixels) override {
    // A width of 0 tells FreeType to use the height for both axes; sizes of 0 or below are raised
    // to 1 pixel.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels > 0 ? pixels : 1));
  }

  GlyphBitmap Render(char32_t character) override {
    GlyphBitmap glyph;
    const FT_UInt index = FT_Get_Char_Index(face_, character);
    // A failed load gives an empty bitmap with zero advance; a character the face lacks maps to
    // glyph index 0, and that glyph is loaded instead.
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    return Copy(face_->glyph);
  }

  GlyphBitmap RenderStyled(char32_t character, const RasterStyle& style) override {
    const FT_UInt index = FT_Get_Char_Index(face_, character);
    const FT_Int32 target = style.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    // Embedded bitmap strikes are refused, so the slot holds an outline that can be slanted or
    // emboldened below.
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | target) != 0) return {};
    const FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Styles the face does not have are made from the regular outline, as the system's
      // rasteriser does for the Japanese faces, which come in one weight only.
      if (style.italic && !(face_->style_flags & FT_STYLE_FLAG_ITALIC)) FT_GlyphSlot_Oblique(slot);
      if (style.bold && !(face_->style_flags & FT_STYLE_FLAG_BOLD)) FT_GlyphSlot_Embolden(slot);
    }
    // Rendering after the synthesis makes the bitmap follow the changed outline; monochrome
    // rendering gives one bit per pixel, which Copy widens to 0 or 255.
    if (FT_Render_Glyph(slot, style.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return {};
    return Copy(slot);
  }

  // Glyph index 0 is the face's missing glyph, so any other index means a glyph of its own.
  bool HasCharacter(char32_t character) const override { return FT_Get_Char_Index(face_, character) != 0; }

  FaceMetrics Metrics() const override {
    FaceMetrics m;
    m.ascent = Ascent();
    m.descent = Descent();
    const FT_Size_Metrics& size = face_->size->metrics;
    // Font units to whole pixels at the current size.
    auto pixels = [&](FT_Short units) { return static_cast<int>((FT_MulFix(units, size.y_scale) + 32) >> 6); };
    if (FT_IS_SCALABLE(face_)) {
      m.underlineThickness = std::max(1, pixels(face_->underline_thickness));
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      // An OS/2 table of version 0xFFFF, or one with no strike-out size, gives no usable values,
      // so the fallback below is used.
      if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        m.strikeoutThickness = std::max(1, pixels(os2->yStrikeoutSize));
        m.strikeoutPosition = pixels(os2->yStrikeoutPosition);
        return m;
      }
    }
    // Without OS/2 strike-out data the bar takes the underline's thickness and sits about a
    // quarter em up: at 12 pixels per em and thickness 1, (12 + 2) / 4 + 0 is 3.
    m.strikeoutThickness = m.underlineThickness;
    m.strikeoutPosition = static_cast<int>((size.y_ppem + 2) / 4) + m.strikeoutThickness / 2;
    return m;
  }

  // The ascender is in 26.6 fixed point; adding 63 before the shift rounds up to whole pixels.
  int Ascent() const override { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
  int Descent() const override {
    // The descender is negative, so it is negated before it is rounded up the same way.
    return static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
  }

 private:
  static GlyphBitmap Copy(const FT_GlyphSlot slot) {
    GlyphBitmap glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A glyph with no ink, such as a space, has no buffer; its offsets and advance are kept with
    // an empty size.
    if (!bitmap.buffer) {
      glyph.width = glyph.height = 0;
      return glyph;
    }
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // A mode with fewer gray levels is scaled up: with 16 levels a source value of 8 becomes 8 *
    // 255 / 15, which is 136.
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
    for (int y = 0; y < glyph.height; ++y) {
      const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      for (int x = 0; x < glyph.width; ++x) {
        uint8_t value;
        // Mono rows pack 8 pixels per byte, most significant bit first: x = 10 reads byte 1 with
        // mask 0x20.
        if (mono)
          value = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        else if (grays == 256)
          value = src[x];
        else
          value = static_cast<uint8_t>(std::min(src[x], static_cast<uint8_t>(grays - 1)) * 255 / (grays - 1));
        glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
      }
    }
    return glyph;
  }

  FT_Face face_;
};

class FreeTypeFontSource final : public FontSource {
 public:
  FreeTypeFontSource() {
    if (FT_Init_FreeType(&library_) != 0) throw EVornError("FreeType could not start");
    // A fontconfig failure is not fatal: config_ stays null, and Match, Open and HasFamily then
    // find nothing.
    config_ = FcInitLoadConfigAndFonts();
  }
  ~FreeTypeFontSource() override {
    if (config_) FcConfigDestroy(config_);
    FT_Done_FreeType(library_);
  }

  std::optional<std::string> Match(const std::string& family, bool bold, bool italic) override {
    int index = 0;
    return MatchFile(family, bold, italic, index);
  }

  // Returns null when no file matches or FreeType cannot open it; the face index picks one face
  // from a collection file.
  std::unique_ptr<FontFace> Open(const std::string& family, bool bold, bool italic) override {
    int index = 0;
    const std::optional<std::string> file = MatchFile(family, bold, italic, index);
    if (!file) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file->c_str(), index, &face) != 0) return nullptr;
    return std::make_unique<FreeTypeFace>(face);
  }

  bool HasFamily(const std::string& family) override {
    if (!config_) return false;
    const std::string name = SubstituteFamily(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config_, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
  }

 private:
  std::optional<std::string> MatchFile(const std::string& family, bool bold, bool italic,
                                       int& index) {
    if (!config_) return std::nullopt;
    const std::string name = SubstituteFamily(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Asking for Japanese coverage steers the match toward faces that can show Japanese text.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // The configuration and default substitutions are applied before matching, as fontconfig
    // expects, to fill in aliases and default values.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::string> path;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      path = reinterpret_cast<const char*>(file);
      // A matched file with no face index is opened as face 0.
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    }
    FcPatternDestroy(match);
    return path;
  }

  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
};

}  // namespace

// Names are compared byte for byte, so only the listed spellings are substituted; the first equal
// entry wins.
std::string SubstituteFamily(const std::string& family) {
  for (const Substitution& s : kSubstitutions)
    if (family == s.windowsName) return s.family;
  return family;
}

std::unique_ptr<FontSource> CreateFontSource() { return std::make_unique<FreeTypeFontSource>(); }

}  // namespace vorn
