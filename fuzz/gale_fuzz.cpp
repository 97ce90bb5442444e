// Fuzz target: a Gale picture through the frame list's reader, every frame composed, with
// and without kept layers and converting (the input's length chooses), under a small memory
// limit so that no input reaches an allocation larger than a few pictures; then the frames
// are copied into a compositing surface and trimmed, as the image components do.
#include "fuzz_support.h"
#include "graphics/dibx.h"
#include "graphics/gale.h"
#include "resources/stream.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EngineErrorsOnly([&] {
    MemoryView view({data, size});
    // The seeds' key: scrambled seeds decode as they were written.
    TGaleFrameList list(5);
    list.memoryLimit = 32 << 20;
    list.conversionDepth = (size & 4) ? 16 : 0;
    try {
      list.LoadFromStream(view, (size & 8) != 0, (size & 1) != 0, (size & 2) != 0);
    } catch (const EVornError&) {
      // The frames read completely stay usable.
    }
    TDIBX surface;
    surface.SetSize(1, 1, 32);
    for (int i = 0; i < list.Count(); ++i) {
      list.CopyToSurface(i, surface);
      list.MakeAlphaFromKey(i, true);
      list.TrimFrame(i);
    }
  });
  return 0;
}
