// The wave mixer: buffers, the queue step, mixing and the audible position.
#include "media/wav_out.h"

#include <algorithm>
#include <cstring>

#include "media/wav_mix.h"
#include "resources/numeric.h"

namespace vorn {

namespace {

constexpr int kMinPool = 4;

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// ---- TWavBuffer -------------------------------------------------------------------------

TWavBuffer::TWavBuffer(TWavOut& mixer, const PcmFormat& format, TOggStream* stream)
    : mixer_(mixer), format_(format), stream_(stream) {
  work_.resize(mixer.ChunkBytes());
  expanded_.resize(mixer.ChunkBytes() / 2);
}

int64_t TWavBuffer::Align(int64_t bytes) const {
  // A format without a block size has no frames to align to.
  return format_.blockAlign > 0 ? bytes - bytes % format_.blockAlign : bytes;
}

void TWavBuffer::Play() {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  playing_ = true;
  paused_ = false;
  finished_ = false;
  auto& active = mixer_.active_;
  if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
}

void TWavBuffer::Pause() {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  paused_ = true;
  auto& active = mixer_.active_;
  active.erase(std::remove(active.begin(), active.end(), this), active.end());
}

void TWavBuffer::Seek(int64_t bytes) {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  readPos_ = Align(Clamp64(bytes, 0, stream_->Size()));
}

void TWavBuffer::SetVolume(int volume) {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  volume_ = std::clamp(volume, 0, 256);
}

int TWavBuffer::Volume() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return volume_;
}

bool TWavBuffer::IsFinished() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return finished_ && static_cast<int64_t>(static_cast<uint32_t>(mixer_.NowMs() - lastMix_)) >
                          2 * int64_t{mixer_.DelayMs()} + 10;
}

int64_t TWavBuffer::PlayedBytes() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  if (!mixedOnce_) return readPos_;
  const int64_t d = mixer_.DelayMs();
  const int32_t sinceMix = static_cast<int32_t>(mixer_.NowMs() - lastMix_);
  const int64_t e = std::max<int32_t>(sinceMix, 0);
  if (e > 2 * d) return readPos_;
  const long double perMs =
      static_cast<long double>(format_.bitsPerSample) * format_.channels * format_.samplesPerSec / 8000.0L;
  const int64_t r = RoundHalfEven(perMs * d);
  const int64_t t = RoundHalfEven(perMs * e);
  return Align(Clamp64(readPos_ - r + t, 0, stream_->Size()));
}

bool TWavBuffer::Looping() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return loop_;
}

void TWavBuffer::SetLooping(bool loop) {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  loop_ = loop;
}

int64_t TWavBuffer::RepeatPos() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return repeatPos_;
}

void TWavBuffer::SetRepeatPos(int64_t bytes) {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  repeatPos_ = Align(std::max<int64_t>(bytes, 0));
}

bool TWavBuffer::Playing() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return playing_;
}

bool TWavBuffer::Paused() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return paused_;
}

bool TWavBuffer::Finished() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return finished_;
}

int64_t TWavBuffer::ReadPos() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return readPos_;
}

int64_t TWavBuffer::StreamSize() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return stream_->Size();
}

uint32_t TWavBuffer::LengthMs() const {
  std::lock_guard<std::mutex> hold(mixer_.lock_);
  return stream_->LengthMs();
}

// ---- TWavOut ----------------------------------------------------------------------------

TWavOut::TWavOut(AudioOutput& output, int delayMs)
    : output_(output), delay_(std::max(delayMs, 4)),
      chunkBytes_(static_cast<size_t>(delay_) * kOutputRate * kOutputFrameBytes / 1000) {
  chunkBytes_ -= chunkBytes_ % 8;  // whole output frames, and whole source bytes at every expansion
}

TWavOut::~TWavOut() { Close(); }

bool TWavOut::IsOpen() const {
  std::lock_guard<std::mutex> hold(lock_);
  return timer_ != nullptr;
}

bool TWavOut::Open(bool openDevice) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (timer_) return false;
    if (openDevice) {
      output_.Open();
      port_ = output_.OpenPort();
    }
    while (pool_.size() < kMinPool) {
      pool_.push_back({std::make_unique<AudioChunk>(), false});
      pool_.back().chunk->samples.resize(chunkBytes_ / 2);
    }
  }
  auto timer = output_.StartTimer(PeriodMs(), [this] { QueueStep(); });
  std::lock_guard<std::mutex> hold(lock_);
  timer_ = std::move(timer);
  return true;
}

void TWavOut::Close() {
  std::unique_ptr<MixTimer> timer;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (port_) port_->Reset();
    timer = std::move(timer_);
  }
  // The step takes the lock; it is waited for without holding it.
  if (timer) timer->Stop();
  timer.reset();
  std::lock_guard<std::mutex> hold(lock_);
  active_.clear();
  buffers_.clear();
  // After the reset every written chunk is done; none is in the output's hands any more.
  for (AudioChunk* chunk : queued_) ReleaseChunk(chunk);
  queued_.clear();
  if (port_) output_.ClosePort(port_);
  port_ = nullptr;
}

