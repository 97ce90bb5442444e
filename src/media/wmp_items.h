// Windows Media sound (".wma", ".asf", ".wmv" as sound): the whole file is loaded into memory
// and decoded by FFmpeg, then played through the sound-buffer mixer. TWmpManager owns them.
#pragma once

#include <string>

#include "media/media_context.h"
#include "media/media_item.h"
#include "media/voice_item.h"
#include "media/voice_mixer.h"

namespace vorn {

class TWmpManager;

class TWmpItem final : public TVoiceItem<TDMediaItem> {
 public:
  // Raises the file manager's error for a missing file, "サウンドデータが不正です" for data
  // FFmpeg cannot decode (with the reason as a warning line).
  TWmpItem(TWmpManager& manager, const std::string& name, const MediaContext& context);
};

class TWmpManager final : public TMediaManager {
 public:
  explicit TWmpManager(const MediaContext& context) : context_(context) {}
  ~TWmpManager() override { FreeItems(); }
  TWmpItem* AddItem(const std::string& name);
  void Restore() {}

 private:
  MediaContext context_;
};

// TWaveItem: the plain wave item, a loop flag and its playing and paused states, nothing
// audible. TWaveManager holds them (the engine frees it with the other managers).
class TWaveItem final : public TDMediaItem {
 public:
  using TDMediaItem::TDMediaItem;
  bool GetAutoRepeat() override { return loop_; }
  void SetAutoRepeat(bool repeat) override { loop_ = repeat; }
  bool IsPlaying() override { return playing_; }
  bool IsPaused() override { return paused_; }
  void Play() override;
  void Pause() override { paused_ = true; }

 private:
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
};

class TWaveManager final : public TMediaManager {
 public:
  TWaveManager() = default;
  ~TWaveManager() override { FreeItems(); }
  TWaveItem* AddItem();
};

}  // namespace vorn
