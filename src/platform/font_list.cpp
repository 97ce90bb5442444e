// Font enumeration through fontconfig.
#include "platform/font_list.h"

#include <fontconfig/fontconfig.h>

#include <string_view>

namespace vorn {

namespace {

// The family name to show: with `japanese` the one fontconfig marks as Japanese when the face
// has one, else the first (the face's own default name).
std::string FamilyName(FcPattern* face, bool japanese) {
  FcChar8* first = nullptr;
  // Without a first family name the face has nothing to show, so the empty result makes the caller
  // skip it.
  if (FcPatternGetString(face, FC_FAMILY, 0, &first) != FcResultMatch || !first) return {};
  if (japanese) {
    FcChar8* name = nullptr;
    FcChar8* lang = nullptr;
    // Family names and their languages are parallel lists indexed together, so entry i of
    // FC_FAMILYLANG is the language of family name i; the loop ends at the first index with no
    // family name.
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (FcPatternGetString(face, FC_FAMILYLANG, i, &lang) == FcResultMatch && lang &&
          std::string_view(reinterpret_cast<const char*>(lang)).starts_with("ja") && name) {
        return reinterpret_cast<const char*>(name);
      }
    }
  }
  return reinterpret_cast<const char*>(first);
}

bool CoversJapanese(FcPattern* face) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(face, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  // An exact match and a Japanese tag for another territory both count; only a different language
  // rejects the face.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

bool IsFixedPitch(FcPattern* face) {
  int spacing = FC_PROPORTIONAL;
  // A face with no spacing value is treated as proportional.
  if (FcPatternGetInteger(face, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

}  // namespace

std::vector<std::string> ListFontFamilies(const FontListFilter& filter) {
  std::vector<std::string> names;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return names;
  FcPattern* pattern = FcPatternCreate();
  // Only scalable outline faces are listed, so bitmap-only fonts are gone before the loop below.
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_LANG, FC_FONTFORMAT, nullptr);
  FcFontSet* faces = FcFontList(config, pattern, objects);
  if (faces) {
    for (int i = 0; i < faces->nfont; ++i) {
      FcPattern* face = faces->fonts[i];
      FcChar8* format = nullptr;
      // A face without a format value is kept; one whose format is neither TrueType nor CFF is
      // skipped.
      if (FcPatternGetString(face, FC_FONTFORMAT, 0, &format) == FcResultMatch && format) {
        const std::string_view f(reinterpret_cast<const char*>(format));
        if (f != "TrueType" && f != "CFF") continue;
      }
      if (filter.fixedPitch && !IsFixedPitch(face)) continue;
      if (filter.japanese && !CoversJapanese(face)) continue;
      std::string name = FamilyName(face, filter.japanese);
      if (name.empty() || name[0] == '@') continue;
      names.push_back(std::move(name));
    }
    FcFontSetDestroy(faces);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // The configuration is loaded afresh on each call and released here, after the set, object set
  // and pattern built from it.
  FcConfigDestroy(config);
  return names;
}

}  // namespace vorn
