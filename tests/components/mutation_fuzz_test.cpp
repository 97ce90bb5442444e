// Mutation fuzzing of the saved screen-base list: damaged saves may only raise the engine's
// errors, and whatever a damaged save loads must then survive the frame steps (input, the
// update pass, composition) and save again.
#include <gtest/gtest.h>

#include "support/mutation_fuzz.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

constexpr int kIterations = 300;  // each case loads and runs a 320 x 240 scene
constexpr uint64_t kSeed = 20261213;

FuzzFormat SavedListFormat(int version) {
  return {"saved screen bases, version " + std::to_string(version),
          {test::SavedScene(version)},
          [version](const std::vector<uint8_t>& bytes) { test::LoadSavedSceneAndRunAFrame(bytes, version); }};
}

TEST(ComponentsMutationFuzzTest, DamagedSavedBasesRaiseOnlyEngineErrors) {
  testing::RunMutationFuzzAll({SavedListFormat(kGameSaveVersion), SavedListFormat(117)}, kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
