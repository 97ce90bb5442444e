// What a screen flip does with a transition: the calling order from its parameters (kind,
// duration, reverse, the script's parameters, the rule name, Prepare), the parameter rules of
// the kinds, and rule pictures read through the file manager.
#include <gtest/gtest.h>

#include "graphics/rule_pictures.h"
#include "graphics/wipe.h"
#include "graphics/wipe_rule.h"
#include "resources/vr_file_manager.h"
#include "support/archive_fixture.h"
#include "support/picture_writers.h"
#include "support/wipe_scene.h"

namespace vorn {
namespace {

using testing::WipeScene;

TEST(WipeFlip, StartWipeFollowsTheCallingOrder) {
  WipeScene s(32, 24, 32);
  testing::TestRulePictures rules;
  WipeServices services;
  services.rules = &rules;
  WipeArguments args;
  args.duration = 750;
  args.reverse = true;
  args.param1 = 44;
  args.ruleName = "wipe\\rule.gal";
  auto wipe = StartWipe(8, s.target, s.from, s.to, args, services);
  ASSERT_NE(wipe, nullptr);
  EXPECT_EQ(wipe->Duration(), 750);
  EXPECT_TRUE(wipe->Reverse());
  EXPECT_EQ(wipe->GetParam(0), 80);  // the default stays where the script gives none
  EXPECT_EQ(wipe->GetParam(1), 44);
  EXPECT_EQ(wipe->RuleName(), "wipe\\rule.gal");
  EXPECT_TRUE(wipe->Prepared());
  EXPECT_EQ(wipe->Elapsed(), 0);
  // The rule picture is asked for once, at Prepare, for the rule kinds only.
  EXPECT_EQ(rules.loads, 0);
  auto shadow = StartWipe(19, s.target, s.from, s.to, args, services);
  EXPECT_EQ(rules.loads, 1);
  shadow->SetElapsed(10);
  shadow->Step();
  EXPECT_EQ(rules.loads, 1);
}

// The flip of the screen-base list makes the transition and sets duration and reverse; the
// flip command then gives the rest.
TEST(WipeFlip, PrepareWipeGivesTheScriptsValues) {
  WipeScene s(32, 24, 32);
  auto wipe = CreateWipe(29, s.target, s.from, s.to);
  wipe->SetDuration(100);
  wipe->SetReverse(false);
  WipeArguments rest;
  rest.param0 = 20;
  PrepareWipe(*wipe, rest);
  EXPECT_EQ(wipe->GetParam(0), 20);
  EXPECT_EQ(wipe->GetParam(1), 3);
  EXPECT_TRUE(wipe->Prepared());
}

TEST(WipeFlip, ParameterRulesOfTheKinds) {
  WipeScene s(32, 24, 32);
  struct Case {
    int kind, index;
    int32_t value, stored;
  } cases[] = {
      {8, 0, 1, 2},     {8, 1, 0, 1},    {11, 0, -9, 2}, {36, 1, -3, 1},  // masks: 2 and 1 at least
      {2, 0, 0, 1},     {2, 1, -4, 1},   {5, 0, 1, 1},                    // blinds, curtains: 1
      {29, 1, -7, 0},   {29, 0, 3, 3},                                    // crack: param 1 not below 0
      {1, 0, -40, -40}, {24, 0, -2, -2}, {22, 1, 9, 9},  {31, 0, 1, 2},   // a mask kind as well
  };
  for (const Case& c : cases) {
    auto wipe = CreateWipe(c.kind, s.target, s.from, s.to);
    wipe->SetParam(c.index, c.value);
    EXPECT_EQ(wipe->GetParam(c.index), c.stored) << c.kind << " " << c.index << " " << c.value;
    wipe->SetParam(5, 77);
    EXPECT_EQ(wipe->GetParam(5), 0);
  }
}

// Rule pictures come through the file manager by their game names; a missing or damaged one
// leaves the transition without a rule.
TEST(WipeFlip, RulePicturesThroughTheFileManager) {
  test::ScratchFolder dir, tmp;
  auto grey = [](int x, int) { return static_cast<uint32_t>(x * 85) * 0x010101u; };
  dir.Write("game/Rules/Left.bmp", testing::MakeBmp({}, 4, 2, grey));
  dir.Write("game/bad.bmp", std::string("BM not a picture"));
  EngineState state;
  VrFileManagerOptions options;
  options.tempParent = tmp.Path();
  options.cdRoots = std::vector<std::string>{};
  options.executablePath = dir.Path() + "player";
  TVrFileManager files(state, options);
  files.SetBaseFolder(dir.Path() + "game");
  std::vector<std::string> warnings;
  FileRulePictures rules(files, {}, [&](const std::string& m) { warnings.push_back(m); });

  auto picture = rules.LoadRulePicture("rules\\LEFT.BMP");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(GreyValues(*picture), (std::vector<uint8_t>{0, 85, 170, 255, 0, 85, 170, 255}));
  EXPECT_EQ(rules.LoadRulePicture("rules\\none.bmp"), nullptr);
  EXPECT_EQ(rules.LoadRulePicture(""), nullptr);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(rules.LoadRulePicture("bad.bmp"), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("bad.bmp"), std::string::npos);

  // The picture tiles over the screen: at q = 256 each pixel's mask is its rule value.
  WipeServices services;
  services.rules = &rules;
  WipeArguments args;
  args.duration = 512;
  args.ruleName = "Rules\\Left.bmp";
  WipeScene s(8, 4, 32);
  s.from.Fill(0);
  s.to.Fill(0xFFFFFF);
  auto wipe = StartWipe(19, s.target, s.from, s.to, args, services);
  wipe->SetElapsed(256);
  wipe->Step();
  const uint32_t expect[4] = {0, 0x545454, 0xA9A9A9, 0xFFFFFF};  // 255 x m shr 8
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.target.GetPixel(x, y), expect[x % 4]) << x << "," << y;
  // A damaged rule picture runs the transition as without one.
  args.ruleName = "bad.bmp";
  auto plain = StartWipe(20, s.target, s.from, s.to, args, services);
  plain->SetElapsed(100);
  EXPECT_FALSE(plain->Step());
}

TEST(WipeFlip, GreyValuesOfEveryDepth) {
  TDIBSurface palette;
  palette.SetSize(3, 1, 8);
  palette.Palette()[0] = 0xFFFFFF;
  palette.Palette()[1] = 0x000000;
  palette.Palette()[2] = 0x808080;
  for (int x = 0; x < 3; ++x) palette.SetPixel(x, 0, static_cast<uint32_t>(x));
  EXPECT_EQ(GreyValues(palette), (std::vector<uint8_t>{255, 0, 128}));
  TDIBSurface rgb;
  rgb.SetSize(3, 1, 24);
  rgb.SetPixel(0, 0, 0x404040);
  rgb.SetPixel(1, 0, 0xFF0000);  // red: 77 x 255 + 128 shr 8 = 77
  rgb.SetPixel(2, 0, 0x0000FF);  // blue: 28
  EXPECT_EQ(GreyValues(rgb), (std::vector<uint8_t>{0x40, 77, 28}));
}

}  // namespace
}  // namespace vorn
