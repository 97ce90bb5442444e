// TWavOut, the player's own wave mixer: one TWavBuffer per playing sound, each converted to
// 44 100 Hz 16-bit stereo, scaled by its volume (0..256), added with saturation, and queued
// to its output port in chunks of the sound delay D (at most two queued, so the sound runs
// D to 2 x D ms ahead). A periodic step (every D / 4 ms; a thread with a real device, the
// game clock otherwise) refills the queue. One lock guards the buffers, their positions,
// volumes and flags, the queue and the chunk pool; the main thread takes it for every buffer
// operation, the step for all its work.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio_output.h"
#include "media/ogg_stream.h"

namespace vorn {

class TWavOut;

class TWavBuffer {
 public:
  // Each takes the mixer's lock.
  void Play();   // playing, not paused, not finished; joins the active list
  void Pause();  // paused; leaves the active list
  // The read position, aligned down to a whole frame and clamped to the stream.
  void Seek(int64_t bytes);
  void SetVolume(int volume);  // clamped to 0..256
  int Volume() const;
  // The finished flag is set and more than 2 x D + 10 ms passed since the last mixing.
  bool IsFinished() const;
  // The audible position in bytes of the source format.
  int64_t PlayedBytes() const;
  bool Looping() const;
  void SetLooping(bool loop);
  int64_t RepeatPos() const;
  void SetRepeatPos(int64_t bytes);  // aligned down to a whole frame, not below 0
  bool Playing() const;
  bool Paused() const;
  bool Finished() const;  // the flag alone
  int64_t ReadPos() const;
  // The stream's size and length (they drop when the data turns out shorter).
  int64_t StreamSize() const;
  uint32_t LengthMs() const;
  const PcmFormat& Format() const { return format_; }

 private:
  friend class TWavOut;
  TWavBuffer(TWavOut& mixer, const PcmFormat& format, TOggStream* stream);
  int64_t Align(int64_t bytes) const;

  TWavOut& mixer_;
  PcmFormat format_;
  TOggStream* stream_;  // owned by the item; read by the mixing step only
  std::vector<uint8_t> work_;
  std::vector<int16_t> expanded_;
  int64_t readPos_ = 0;
  int volume_ = 256;
  bool finished_ = false;
  uint32_t lastMix_ = 0;
  bool mixedOnce_ = false;
  bool loop_ = false;
  bool paused_ = false;
  bool playing_ = false;
  int64_t repeatPos_ = 0;
};

class TWavOut {
 public:
  // delayMs: the sound delay D (game.ini DelayTime, already one of 100..500).
  TWavOut(AudioOutput& output, int delayMs);
  ~TWavOut();  // closes
  TWavOut(const TWavOut&) = delete;
  TWavOut& operator=(const TWavOut&) = delete;

  // Starts mixing; false when already open. With openDevice the output is opened and a port
  // taken (the output always opens: a missing device means paced silence); without it the
  // step mixes but writes nothing.
  bool Open(bool openDevice);
  // Stops the step (outside the lock), frees every buffer and the queued chunks, gives the
  // port back.
  void Close();
  bool IsOpen() const;

  // Appends a buffer for the stream (owned by the caller, who removes the buffer before
  // freeing the stream).
  TWavBuffer* AddBuffer(const PcmFormat& format, TOggStream* stream);
  void RemoveBuffer(TWavBuffer* buffer);

  int DelayMs() const { return delay_; }
  size_t ChunkBytes() const { return chunkBytes_; }
  uint32_t PeriodMs() const { return static_cast<uint32_t>(delay_ / 4); }
  size_t QueuedChunks() const;
  size_t PoolSize() const;

  // One step of the mixing thread: release finished chunks, then twice, when at most one
  // chunk is queued and a buffer is active, mix a chunk and write it (when anything
  // contributed).
  void QueueStep();
  // Zeroes `chunk` (ChunkBytes() / 2 samples) and adds every contributing buffer; true when
  // any did. The caller holds Lock().
  bool MixInto(int16_t* chunk);

  std::mutex& Lock() const { return lock_; }
  uint32_t NowMs() const { return output_.NowMs(); }

 private:
  friend class TWavBuffer;
  struct PoolEntry {
    std::unique_ptr<AudioChunk> chunk;
    bool used = false;
  };
  AudioChunk* TakeChunk();
  void ReleaseChunk(AudioChunk* chunk);
  bool MixBuffer(TWavBuffer& buffer, int16_t* chunk);
  size_t ReadSource(TWavBuffer& buffer, size_t want);

  AudioOutput& output_;
  int delay_;
  size_t chunkBytes_;
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<TWavBuffer>> buffers_;  // in order of creation
  std::vector<TWavBuffer*> active_;
  std::vector<AudioChunk*> queued_;  // chunks written to the port, oldest first
  std::vector<PoolEntry> pool_;
  OutputPort* port_ = nullptr;
  std::unique_ptr<MixTimer> timer_;
};

}  // namespace vorn
