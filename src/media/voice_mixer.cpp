// Voices, their gains, the queue step and the audible position.
#include "media/voice_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/pcm_resampler.h"
#include "media/wav_mix.h"

namespace vorn {

namespace {

// Which port frames (from `at`) carry which source frames (from `from`).
struct Segment {
  // Port frames at..at+count carry source frames from..from+count.
  uint64_t at;
  int64_t from;
  int64_t count;
};

// At 44 100 Hz, 250 ms gives 250 × 44100 / 1000 = 11 025 frames.
int64_t MsToFrames(int64_t ms) { return ms * kOutputRate / 1000; }
// The result is clamped to 0..INT32_MAX, so it fits the uint32 return.
uint32_t FramesToMs(int64_t frames) {
  return static_cast<uint32_t>(std::clamp<int64_t>(frames * 1000 / kOutputRate, 0, INT32_MAX));
}

}  // namespace

// Every field is guarded by the mixer's lock_. readFrame is the next source frame to decode.
// seekPending forces a Seek before the next Read. linear, gainLeft and gainRight are Q15 factors.
class SoundVoice {
 public:
  std::unique_ptr<PcmDecoder> source;
  std::vector<int16_t> work;
  int64_t readFrame = 0;
  bool seekPending = false;
  bool started = false;
  bool paused = false;
  bool finished = false;
  bool loop = false;
  int64_t repeatFrame = 0;
  int volume = 0;
  int pan = 0;
  int linear = 32768;
  int gainLeft = 32768;
  int gainRight = 32768;
  std::deque<Segment> heard;

  int64_t SizeFrames() const { return source->Size() / static_cast<int64_t>(kOutputFrameBytes); }
};

// The gain is 32768 × 10^(dB/20). For example, -600 gives 32768 × 10^-0.3, about 16 423.
int DecibelGain(int hundredthsDb) {
  if (hundredthsDb <= kSilentVolume) return 0;
  if (hundredthsDb >= 0) return 32768;
  return static_cast<int>(std::lround(32768.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

VoiceMixer::VoiceMixer(AudioOutput& output)
    : output_(output), chunkFrames_(kOutputRate * kChunkMs / 1000) {}

// The timer's callback takes lock_, so the timer is moved out under the lock but stopped only
// after the lock is released.
VoiceMixer::~VoiceMixer() {
  std::unique_ptr<MixTimer> timer;
  {
    std::lock_guard<std::mutex> hold(lock_);
    timer = std::move(timer_);
    if (port_) port_->Reset();
  }
  if (timer) timer->Stop();
  if (port_) output_.ClosePort(port_);
}

// Only the first call opens the output and the port. The timer is started outside the lock because
// its callback locks.
void VoiceMixer::EnsureStarted() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (timer_) return;
    output_.Open();
    port_ = output_.OpenPort();
  }
  auto timer = output_.StartTimer(kPeriodMs, [this] { QueueStep(); });
  std::lock_guard<std::mutex> hold(lock_);
  timer_ = std::move(timer);
}

// The work buffer holds one chunk of interleaved stereo samples. The voice starts stopped. The
// returned pointer stays valid until Remove.
SoundVoice* VoiceMixer::Add(std::unique_ptr<PcmDecoder> source) {
  auto voice = std::make_unique<SoundVoice>();
  voice->source = InMixableFormat(std::move(source), false);
  voice->work.resize(chunkFrames_ * 2);
  EnsureStarted();
  std::lock_guard<std::mutex> hold(lock_);
  voices_.push_back(std::move(voice));
  return voices_.back().get();
}

void VoiceMixer::Remove(SoundVoice* voice) {
  std::lock_guard<std::mutex> hold(lock_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [voice](const auto& v) { return v.get() == voice; }),
                voices_.end());
}

size_t VoiceMixer::VoiceCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return voices_.size();
}

// Rewinding also clears heard, so the position reads frame 0 at once instead of the old end.
void VoiceMixer::Play(SoundVoice* v) {
  std::lock_guard<std::mutex> hold(lock_);
  if (v->finished && !v->loop) {
    // Played to its end: a new Play starts it over.
    v->readFrame = 0;
    v->seekPending = true;
    v->heard.clear();
  }
  v->started = true;
  v->paused = false;
  v->finished = false;
}

// A voice that was never started cannot become paused.
void VoiceMixer::Pause(SoundVoice* v) {
  std::lock_guard<std::mutex> hold(lock_);
  if (v->started) v->paused = true;
}

void VoiceMixer::Stop(SoundVoice* v) {
  std::lock_guard<std::mutex> hold(lock_);
  v->started = false;
  v->paused = false;
}

