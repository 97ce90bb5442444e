// The one sound output of the player. The mixers (the wave mixer and the sound-buffer mixer)
// each write chunks of mixed 44 100 Hz 16-bit stereo into a port, as to a wave-out device;
// the output adds the ports' chunks together with saturation and plays the sum on the
// platform's sound device. Without a real device (the headless null device, or a device
// that failed to open) the output is paced by the game clock instead: once per frame the
// engine calls AdvanceTo, which renders exactly the samples of the time that passed and
// runs the mixers' periodic steps at their times, on the engine's thread, deterministically.
// Everything rendered can be recorded to a wave file (--record-audio).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "resources/file_stream.h"

namespace vorn {

class AudioOutput;

// One block of mixed samples written to a port. The output sets `done` once every frame of
// it was rendered (or the port was reset); until then its memory belongs to the output.
struct AudioChunk {
  std::vector<int16_t> samples;  // interleaved left, right
  size_t frames = 0;             // frames in use (<= samples.size() / 2)
  size_t consumed = 0;           // frames already rendered
  bool queued = false;
  bool done = false;
};

// A wave-out device of one mixer: chunks play in the order written.
class OutputPort {
 public:
  // Queues the chunk after the ones written before (waveOutWrite).
  void Write(AudioChunk& chunk);
  // Drops every queued chunk, marking it done (waveOutReset).
  void Reset();
  bool IsDone(const AudioChunk& chunk) const;
  // Frames rendered from this port since it was opened.
  uint64_t PlayedFrames() const;

 private:
  friend class AudioOutput;
  explicit OutputPort(AudioOutput& output) : output_(output) {}
  AudioOutput& output_;
  std::vector<AudioChunk*> queue_;  // guarded by the output's lock
  uint64_t played_ = 0;
};

// A periodic step: a thread of its own with a real device, else run by AdvanceTo.
class MixTimer {
 public:
  virtual ~MixTimer() = default;
  // Stops the steps; returns after a running step has finished. Must not be called while
  // holding a lock that the step takes.
  virtual void Stop() = 0;
};

struct AudioOutputOptions {
  AudioDevice* device = nullptr;  // null: paced silent output
  Clock* clock = nullptr;         // the platform clock (real devices time their mixers with it)
  std::function<uint32_t()> gameClock;  // the engine's GameClock (null: 0)
  std::string recordPath;         // --record-audio; empty: no recording
  // One line for the user (the device did not open); engine text.
  std::function<void(const std::string&)> warn;
};

class AudioOutput {
 public:
  explicit AudioOutput(AudioOutputOptions options);
  // Finishes the recording and closes the device.
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts the output once: the device when there is one and it opens, else (with one
  // warning) the paced silent output, whose time starts at the game clock's. Main thread.
  // Raises EVornError only when the recording cannot be created.
  void Open();
  bool IsOpen() const { return open_; }
  // True when the game clock paces the output (no device thread exists).
  bool Paced() const { return paced_; }

  // The mixers' clock in milliseconds: the platform clock with a real device, else the
  // paced output's own time (which AdvanceTo moves).
  uint32_t NowMs() const;

  // Once per frame with the game clock. Paced: renders the samples of the time since the
  // last call (total frames = game clock x 44.1, rounded down) and runs the mixer steps that
  // fall due on the way, each at its time. With a real device it only writes what was
  // recorded meanwhile. Main thread.
  void AdvanceTo(uint32_t gameClockMs);

  OutputPort* OpenPort();
  void ClosePort(OutputPort* port);  // resets it first

  // Calls `step` every periodMs milliseconds from now on.
  std::unique_ptr<MixTimer> StartTimer(uint32_t periodMs, std::function<void()> step);

  // Adds every port's queued samples into `out` (zeroed first) and advances the ports. The
  // device thread calls it; so does AdvanceTo when paced.
  void Render(int16_t* out, size_t frames);

  // Writes the recording's header and renames it into place; later rendering is not
  // recorded. Raises EVornError when the file cannot be written.
  void FinishRecording();
  const std::string& RecordPath() const { return recordPath_; }

 private:
  friend class OutputPort;
  class ThreadTimer;
  class PacedTimer;
  void FlushRecording();

  AudioDevice* device_;
  Clock* clock_;
  std::function<void(const std::string&)> warn_;
  std::function<uint32_t()> gameClock_;
  bool open_ = false;
  bool paced_ = true;

  mutable std::mutex lock_;  // ports, their queues and chunks' progress, recorded samples
  std::vector<std::unique_ptr<OutputPort>> ports_;
  std::vector<int16_t> mixBuffer_;

  // Paced output: its time (the game clock, unwrapped) and the frames rendered up to it.
  uint64_t pacedTime_ = 0;
  uint64_t pacedFrames_ = 0;
  std::vector<PacedTimer*> pacedTimers_;
  std::vector<uint8_t> pullBuffer_;

  // Recording.
  std::string recordPath_;
  std::string recordTemp_;
  std::unique_ptr<FileStream> recordFile_;
  uint64_t recordedBytes_ = 0;
  std::vector<int16_t> recordPending_;  // rendered by the device thread, not yet written
  bool recordFailed_ = false;
};

}  // namespace vorn
