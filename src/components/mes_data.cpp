// The saved form of a message window's message data, with every count checked against the
// bytes left before anything is allocated.
#include "components/mes_data.h"

#include "components/save_record.h"

namespace vorn {

void TVornHistData::Transfer(SaveRecord& io) {
  // An entry is at least its page file's count and four int32.
  const int32_t n = io.Count(static_cast<int32_t>(entries.size()), "history entry count", 20);
  if (io.Loading()) entries.assign(static_cast<size_t>(n), THistEntry{});
  for (THistEntry& e : entries) {
    io.Str(e.pageFile, "history page file");
    io.Int(e.command, "history command");
    io.Int(e.start, "history start");
    io.Int(e.end, "history end");
    io.Int(e.height, "history height");
    if (io.Version() > 123) io.Str(e.captured, "history captured values");
  }
  io.Int(totalHeight, "history total height");
}

void TVornNewMesData::Transfer(SaveRecord& io) {
  // Four parallel arrays of one count: files, commands, page indexes and size pairs.
  const int32_t n = io.Count(static_cast<int32_t>(texts.size()), "message text count", 20);
  if (io.Loading()) texts.assign(static_cast<size_t>(n), TMesDataText{});
  for (TMesDataText& t : texts) io.Str(t.pageFile, "message page file");
  for (TMesDataText& t : texts) io.Int(t.command, "message command");
  for (TMesDataText& t : texts) io.Int(t.pageIndex, "message page index");
  for (TMesDataText& t : texts) {
    io.Int(t.width, "message window width");
    io.Int(t.height, "message window height");
  }
  if (io.Version() > 112) history.Transfer(io);
}

}  // namespace vorn
