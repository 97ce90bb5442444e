// Coverage-guided fuzzing of the compiled message text reader: any bytes are read as a text,
// and what loads is expanded, laid out, revealed and written again, as the player and
// vornc would. Only the engine's own errors may come out.
#include <cstddef>
#include <cstdint>

#include "params/param_collection.h"
#include "resources/error.h"
#include "text/vizaze.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  TViZaze z;
  z.width = 60;
  z.height = 40;
  z.waitRate = 256;
  z.fadeTime = 20;
  z.eventsEnabled = true;
  z.onEvent = [](const std::string&) {};
  try {
    z.LoadStream(std::span<const uint8_t>(data, size));
  } catch (const EVornError&) {
    return 0;
  }
  TParamCollection vars;
  z.ExpandVariables(0, -1, true, &vars);
  TWdPages pages;
  z.Layout(pages, 0, -1, TTextMetrics());
  for (TWdPage& p : pages) {
    p.Reset();
    p.SetOpacity(true);
    for (int i = 0; i < 8; ++i) p.Step(z, 17);
    p.HoverLink(z, 3, 3);
  }
  z.CollapseVariables(0, -1);
  try {
    z.SaveStream();
  } catch (const EVornError&) {
    // A variable of an old text has no expression text to write at the current version.
  }
  z.SaveStream(101);
  return 0;
}
