// The operations of an item played by the sound-buffer mixer, shared by the Ogg items of
// the DirectSound path and the Windows Media items: one voice per item, every operation one
// call on it, and the latched end (true once each time the end is reached).
#pragma once

#include <algorithm>
#include <memory>

#include "media/media_item.h"
#include "media/voice_mixer.h"

namespace vorn {

class EndLatch {
 public:
  bool Report(bool atEnd) {
    const bool first = atEnd && !reported_;
    reported_ = atEnd;
    return first;
  }
  void Clear() { reported_ = false; }

 private:
  bool reported_ = false;
};

template <class Base>
class TVoiceItem : public Base {
 public:
  template <class... BaseArgs>
  TVoiceItem(VoiceMixer& voices, std::unique_ptr<PcmDecoder> decoder, BaseArgs&&... baseArgs)
      : Base(std::forward<BaseArgs>(baseArgs)...), voices_(voices), voice_(voices.Add(std::move(decoder))) {}
  ~TVoiceItem() override { voices_.Remove(voice_); }

  bool GetAutoRepeat() override { return voices_.Looping(voice_); }
  void SetAutoRepeat(bool repeat) override { voices_.SetLooping(voice_, repeat); }
  int32_t GetPan() override { return voices_.Pan(voice_); }
  int32_t GetVol() override { return voices_.Volume(voice_); }
  void SetPan(int32_t pan) override { voices_.SetPan(voice_, pan); }
  void SetVol(int32_t volume) override { voices_.SetVolume(voice_, volume); }
  int32_t GetPosition() override { return static_cast<int32_t>(voices_.PositionMs(voice_)); }
  // Negative -> 0; a new position also clears the end latch.
  void SetPosition(int32_t ms) override {
    voices_.SetPositionMs(voice_, std::max(ms, 0));
    end_.Clear();
  }
  int32_t GetLen() override { return static_cast<int32_t>(voices_.LengthMs(voice_)); }
  bool IsEnd() override { return end_.Report(voices_.IsEnd(voice_)); }
  bool AtEnd() override { return voices_.IsEnd(voice_); }
  bool IsPlaying() override { return voices_.IsPlaying(voice_); }
  bool IsPaused() override { return voices_.IsPaused(voice_); }
  void Play() override {
    if (this->DeferPlay()) return;
    voices_.Play(voice_);
  }
  void Pause() override { voices_.Pause(voice_); }

 protected:
  VoiceMixer& voices_;
  SoundVoice* voice_;
  EndLatch end_;
};

}  // namespace vorn