TWavBuffer* TWavOut::AddBuffer(const PcmFormat& format, TOggStream* stream) {
  std::lock_guard<std::mutex> hold(lock_);
  buffers_.push_back(std::unique_ptr<TWavBuffer>(new TWavBuffer(*this, format, stream)));
  return buffers_.back().get();
}

void TWavOut::RemoveBuffer(TWavBuffer* buffer) {
  std::lock_guard<std::mutex> hold(lock_);
  active_.erase(std::remove(active_.begin(), active_.end(), buffer), active_.end());
  buffers_.erase(std::remove_if(buffers_.begin(), buffers_.end(), [buffer](const auto& b) { return b.get() == buffer; }),
                 buffers_.end());
}

size_t TWavOut::QueuedChunks() const {
  std::lock_guard<std::mutex> hold(lock_);
  return queued_.size();
}

size_t TWavOut::PoolSize() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pool_.size();
}

AudioChunk* TWavOut::TakeChunk() {
  for (PoolEntry& e : pool_) {
    if (!e.used) {
      e.used = true;
      return e.chunk.get();
    }
  }
  pool_.push_back({std::make_unique<AudioChunk>(), true});
  pool_.back().chunk->samples.resize(chunkBytes_ / 2);
  return pool_.back().chunk.get();
}

void TWavOut::ReleaseChunk(AudioChunk* chunk) {
  for (PoolEntry& e : pool_)
    if (e.chunk.get() == chunk) e.used = false;
}

void TWavOut::QueueStep() {
  std::lock_guard<std::mutex> hold(lock_);
  // 1. Chunks the port has played go back to the pool (all of them without a port).
  for (auto it = queued_.begin(); it != queued_.end();) {
    if (!port_ || port_->IsDone(**it)) {
      ReleaseChunk(*it);
      it = queued_.erase(it);
    } else {
      ++it;
    }
  }
  // 2. Keep two chunks queued while anything plays.
  for (int i = 0; i < 2; ++i) {
    if (queued_.size() > 1 || active_.empty()) break;
    AudioChunk* chunk = TakeChunk();
    chunk->frames = chunkBytes_ / kOutputFrameBytes;
    if (MixInto(chunk->samples.data()) && port_) {
      port_->Write(*chunk);
      queued_.push_back(chunk);
    } else {
      ReleaseChunk(chunk);
    }
  }
}

bool TWavOut::MixInto(int16_t* chunk) {
  std::memset(chunk, 0, chunkBytes_);
  bool any = false;
  for (const auto& buffer : buffers_) any = MixBuffer(*buffer, chunk) || any;
  return any;
}

size_t TWavOut::ReadSource(TWavBuffer& b, size_t want) {
  TOggStream& stream = *b.stream_;
  size_t got = 0;
  bool readSinceWrap = true;
  while (got < want) {
    if (b.readPos_ >= stream.Size()) {
      if (!b.loop_ || stream.Size() <= 0) break;
      // A loop that brought nothing since it last wrapped would spin here for ever.
      if (!readSinceWrap) break;
      readSinceWrap = false;
      // A repeat position at or past the end starts the sound over.
      b.readPos_ = b.repeatPos_ < stream.Size() ? b.repeatPos_ : 0;
    }
    if (stream.Position() != b.readPos_) b.readPos_ = stream.Seek(b.readPos_, SeekOrigin::Begin);
    const int64_t n = stream.Read(b.work_.data() + got, static_cast<int64_t>(want - got));
    if (n <= 0) {
      // The data ended before its stated size: the decoder has lowered the size to here.
      if (stream.Size() > b.readPos_) break;
      continue;
    }
    got += static_cast<size_t>(n);
    b.readPos_ += n;
    readSinceWrap = true;
  }
  // A looping sound that read up to its very end goes on from its repeat position in the
  // next chunk, without waiting to be found finished.
  if (b.loop_ && stream.Size() > 0 && b.readPos_ >= stream.Size())
    b.readPos_ = b.repeatPos_ < stream.Size() ? b.repeatPos_ : 0;
  return got;
}

bool TWavOut::MixBuffer(TWavBuffer& b, int16_t* chunk) {
  // Only sounds that were started, are not paused and have not finished take part.
  if (!b.playing_ || b.paused_ || b.finished_ || b.stream_->Size() <= 0) return false;
  const int factor = mix::ExpansionFactor(b.format_);
  if (factor == 0 || b.format_.blockAlign == 0) return false;
  size_t want = chunkBytes_ / static_cast<size_t>(factor);
  want -= want % b.format_.blockAlign;
  const size_t got = ReadSource(b, want);
  const size_t frames = mix::Expand(b.work_.data(), got, b.format_, b.expanded_.data());
  mix::ScaleVolume(b.expanded_.data(), frames * 2, b.volume_);
  mix::AddSaturating(chunk, b.expanded_.data(), frames * 2);
  if (!b.loop_ && b.readPos_ >= b.stream_->Size()) b.finished_ = true;
  b.lastMix_ = NowMs();
  b.mixedOnce_ = true;
  return got > 0;
}

}  // namespace vorn
