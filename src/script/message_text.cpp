// The compiled message text that TextIns records carry: the markup compiled by the text
// engine's own tokeniser and tag interpreter, so vornc and the player read it alike.
#include "script/page_compiler.h"
#include "text/vizaze.h"
#include "text/vizaze_stream.h"

namespace vorn {

std::vector<uint8_t> CompileMessageText(const std::string& text) {
  TViZaze engine;
  engine.Parse(text, kResetTextDelay);
  return engine.SaveStream(kViZazeVersion);
}

}  // namespace vorn
