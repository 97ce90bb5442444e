// Bucket chains are doubly linked through the items; each item caches its position so that
// a lookup returns an index without a search of the ordered list.
#include "hash_collection.h"

#include <algorithm>

#include "error.h"
#include "sjis_case.h"

namespace vorn {

// For "AB": L = 2 gives h = 32; the first byte folds to 97, and as it is also the second-to-last
// byte, 97 is added twice, so h = 226, as for "ab". Shorter names hash by length alone.
int HashBucket(std::string_view name) {
  // Folding keeps the length; only the first and the second-to-last byte are needed, folded
  // where they start a character.
  size_t len = name.size();
  uint32_t h = static_cast<uint32_t>(len) * 16u;
  if (len >= 2) {
    auto fold = [](uint8_t b) { return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 32) : b; };
    h += fold(static_cast<uint8_t>(name[0]));
    size_t i = 0;
    bool trail = false;
    // Walks bytes up to len-3 only to learn whether byte len-2 trails a lead byte; a byte right
    // after a lead is a trail and never counts as a lead itself.
    while (i < len - 2) {
      trail = !trail && IsLeadByte(static_cast<uint8_t>(name[i]));
      ++i;
    }
    uint8_t b = static_cast<uint8_t>(name[len - 2]);
    h += trail ? b : fold(b);
  }
  return static_cast<int>(h % 256u);
}

// Unlinking before the change lets ItemUnlinked see the old name and ItemLinked the new one; an
// identical name keeps its chain place, but a change of case alone still relinks.
void THashCollectionItem::SetName(const std::string& name) {
  if (name == name_) return;
  if (owner_) owner_->Unlink(this);
  name_ = name;
  if (owner_) owner_->Link(this);
}

void THashCollectionBase::Link(THashCollectionItem* item) {
  item->bucket_ = HashBucket(item->name_);
  THashCollectionItem*& head = heads_[static_cast<size_t>(item->bucket_)];
  item->prev_ = nullptr;
  item->next_ = head;
  if (head) head->prev_ = item;
  head = item;
  ItemLinked(item);
}

void THashCollectionBase::Unlink(THashCollectionItem* item) {
  ItemUnlinked(item);
  if (item->prev_) {
    item->prev_->next_ = item->next_;
  } else {
    heads_[static_cast<size_t>(item->bucket_)] = item->next_;
  }
  if (item->next_) item->next_->prev_ = item->prev_;
  item->prev_ = item->next_ = nullptr;
}

// The new index is Count() before the push; owner_ lets later renames relink here.
THashCollectionItem* THashCollectionBase::AddItem(std::unique_ptr<THashCollectionItem> item) {
  if (!item) throw EVornError("hash collection: null item");
  THashCollectionItem* p = item.get();
  p->owner_ = this;
  p->position_ = Count();
  items_.push_back(std::move(item));
  Link(p);
  return p;
}

// Only one bucket is walked; as items link at the head, among names equal up to case the one last
// added or renamed is found.
int THashCollectionBase::IndexOfName(std::string_view name) const {
  for (const THashCollectionItem* p = heads_[static_cast<size_t>(HashBucket(name))]; p; p = p->next_) {
    if (SameText(p->name_, name)) return p->position_;
  }
  return -1;
}

// Later positions are renumbered first; the detached item gets no owner and -1, so renaming it
// afterwards leaves this collection alone.
std::unique_ptr<THashCollectionItem> THashCollectionBase::Extract(int index) {
  if (index < 0 || index >= Count()) throw EVornError("hash collection: index out of range");
  auto it = items_.begin() + index;
  std::unique_ptr<THashCollectionItem> item = std::move(*it);
  items_.erase(it);
  for (size_t i = static_cast<size_t>(index); i < items_.size(); ++i) items_[i]->position_ = static_cast<int>(i);
  Unlink(item.get());
  item->owner_ = nullptr;
  item->position_ = -1;
  return item;
}

void THashCollectionBase::Delete(int index) { Extract(index); }

// Sorted by falling position without duplicates, the back holds the lowest position. Freed slots
// stay null until compaction: deleting positions 1 and 3 of five items moves 2 to 1 and 4 to 2,
// leaving three. Items are destroyed only once the list is whole again.
void THashCollectionBase::DeleteItems(std::vector<THashCollectionItem*> items) {
  std::erase_if(items, [this](const THashCollectionItem* p) { return !p || p->owner_ != this; });
  if (items.empty()) return;
  std::sort(items.begin(), items.end(),
            [](const THashCollectionItem* a, const THashCollectionItem* b) { return a->position_ > b->position_; });
  items.erase(std::unique(items.begin(), items.end()), items.end());
  const size_t first = static_cast<size_t>(items.back()->position_);
  std::vector<std::unique_ptr<THashCollectionItem>> freed;
  freed.reserve(items.size());
  for (THashCollectionItem* p : items) {
    Unlink(p);
    freed.push_back(std::move(items_[static_cast<size_t>(p->position_)]));
  }
  // Close the gaps from the first freed position on; earlier items keep their places.
  size_t w = first;
  for (size_t r = first; r < items_.size(); ++r) {
    if (!items_[r]) continue;
    if (w != r) items_[w] = std::move(items_[r]);
    items_[w]->position_ = static_cast<int>(w);
    ++w;
  }
  items_.resize(w);
  for (auto& item : freed) {
    item->owner_ = nullptr;
    item->position_ = -1;
    item.reset();
  }
}

// No ItemUnlinked is sent per item; derived indexes reset on ItemsCleared alone.
void THashCollectionBase::Clear() {
  // Free in index order, as the owning list does.
  for (auto& item : items_) {
    item->owner_ = nullptr;
    item.reset();
  }
  items_.clear();
  heads_.fill(nullptr);
  ItemsCleared();
}

}  // namespace vorn
