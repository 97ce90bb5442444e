// The rule-picture transitions: a grey picture from the game says, pixel by pixel, when the
// change happens there (bright pixels first). TWipeShadow blends through the mask step;
// TWipeShadowWhite and TWipeShadowBlack pass through white or black on the way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/wipe_mask.h"

namespace vorn {

// One grey value per pixel of a width x height screen: the rule picture tiled from the
// top-left corner (negative when reversed), 255 everywhere when there is none.
std::vector<uint8_t> LoadRuleValues(RulePictureSource* rules, const std::string& name, int32_t width,
                                    int32_t height, bool reverse);

// The grey value of every pixel of a decoded picture: palette pictures by the colour of
// their entries, the others by their channels (a grey pixel keeps its value).
std::vector<uint8_t> GreyValues(const TDIBSurface& picture);

class TWipeShadow : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  const char* ClassName() const override { return "TWipeShadow"; }

 protected:
  void PrepareKind() override;
  bool BuildMask() override;

 private:
  std::vector<uint8_t> rule_;
};

class TWipeShadowWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeShadowWhite"; }

 protected:
  void PrepareKind() override;
  void Render() override;
  virtual bool Darkens() const { return false; }

 private:
  std::vector<uint8_t> rule_;
};

class TWipeShadowBlack : public TWipeShadowWhite {
 public:
  using TWipeShadowWhite::TWipeShadowWhite;
  const char* ClassName() const override { return "TWipeShadowBlack"; }

 protected:
  bool Darkens() const override { return true; }
};

}  // namespace vorn
