// TVornNewMesData, the saved part: which compiled texts a message window shows (page file,
// TextIns command, page index and window size per text) and the history record of what it
// shows (TVornHistData). Rebuilding glyphs from it belongs to the message history; here it is
// kept and saved so that saved games carry it unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class SaveRecord;

struct THistEntry {
  std::string pageFile;  // empty when equal to the previous entry's
  int32_t command = 0;
  int32_t start = 0, end = 0;  // text positions
  int32_t height = 0;
  std::string captured;  // name=value lines
};

struct TVornHistData {
  std::vector<THistEntry> entries;
  int32_t totalHeight = 0;
  void Transfer(SaveRecord& io);
};

struct TMesDataText {
  std::string pageFile;
  int32_t command = 0;
  int32_t pageIndex = 0;
  int32_t width = 0, height = 0;
};

class TVornNewMesData {
 public:
  std::vector<TMesDataText> texts;
  TVornHistData history;

  // No compiled text: the window's text is its markup.
  bool Empty() const { return texts.empty() && history.entries.empty(); }
  void Clear() { *this = TVornNewMesData(); }
  void Transfer(SaveRecord& io);
};

}  // namespace vorn
