// The sound-buffer mixer: playback of Ogg, wave, Windows Media, CD and video sound with
// volume and pan in hundredths of a decibel, looping from a repeat position, and an exact
// audible position: the DirectSound path of game.ini. Sources are converted to 44 100 Hz 16-bit stereo and
// mixed in chunks of 40 ms, two queued ahead on the output port, by a step every 10 ms (a
// thread with a real device, the game clock otherwise). Each voice remembers which frames of
// the port carry which frames of its source, so its position is the one being heard. All
// calls are thread-safe; decoders are read by the step only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio_output.h"
#include "media/pcm_decoder.h"

namespace vorn {

// DirectSound's scales: 0 full, -10000 silent (volume), negative pans attenuate the right
// channel and positive ones the left. Out-of-range values are clamped.
constexpr int kSilentVolume = -10000;
// Q15 gain of a level in hundredths of a decibel (0 -> 32768); -10000 and below -> 0.
int DecibelGain(int hundredthsDb);

class SoundVoice;

class VoiceMixer {
 public:
  static constexpr uint32_t kChunkMs = 40;
  static constexpr uint32_t kPeriodMs = 10;

  explicit VoiceMixer(AudioOutput& output);
  ~VoiceMixer();
  VoiceMixer(const VoiceMixer&) = delete;
  VoiceMixer& operator=(const VoiceMixer&) = delete;

  // A stopped voice over the source (converted to the output format when needed). The
  // first voice opens the output and starts the step.
  SoundVoice* Add(std::unique_ptr<PcmDecoder> source);
  void Remove(SoundVoice* voice);

  void Play(SoundVoice* voice);   // from where it stands; an ended voice starts over
  void Pause(SoundVoice* voice);
  void Stop(SoundVoice* voice);   // not playing, not paused, position kept
  bool IsPlaying(const SoundVoice* voice) const;  // started, not paused, not ended
  bool IsPaused(const SoundVoice* voice) const;
  // Not looping, and everything of it has been heard.
  bool IsEnd(const SoundVoice* voice) const;
  uint32_t LengthMs(const SoundVoice* voice) const;
  uint32_t PositionMs(const SoundVoice* voice) const;
  int64_t PositionFrames(const SoundVoice* voice) const;
  void SetPositionMs(SoundVoice* voice, int64_t ms);  // negative -> 0; past the end -> the end
  void SetVolume(SoundVoice* voice, int hundredthsDb);
  int Volume(const SoundVoice* voice) const;
  void SetPan(SoundVoice* voice, int hundredthsDb);
  int Pan(const SoundVoice* voice) const;
  // An extra linear factor (Q15, 0..32768) on top of volume and pan.
  void SetLinearGain(SoundVoice* voice, int q15);
  void SetLooping(SoundVoice* voice, bool loop);
  bool Looping(const SoundVoice* voice) const;
  void SetRepeatMs(SoundVoice* voice, int64_t ms);
  uint32_t RepeatMs(const SoundVoice* voice) const;

  // One step: release played chunks, keep two queued while a voice plays.
  void QueueStep();
  size_t VoiceCount() const;

 private:
  struct PoolEntry {
    std::unique_ptr<AudioChunk> chunk;
    bool used = false;
  };
  void EnsureStarted();
  bool MixVoice(SoundVoice& voice, int16_t* chunk, uint64_t chunkStart);
  int64_t AudibleFrame(const SoundVoice& voice, uint64_t played) const;
  static void UpdateGains(SoundVoice& voice);

  AudioOutput& output_;
  size_t chunkFrames_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<SoundVoice>> voices_;
  std::vector<AudioChunk*> queued_;
  std::vector<PoolEntry> pool_;
  uint64_t writtenFrames_ = 0;  // frames written to the port so far
  OutputPort* port_ = nullptr;
  std::unique_ptr<MixTimer> timer_;
};

}  // namespace vorn
