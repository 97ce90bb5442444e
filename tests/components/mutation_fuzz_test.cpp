// Mutation fuzzing of the saved screen-base list: damaged saves may only raise the engine's
// errors, and whatever a damaged save loads must then survive the frame steps (input, the
// update pass, composition) and save again.
#include <gtest/gtest.h>

#include "components/vorn_base_list.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"
#include "support/mutation_fuzz.h"
#include "support/test_components.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

constexpr int kIterations = 300;  // each case loads and runs a 320 x 240 scene
constexpr uint64_t kSeed = 20261213;

std::vector<uint8_t> SavedScene(int version) {
  EngineState state;
  TVornBaseList list(state);
  test::UseTestKinds(list);
  test::BuildSaveScene(list);
  MemoryStream s;
  BinaryWriter w(s);
  list.SaveToStream(w, version);
  return s.Take();
}

FuzzFormat SavedListFormat(int version) {
  return {"saved screen bases, version " + std::to_string(version),
          {SavedScene(version)},
          [version](const std::vector<uint8_t>& bytes) {
            EngineState state;
            TVornBaseList list(state);
            test::UseTestKinds(list);
            MemoryView v(bytes);
            BinaryReader r(v, "saved game");
            list.LoadFromStream(r, version);
            list.SetMousePosition(100, 100);
            list.MouseButtonDown(true);
            list.SetKey(13, true);
            list.UpdateInput();
            list.UpdateComponents();
            list.Compose();
            MemoryStream out;
            BinaryWriter w(out);
            list.SaveToStream(w);
          }};
}

TEST(ComponentsMutationFuzzTest, DamagedSavedBasesRaiseOnlyEngineErrors) {
  testing::RunMutationFuzzAll({SavedListFormat(kGameSaveVersion), SavedListFormat(117)}, kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