bool VoiceMixer::IsPaused(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return v->paused;
}

// finished only means the last frame was mixed. The end counts once the port has played past the
// last segment. A voice with no segments is at its end immediately.
bool VoiceMixer::IsEnd(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (!v->finished) return false;
  if (v->heard.empty()) return true;
  const Segment& last = v->heard.back();
  return port_ && port_->PlayedFrames() >= last.at + static_cast<uint64_t>(last.count);
}

// IsEnd takes lock_ itself. It is called before locking here because std::mutex is not recursive.
bool VoiceMixer::IsPlaying(const SoundVoice* v) const {
  if (IsEnd(v)) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return v->started && !v->paused;
}

uint32_t VoiceMixer::LengthMs(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return v->source->LengthMs();
}

// The segments are walked in port order. For example, with at 1000, from 5000, count 1764 and
// played 1500, the result is 5000 + 500 = 5500. Before a segment, the result is its first frame;
// past all of them, the end of the last one.
int64_t VoiceMixer::AudibleFrame(const SoundVoice& v, uint64_t played) const {
  if (v.heard.empty()) return v.readFrame;
  for (const Segment& s : v.heard) {
    if (played < s.at) return s.from;  // not heard yet
    if (played < s.at + static_cast<uint64_t>(s.count)) return s.from + static_cast<int64_t>(played - s.at);
  }
  const Segment& last = v.heard.back();
  return last.from + last.count;
}

int64_t VoiceMixer::PositionFrames(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  const uint64_t played = port_ ? port_->PlayedFrames() : 0;
  return AudibleFrame(*v, played);
}

uint32_t VoiceMixer::PositionMs(const SoundVoice* v) const { return FramesToMs(PositionFrames(v)); }

// Clearing heard makes the position report the new place at once. Chunks already queued still play
// their old audio.
void VoiceMixer::SetPositionMs(SoundVoice* v, int64_t ms) {
  std::lock_guard<std::mutex> hold(lock_);
  v->readFrame = std::clamp<int64_t>(MsToFrames(std::max<int64_t>(ms, 0)), 0, v->SizeFrames());
  v->seekPending = true;
  v->finished = false;
  v->heard.clear();
}

// Pan attenuates only the opposite side. With pan -600, right is scaled by 16 423/32 768 and left
// is unchanged. The linear factor then applies to both sides.
void VoiceMixer::UpdateGains(SoundVoice& v) {
  const int base = DecibelGain(v.volume);
  int left = base, right = base;
  if (v.pan < 0) right = right * DecibelGain(v.pan) / 32768;
  if (v.pan > 0) left = left * DecibelGain(-v.pan) / 32768;
  v.gainLeft = left * v.linear / 32768;
  v.gainRight = right * v.linear / 32768;
}

void VoiceMixer::SetVolume(SoundVoice* v, int hundredthsDb) {
  std::lock_guard<std::mutex> hold(lock_);
  v->volume = std::clamp(hundredthsDb, kSilentVolume, 0);
  UpdateGains(*v);
}

int VoiceMixer::Volume(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return v->volume;
}

void VoiceMixer::SetPan(SoundVoice* v, int hundredthsDb) {
  std::lock_guard<std::mutex> hold(lock_);
  v->pan = std::clamp(hundredthsDb, -10000, 10000);
  UpdateGains(*v);
}

int VoiceMixer::Pan(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return v->pan;
}

void VoiceMixer::SetLinearGain(SoundVoice* v, int q15) {
  std::lock_guard<std::mutex> hold(lock_);
  v->linear = std::clamp(q15, 0, 32768);
  UpdateGains(*v);
}

void VoiceMixer::SetLooping(SoundVoice* v, bool loop) {
  std::lock_guard<std::mutex> hold(lock_);
  v->loop = loop;
}

bool VoiceMixer::Looping(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return v->loop;
}

// The repeat point is not checked against the size here. MixVoice falls back to 0 when it lies
// past the end.
void VoiceMixer::SetRepeatMs(SoundVoice* v, int64_t ms) {
  std::lock_guard<std::mutex> hold(lock_);
  v->repeatFrame = MsToFrames(std::max<int64_t>(ms, 0));
}

uint32_t VoiceMixer::RepeatMs(const SoundVoice* v) const {
  std::lock_guard<std::mutex> hold(lock_);
  return FramesToMs(v->repeatFrame);
}

