// Fuzz target: a saved component list holding message windows, read, written and read again.
// Accepted data must write a list that reads back and writes the same bytes again: the
// window's record (engine state, message data, page states) keeps what it read.
#include <cstdio>
#include <cstdlib>

#include "components/save_record.h"
#include "components/vorn_base_list.h"
#include "fuzz_support.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"

using namespace vorn;

namespace {

std::vector<uint8_t> Saved(TVornBaseList& list) {
  MemoryStream m;
  BinaryWriter w(m);
  list.SaveToStream(w, kGameSaveVersion);
  return m.Take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineState state;
  TVornBaseList list(state);
  try {
    MemoryView in(std::span<const uint8_t>(data, size));
    BinaryReader r(in, "saved game");
    list.LoadFromStream(r, kGameSaveVersion);
  } catch (const EVornError&) {
    return 0;
  }
  const std::vector<uint8_t> written = Saved(list);
  EngineState againState;
  TVornBaseList again(againState);
  try {
    MemoryView back(written);
    BinaryReader r(back, "saved game");
    again.LoadFromStream(r, kGameSaveVersion);
  } catch (const EVornError& e) {
    std::fprintf(stderr, "message window: the written list does not read: %s\n", e.what());
    std::abort();
  }
  if (Saved(again) != written) {
    std::fprintf(stderr, "message window: writing the list twice gives different bytes\n");
    std::abort();
  }
  return 0;
}
