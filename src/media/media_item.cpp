// The manager's list operations and the paused-all protocol.
#include "media/media_item.h"

#include <algorithm>

namespace vorn {

bool TDMediaItem::DeferPlay() {
  if (manager_.Enabled()) return false;
  PausedByManager = true;
  return true;
}

TMediaManager::~TMediaManager() { FreeItems(); }

void TMediaManager::FreeItems() {
  // Newest first, so the current CD or MIDI item goes with its own cleanup.
  while (!items_.empty()) {
    Forget(items_.back().get());
    items_.pop_back();
  }
}

bool TMediaManager::Owns(const TDMediaItem* item) const {
  return std::any_of(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
}

void TMediaManager::RemoveItem(TDMediaItem* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
  if (it == items_.end()) return;
  Forget(item);
  // Erase after Forget; the item is destroyed by the erase.
  it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
  if (it != items_.end()) items_.erase(it);
}

void TMediaManager::PauseAll() {
  if ((checksEnabled_ && !enabled_) || pausedAll_) return;
  pausedAll_ = true;
  for (const auto& item : items_) {
    if (item->IsPlaying() && !item->IsPaused() && !item->AtEnd()) {
      item->Pause();
      item->PausedByManager = true;
    } else {
      item->PausedByManager = false;
    }
  }
}

void TMediaManager::ResumeAll() {
  if ((checksEnabled_ && !enabled_) || !pausedAll_) return;
  pausedAll_ = false;
  for (const auto& item : items_) {
    if (!item->PausedByManager) continue;
    item->PausedByManager = false;
    item->Play();
  }
}

void TMediaManager::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  if (!enabled) {
    PauseAll();
    enabled_ = false;
  } else {
    enabled_ = true;
    ResumeAll();
  }
}

}  // namespace vorn
