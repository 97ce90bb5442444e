// Fuzz target: one picture format through the player's picture loader. The file name, and so
// the reader, is fixed at build time (VORN_FUZZ_PICTURE_NAME: "a.bmp", "a.tga", "a.ico", ...).
// The input's length picks whether a 32-bit picture keeps its alpha plane and which image of
// a multi-image icon is taken, so both ways are covered.
#include "fuzz_support.h"
#include "graphics/dib_surface.h"
#include "graphics/picture_io.h"
#include "resources/stream.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EngineErrorsOnly([&] {
    MemoryView view({data, size});
    TDIBSurface surface;
    PictureLoadOptions options;
    options.keepAlpha = (size & 1) != 0;
    options.chooseIcon = [size](const std::string&, const std::vector<std::string>& lines) {
      return lines.empty() ? -1 : static_cast<int>(size % lines.size());
    };
    LoadPicture(surface, view, VORN_FUZZ_PICTURE_NAME, options);
  });
  return 0;
}
