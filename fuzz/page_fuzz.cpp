// Fuzz target: a page file read, written and read again. A page the reader accepts must write
// a page that reads back to the same commands, and writing that again must give the same
// bytes: nothing the reader keeps may be lost or changed by the writer.
#include <cstdlib>
#include <cstdio>

#include "fuzz_support.h"
#include "resources/cp932.h"
#include "script/page.h"
#include "script/page_dump.h"

using namespace vorn;

namespace {

[[noreturn]] void Mismatch(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "page round trip: %s differ\n--- first\n%s\n--- second\n%s\n", what, Cp932ToUtf8(a).c_str(),
               Cp932ToUtf8(b).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPage page;
  PageLoadResult result = PageLoadResult::Ok;
  try {
    result = page.LoadFromBytes("main.vsb", {data, size});
  } catch (const EVornError&) {
    return 0;  // refused: the interpreter never enters such a page
  }
  if (result != PageLoadResult::Ok) return 0;  // read as empty: nothing to write

  const std::vector<uint8_t> written = page.SaveToBytes();
  TPage again;
  try {
    again.LoadFromBytes("main.vsb", written);
  } catch (const EVornError& e) {
    Mismatch("the written page does not read", DumpPage(page), e.what());
  }
  const std::string before = DumpPage(page), after = DumpPage(again);
  if (before != after) Mismatch("the commands", before, after);
  if (again.SaveToBytes() != written) Mismatch("the bytes written twice", before, after);
  return 0;
}
