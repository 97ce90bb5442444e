// Coverage-guided fuzzing of the message markup compiler (the tokeniser and the tag
// interpreter that vornc and the player share): any bytes are parsed as markup, laid out,
// revealed, written as a compiled text and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "resources/error.h"
#include "text/vizaze.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  TViZaze z;
  z.width = 60;
  z.height = 40;
  z.waitRate = 128;
  try {
    z.Parse(std::string(reinterpret_cast<const char*>(data), size), 50);
  } catch (const EVornError&) {
    // An A tag without HREF; the glyphs before it stay.
  }
  TWdPages pages;
  z.Layout(pages, 0, -1, TTextMetrics());
  for (TWdPage& p : pages) {
    p.Reset();
    p.SetOpacity(true);
    for (int i = 0; i < 8; ++i) p.Step(z, 17);
  }
  const std::vector<uint8_t> compiled = z.SaveStream();
  TViZaze back;
  back.LoadStream(compiled);
  if (back.SaveStream() != compiled) std::abort();  // the compiled text must read back as written
  return 0;
}