// Fills up to one chunk from readFrame, wrapping to the repeat point when looping. readSinceWrap
// allows only one wrap without a successful read, so a loop that yields nothing cannot spin. The
// source is seeked whenever its position disagrees with readFrame.
bool VoiceMixer::MixVoice(SoundVoice& v, int16_t* chunk, uint64_t chunkStart) {
  if (!v.started || v.paused || v.finished) return false;
  PcmDecoder& source = *v.source;
  size_t got = 0;  // frames
  bool readSinceWrap = true;
  while (got < chunkFrames_) {
    const int64_t size = v.SizeFrames();
    if (v.readFrame >= size) {
      if (!v.loop || size <= 0 || !readSinceWrap) break;
      readSinceWrap = false;
      v.readFrame = v.repeatFrame < size ? v.repeatFrame : 0;
      v.seekPending = true;
    }
    if (v.seekPending || source.Position() != v.readFrame * static_cast<int64_t>(kOutputFrameBytes)) {
      v.readFrame = source.Seek(v.readFrame * static_cast<int64_t>(kOutputFrameBytes)) /
                    static_cast<int64_t>(kOutputFrameBytes);
      v.seekPending = false;
    }
    const size_t n = source.Read(v.work.data() + got * 2, (chunkFrames_ - got) * kOutputFrameBytes) / kOutputFrameBytes;
    if (n == 0) {
      // No bytes while frames remain means the decoder stalled. If the size instead shrank, the
      // loop's top wraps or stops.
      if (v.SizeFrames() > v.readFrame) break;  // a decoder that stalls: give up for this chunk
      continue;
    }
    // Contiguous frames extend the last segment; a jump starts a new one.
    const uint64_t at = chunkStart + got;
    // Frames that follow on in both the port and the source extend the last segment instead of
    // adding a new one.
    if (!v.heard.empty() && v.heard.back().at + static_cast<uint64_t>(v.heard.back().count) == at &&
        v.heard.back().from + v.heard.back().count == v.readFrame)
      v.heard.back().count += static_cast<int64_t>(n);
    else
      v.heard.push_back({at, v.readFrame, static_cast<int64_t>(n)});
    got += n;
    v.readFrame += static_cast<int64_t>(n);
    readSinceWrap = true;
  }
  // The wrap happens now, so the next chunk begins at the repeat point.
  if (v.loop && v.SizeFrames() > 0 && v.readFrame >= v.SizeFrames()) {
    v.readFrame = v.repeatFrame < v.SizeFrames() ? v.repeatFrame : 0;
    v.seekPending = true;
  }
  if (!v.loop && v.readFrame >= v.SizeFrames()) v.finished = true;
  // Only the frames that were read are added. The rest of the chunk keeps what the caller put
  // there.
  mix::AddScaledSaturating(chunk, v.work.data(), got, v.gainLeft, v.gainRight);
  return got > 0;
}

// Chunks the port has finished go back to the pool. Segments already heard are dropped. Up to two
// chunks are kept queued.
void VoiceMixer::QueueStep() {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = queued_.begin(); it != queued_.end();) {
    if (!port_ || port_->IsDone(**it)) {
      for (PoolEntry& e : pool_)
        if (e.chunk.get() == *it) e.used = false;
      it = queued_.erase(it);
    } else {
      ++it;
    }
  }
  // What has been heard is forgotten, except the last segment of each voice.
  const uint64_t played = port_ ? port_->PlayedFrames() : 0;
  // The last segment is kept so AudibleFrame still returns the end once everything was heard.
  for (const auto& v : voices_)
    while (v->heard.size() > 1 && v->heard.front().at + static_cast<uint64_t>(v->heard.front().count) <= played)
      v->heard.pop_front();
  while (queued_.size() < 2 && port_) {
    AudioChunk* chunk = nullptr;
    for (PoolEntry& e : pool_)
      if (!e.used) {
        e.used = true;
        chunk = e.chunk.get();
        break;
      }
    // When no pooled chunk is free, the pool grows by one.
    if (!chunk) {
      pool_.push_back({std::make_unique<AudioChunk>(), true});
      chunk = pool_.back().chunk.get();
      chunk->samples.resize(chunkFrames_ * 2);
    }
    chunk->frames = chunkFrames_;
    std::memset(chunk->samples.data(), 0, chunkFrames_ * kOutputFrameBytes);
    bool any = false;
    // MixVoice comes before || any, so every voice is mixed even after one has contributed.
    for (const auto& v : voices_) any = MixVoice(*v, chunk->samples.data(), writtenFrames_) || any;
    // A chunk no voice filled is not written. writtenFrames_ therefore advances only with real
    // writes.
    if (!any) {
      for (PoolEntry& e : pool_)
        if (e.chunk.get() == chunk) e.used = false;
      break;
    }
    port_->Write(*chunk);
    queued_.push_back(chunk);
    writtenFrames_ += chunkFrames_;
  }
}

}  // namespace vorn
