// Coverage-guided fuzzing of the saved screen bases (the component trees of a saved game).
// The first byte picks the save version the rest is read at; what loads must survive the
// frame steps (input, the update pass, composition) and save again. Only the engine's own
// errors may come out (a damaged save may fail its load, nothing more).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "support/test_components.h"

namespace {

// Every version at which the saved records change shape.
constexpr std::array<int, 14> kVersions = {101, 102, 103, 104, 113, 114, 117, 118, 119, 120, 129, 130, 139, 140};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  const int version = kVersions[data[0] % kVersions.size()];
  fuzz::EngineErrorsOnly(
      [&] { test::LoadSavedSceneAndRunAFrame(std::span<const uint8_t>(data + 1, size - 1), version); });
  return 0;
}
