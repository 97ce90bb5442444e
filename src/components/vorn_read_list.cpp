// Read marks: lookup, the candidate's confirmation, and the status-data form, read into a
// fresh list first so that damaged data changes nothing.
#include "components/vorn_read_list.h"

#include <algorithm>

#include "resources/binary_reader.h"
#include "resources/error.h"

namespace vorn {

// Scans the two vectors in step, stopping at the shorter one, so a pair counts only when both its
// command and its page are present; an item with no marks returns false.
bool TVornRead::Has(int32_t command, int32_t page) const {
  for (size_t i = 0; i < commands.size() && i < pages.size(); ++i)
    if (commands[i] == command && pages[i] == page) return true;
  return false;
}

// Uses Find rather than Emplace, so asking about a page file with no marks creates no item and
// returns false.
bool TVornReadList::IsRead(const std::string& pageId, int32_t command, int32_t page) const {
  const TVornRead* item = items_.Find(pageId);
  return item && item->Has(command, page);
}

// Records the candidate only; nothing is marked until Confirm is called with the same window. The
// argument order is page before command here, while Mark takes command before page.
void TVornReadList::SetCandidate(const std::string& window, const std::string& pageId, int32_t page,
                                 int32_t command) {
  hasCandidate_ = true;
  candidateWindow_ = window;
  candidatePage_ = pageId;
  candidateIndex_ = page;
  candidateCommand_ = command;
}

// Another window completing its page leaves the candidate pending. After marking, every candidate
// field is reset, so a second Confirm for the same window does nothing.
void TVornReadList::Confirm(const std::string& window) {
  if (!hasCandidate_ || candidateWindow_ != window) return;
  Mark(candidatePage_, candidateCommand_, candidateIndex_);
  hasCandidate_ = false;
  candidateWindow_.clear();
  candidatePage_.clear();
  candidateIndex_ = candidateCommand_ = 0;
}

// Creates the item on the first mark for a page file and ignores a pair it already holds, so each
// (command, page) pair appears once.
void TVornReadList::Mark(const std::string& pageId, int32_t command, int32_t page) {
  TVornRead* item = items_.Find(pageId);
  if (!item) item = items_.Emplace(pageId);
  if (item->Has(command, page)) return;
  item->commands.push_back(command);
  item->pages.push_back(page);
}

void TVornReadList::Clear() {
  items_.Clear();
  hasCandidate_ = false;
  candidateWindow_.clear();
  candidatePage_.clear();
  candidateIndex_ = candidateCommand_ = 0;
}

// Writes the item count, then for each item its name, the mark count n, the n commands and then
// the n pages; the candidate follows. For example, item "a" with marks (3,0) and (3,1) writes "a",
// 2, 3, 3, 0, 1. The candidate flag itself is not written; Load derives it.
void TVornReadList::Save(BinaryWriter& w) const {
  w.I32(items_.Count());
  for (int i = 0; i < items_.Count(); ++i) {
    const TVornRead& item = *items_.Item(i);
    const size_t n = std::min(item.commands.size(), item.pages.size());
    w.CountedString(item.Name());
    w.I32(static_cast<int32_t>(n));
    for (size_t k = 0; k < n; ++k) w.I32(item.commands[k]);
    for (size_t k = 0; k < n; ++k) w.I32(item.pages[k]);
  }
  w.CountedString(candidatePage_);
  w.I32(candidateCommand_);
  w.I32(candidateIndex_);
  w.CountedString(candidateWindow_);
}

// Everything is read into a local list first, and *this is touched only after the last read
// succeeds. A throw from the reader or a count check therefore leaves the current marks and
// candidate as they were.
void TVornReadList::Load(BinaryReader& r) {
  TVornReadList loaded;
  // An item is at least its name's count and its mark count.
  const int32_t files = r.Count("read list count", 8);
  if (files > kMaxFiles) throw EFormatError(r.context() + ": too many read-mark files");
  for (int32_t i = 0; i < files; ++i) {
    const std::string name = r.CountedString("read list page id");
    const int32_t n = r.Count("read mark count", 8);
    if (n > kMaxMarksPerFile) throw EFormatError(r.context() + ": too many read marks");
    // A file saved twice under one name (which this list never writes) merges into one item.
    TVornRead* item = loaded.items_.Find(name);
    if (!item) item = loaded.items_.Emplace(name);
    // When a name repeats, the new marks are appended after those already read for it. Pairs are
    // taken as stored, without the duplicate check that Mark applies.
    const size_t before = item->commands.size();
    item->commands.resize(before + static_cast<size_t>(n));
    item->pages.resize(before + static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) item->commands[before + static_cast<size_t>(k)] = r.I32("read command index");
    for (int32_t k = 0; k < n; ++k) item->pages[before + static_cast<size_t>(k)] = r.I32("read page index");
  }
  loaded.candidatePage_ = r.CountedString("read candidate page id");
  loaded.candidateCommand_ = r.I32("read candidate command");
  loaded.candidateIndex_ = r.I32("read candidate page");
  loaded.candidateWindow_ = r.CountedString("read candidate window");
  // A candidate whose page id and window are both empty loads as no candidate, even if its command
  // and page numbers are nonzero.
  loaded.hasCandidate_ = !loaded.candidatePage_.empty() || !loaded.candidateWindow_.empty();
  // Nothing below reads from r, so clearing here cannot leave a half-loaded list.
  Clear();
  for (int i = 0; i < loaded.items_.Count(); ++i) {
    const TVornRead& from = *loaded.items_.Item(i);
    // Emplace needs no Find here because Clear has just emptied items_ and the loaded list holds
    // each name only once.
    TVornRead* to = items_.Emplace(from.Name());
    to->commands = from.commands;
    to->pages = from.pages;
  }
  hasCandidate_ = loaded.hasCandidate_;
  candidatePage_ = std::move(loaded.candidatePage_);
  candidateCommand_ = loaded.candidateCommand_;
  candidateIndex_ = loaded.candidateIndex_;
  candidateWindow_ = std::move(loaded.candidateWindow_);
}

}  // namespace vorn
