// Coverage-guided fuzzing of the saved screen bases (the component trees of a saved game).
// The first byte picks the save version the rest is read at; what loads must survive the
// frame steps (input, the update pass, composition) and save again. Only the engine's own
// errors may come out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "components/vorn_base_list.h"
#include "fuzz_support.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"
#include "support/test_components.h"

namespace {

// Every version at which the saved records change shape.
constexpr std::array<int, 14> kVersions = {101, 102, 103, 104, 113, 114, 117, 118, 119, 120, 129, 130, 139, 140};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  const int version = kVersions[data[0] % kVersions.size()];
  EngineState state;
  TVornBaseList list(state);
  test::UseTestKinds(list);
  fuzz::EngineErrorsOnly([&] {
    MemoryView v(std::span<const uint8_t>(data + 1, size - 1));
    BinaryReader r(v, "saved game");
    list.LoadFromStream(r, version);
  });
  list.SetMousePosition(100, 100);
  list.MouseButtonDown(true);
  list.SetKey(13, true);
  list.UpdateInput();
  list.UpdateComponents();
  list.Compose();
  MemoryStream out;
  BinaryWriter w(out);
  list.SaveToStream(w);
  return 0;
}
