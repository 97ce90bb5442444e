// The font list scripts see: outline faces only, no vertical-writing '@' aliases, the fixed-pitch
// list a part of the whole, and the Japanese list naming faces by their Japanese names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font_list.h"

namespace vorn {
namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FontList, FiltersAndNames) {
  const std::vector<std::string> all = ListFontFamilies({});
  ASSERT_FALSE(all.empty()) << "the tests need the fonts the bootstrap installs";
  for (const std::string& name : all) {
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name[0], '@') << name;
  }
  FontListFilter fixed;
  fixed.fixedPitch = true;
  for (const std::string& name : ListFontFamilies(fixed)) EXPECT_TRUE(Contains(all, name)) << name;

  // The IPA faces the player substitutes for the Japanese system faces cover Japanese, and
  // in the Japanese list they carry their Japanese names.
  FontListFilter japanese;
  japanese.japanese = true;
  const std::vector<std::string> ja = ListFontFamilies(japanese);
  ASSERT_FALSE(ja.empty());
  EXPECT_TRUE(std::any_of(ja.begin(), ja.end(), [](const std::string& n) {
    return std::any_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }));
  EXPECT_FALSE(Contains(ja, "DejaVu Sans"));
}

}  // namespace
}  // namespace vorn
