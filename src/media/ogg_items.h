// Ogg and wave sounds: TOggItem plays through the sound-buffer mixer (DirectSound on),
// TOggWaveItem decodes to PCM for the player's own wave mixer TWavOut (DirectSound off,
// volume on the mixer's 0..256 scale, no pan). TOggManager owns both kinds and the mixer.
#pragma once

#include <memory>
#include <string>

#include "media/media_context.h"
#include "media/media_item.h"
#include "media/ogg_stream.h"
#include "media/voice_item.h"
#include "media/voice_mixer.h"
#include "media/wav_out.h"

namespace vorn {

class TOggManager;

class TCustomOggItem : public TDMediaItem {
 public:
  TCustomOggItem(TOggManager& manager, std::string name);
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// Played by the sound-buffer mixer, with volume, pan, looping from a repeat position and
// the latched end.
class TOggItem final : public TVoiceItem<TCustomOggItem> {
 public:
  // Raises the file manager's error for a missing file, "サウンドデータが不正です" for data
  // no decoder takes (with the reason as a warning line).
  TOggItem(TOggManager& manager, const std::string& name, const MediaContext& context);

  int32_t GetRepeatPos() override { return static_cast<int32_t>(voices_.RepeatMs(voice_)); }
  void SetRepeatPos(int32_t ms) override { voices_.SetRepeatMs(voice_, ms); }
};

class TOggWaveItem final : public TCustomOggItem {
 public:
  TOggWaveItem(TOggManager& manager, const std::string& name, const MediaContext& context, TWavOut& mixer);
  ~TOggWaveItem() override;

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetRepeatPos() override;
  void SetRepeatPos(int32_t ms) override;
  int32_t GetVol() override { return volume_; }
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsEnd() override;
  bool IsPlaying() override;
  bool IsPaused() override { return paused_; }
  void Play() override;
  void Pause() override;
  bool AtEnd() override;

  TWavBuffer* Buffer() const { return buffer_; }
  // Bytes per second of the source (0 for a format without one).
  int64_t BytesPerSecond() const;

 private:
  TWavOut& mixer_;
  std::unique_ptr<TOggStream> stream_;
  TWavBuffer* buffer_ = nullptr;
  int32_t volume_ = 0;
  bool paused_ = false;
};

// The wave mixer's volume for an item volume: ((max(v, -5000) + 5000) x 256) / 5000, with v
// not above 0, so 0 .. 256.
int OggWaveVolume(int32_t volume);

class TOggManager final : public TMediaManager {
 public:
  explicit TOggManager(const MediaContext& context);
  ~TOggManager() override;

  // TOggItem with DirectSound on; otherwise the wave mixer is opened (once) and a
  // TOggWaveItem made. Raises as the item constructors do.
  TCustomOggItem* AddItem(const std::string& name);
  // The sound device was lost and regained: nothing to rebuild here.
  void Restore() {}
  TWavOut& WavOut() { return *wavOut_; }

 private:
  MediaContext context_;
  std::unique_ptr<TWavOut> wavOut_;
};

}  // namespace vorn
