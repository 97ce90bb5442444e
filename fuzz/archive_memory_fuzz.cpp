// Fuzz target: an archive held in memory (a save buffer, an archive inside another): the index
// of any version, then every entry inflated and read through its range stream.
#include <memory>

#include "fuzz_support.h"
#include "resources/big_stream.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EngineErrorsOnly([&] {
    TVrFileCollection c;
    c.OpenStream(std::make_shared<TTpBigMemoryStream>(fuzz::Bytes(data, size)));
    fuzz::ReadEveryEntry(c);
  });
  return 0;
}
