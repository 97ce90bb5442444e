// Fuzz target: the RIFF wave reader and the PCM decoder over it. A file the reader accepts is
// decoded whole, seeked into and decoded again; only the engine's own errors may leave.
#include <cstdint>
#include <vector>

#include "media/riff_wave.h"
#include "resources/error.h"
#include "resources/stream.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    MemoryView view({data, size});
    (void)ReadRiffWave(view);
    RiffPcmDecoder decoder(std::make_unique<MemoryStream>(std::vector<uint8_t>(data, data + size)));
    std::vector<uint8_t> block(4096);
    while (decoder.Read(block.data(), block.size()) > 0) {
    }
    decoder.Seek(decoder.Size() / 3 + 1);
    (void)decoder.Read(block.data(), block.size());
  } catch (const EVornError&) {
  }
  return 0;
}
