// Fuzz target: a saved read-mark list read, written and read again. Accepted data must write
// a list that reads back to the same marks and candidate, byte for byte; refused data must
// leave a list untouched.
#include <cstdlib>
#include <cstdio>

#include "components/vorn_read_list.h"
#include "fuzz_support.h"
#include "resources/binary_reader.h"
#include "resources/stream.h"

using namespace vorn;

namespace {

std::vector<uint8_t> Saved(const TVornReadList& list) {
  MemoryStream m;
  BinaryWriter w(m);
  list.Save(w);
  return m.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVornReadList list;
  list.SetCandidate("kept", "kept.vsb", 1, 2);
  list.Confirm("kept");
  const std::vector<uint8_t> before = Saved(list);
  MemoryStream in(std::vector<uint8_t>(data, data + size));
  BinaryReader r(in, "read list");
  try {
    list.Load(r);
  } catch (const EVornError&) {
    if (Saved(list) != before) {
      std::fprintf(stderr, "read list: refused data changed the list\n");
      std::abort();
    }
    return 0;
  }
  const std::vector<uint8_t> written = Saved(list);
  TVornReadList again;
  MemoryStream back(written);
  BinaryReader r2(back, "read list");
  again.Load(r2);
  if (Saved(again) != written) {
    std::fprintf(stderr, "read list: the round trip differs\n");
    std::abort();
  }
  return 0;
}
