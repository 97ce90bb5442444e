// TVornReadList: the read marks of message text. For each page file it holds which pages of
// which TextIns commands the reader has seen to the end, plus one pending candidate (the page
// a message window is showing in read mode) that becomes a mark when that window completes
// the page. One list per engine; it is part of the game's status data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/hash_collection.h"

namespace vorn {

class BinaryReader;
class BinaryWriter;

// The marks of one page file: pairs (command index, page index), in the order they were read.
class TVornRead : public THashCollectionItem {
 public:
  using THashCollectionItem::THashCollectionItem;
  std::vector<int32_t> commands;
  std::vector<int32_t> pages;

  bool Has(int32_t command, int32_t page) const;
};

class TVornReadList {
 public:
  // The status data holds no more marks than this per page file, and no more files; larger
  // counts are damaged data.
  static constexpr int32_t kMaxMarksPerFile = 1 << 20;
  static constexpr int32_t kMaxFiles = 1 << 16;

  bool IsRead(const std::string& pageId, int32_t command, int32_t page) const;
  // The page a window shows now; it replaces any earlier candidate.
  void SetCandidate(const std::string& window, const std::string& pageId, int32_t page, int32_t command);
  // The window completed its page: the candidate, when it is this window's, becomes a mark.
  void Confirm(const std::string& window);
  // Every mark and the candidate go (the ClrRead command).
  void Clear();

  int Count() const { return items_.Count(); }
  const TVornRead* Item(int i) const { return items_.Item(i); }
  bool HasCandidate() const { return hasCandidate_; }

  void Save(BinaryWriter& w) const;
  // Replaces the list with saved data. Damaged data raises EFormatError and leaves the list
  // as it was before the call.
  void Load(BinaryReader& r);

 private:
  void Mark(const std::string& pageId, int32_t command, int32_t page);

  THashCollection<TVornRead> items_;
  bool hasCandidate_ = false;
  std::string candidatePage_;
  int32_t candidateCommand_ = 0;
  int32_t candidateIndex_ = 0;
  std::string candidateWindow_;
};

}  // namespace vorn
