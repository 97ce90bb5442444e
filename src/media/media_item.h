// The media item abstraction: TDMediaItem, one playing (or playable) file with the same
// operations whatever plays it, TVideoItem with the operations of a picture on screen, and
// TMediaManager, the owning list of one kind of item with its enabled and paused-all
// states. Units: milliseconds for positions and lengths; volume and pan in hundredths of a
// decibel (0 full, -10000 silent; negative pans to the left). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/rect.h"

namespace vorn {

class TMediaManager;

class TDMediaItem {
 public:
  explicit TDMediaItem(TMediaManager& manager) : manager_(manager) {}
  virtual ~TDMediaItem() = default;
  TDMediaItem(const TDMediaItem&) = delete;
  TDMediaItem& operator=(const TDMediaItem&) = delete;

  // The base answers 0 or false and ignores setters.
  virtual bool GetAutoRepeat() { return false; }
  virtual void SetAutoRepeat(bool) {}
  virtual int32_t GetRepeatPos() { return 0; }
  virtual void SetRepeatPos(int32_t) {}
  virtual int32_t GetPan() { return 0; }
  virtual int32_t GetVol() { return 0; }
  virtual void SetPan(int32_t) {}
  virtual void SetVol(int32_t) {}
  virtual int32_t GetPosition() { return 0; }
  virtual void SetPosition(int32_t) {}
  virtual int32_t GetLen() { return 0; }
  virtual bool IsEnd() { return false; }
  virtual bool IsPlaying() { return false; }
  virtual bool IsPaused() { return false; }
  virtual void Play() {}
  virtual void Pause() {}

  // Whether the item stands at its end, asked without the side effects of IsEnd (a latched
  // end is not used up, a finished loop is not restarted): the managers' PauseAll asks this.
  virtual bool AtEnd() { return false; }

  TMediaManager& Manager() const { return manager_; }
  // Paused by PauseAll (or started while the manager was switched off); ResumeAll plays it.
  bool PausedByManager = false;

 protected:
  // Play on a switched-off manager starts nothing: the item is only flagged, so that
  // switching the manager on starts it. Returns true when Play must stop there.
  bool DeferPlay();

 private:
  TMediaManager& manager_;
};

class TVideoItem : public TDMediaItem {
 public:
  using TDMediaItem::TDMediaItem;
  virtual int32_t GetSourceHeight() { return 0; }
  virtual int32_t GetSourceWidth() { return 0; }
  virtual bool GetVisible() { return false; }
  virtual void SetVisible(bool) {}
  // True when a new frame is there since the last time it was asked.
  virtual bool NeedPaint() { return false; }
  // Shows `source` (in video pixels) in `dest` (screen pixels) in overlay mode.
  virtual void SetRect(const TRect& source, const TRect& dest) { (void)source, (void)dest; }
  // The current frame (capture mode) in the bit count of SetFrameBitCount; null when there
  // is none yet or the video shows itself (overlay mode). Stands for the device context the
  // original copied the frame from.
  virtual const TCustomDIBX* GetDC() { return nullptr; }
  // Once per main-loop frame (TVideoManager::TickAll).
  virtual void Tick() {}

  // The pixel depth frames are delivered in: 15, 16 or 32 (the default).
  virtual void SetFrameBitCount(int bits) { (void)bits; }
  // Overlay mode: draws the current frame into `screen` at its rectangle when visible.
  virtual void DrawOverlay(TCustomDIBX& screen) { (void)screen; }
  // Overlay mode, visible, with a frame and a rectangle to show it in.
  virtual bool ShowsOverlay() { return false; }
  virtual bool Capturing() const { return true; }
};

class TMediaManager {
 public:
  virtual ~TMediaManager();  // frees its items
  TMediaManager(const TMediaManager&) = delete;
  TMediaManager& operator=(const TMediaManager&) = delete;

  // Frees the item when it is one of this manager's.
  void RemoveItem(TDMediaItem* item);
  // Only when enabled (the video manager: always) and not already paused-all: every item
  // that plays, is not paused and not at its end is paused and flagged; others are unflagged.
  void PauseAll();
  // Only when enabled and paused-all: the flagged items play again and are unflagged.
  void ResumeAll();
  // No change when equal; switching off pauses all first, switching on resumes after.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  bool PausedAll() const { return pausedAll_; }

  size_t Count() const { return items_.size(); }
  TDMediaItem* Item(size_t index) const { return items_.at(index).get(); }
  bool Owns(const TDMediaItem* item) const;

 protected:
  explicit TMediaManager(bool checksEnabled = true) : checksEnabled_(checksEnabled) {}
  template <class T>
  T* Append(std::unique_ptr<T> item) {
    T* raw = item.get();
    items_.push_back(std::move(item));
    return raw;
  }
  // Called before an item is freed (the CD and MIDI managers forget their current item).
  virtual void Forget(TDMediaItem*) {}
  void FreeItems();

 private:
  std::vector<std::unique_ptr<TDMediaItem>> items_;
  bool enabled_ = true;
  bool pausedAll_ = false;
  bool checksEnabled_;
};

}  // namespace vorn
