// Ports, the device hand-over, the paced output and the recording.
#include "media/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <unistd.h>

#include "media/riff_wave.h"
#include "media/wav_mix.h"
#include "resources/error.h"
#include "resources/file_stream.h"

namespace vorn {

namespace {

// Frames of output in the first `ms` milliseconds.
uint64_t FramesAt(uint64_t ms) { return ms * kOutputRate / 1000; }

// The largest recording a wave header can describe.
constexpr uint64_t kMaxRecordedBytes = 0xFFFFFFFFull - 36 - 0xFFFF;
// Caps each render or pull in AdvanceTo at this many frames, so pullBuffer_ never grows past one
// slice however far the clock jumps.
constexpr size_t kRenderSlice = 4096;  // frames

}  // namespace

// ---- ports ------------------------------------------------------------------------------

void OutputPort::Write(AudioChunk& chunk) {
  // Takes the output's lock, the one Render holds while mixing. A chunk of zero frames is done at
  // once and never queued; any other chunk is held by pointer until Render uses it up or Reset
  // drops it, so it has to outlive its time in the queue.
  std::lock_guard<std::mutex> hold(output_.lock_);
  chunk.consumed = 0;
  chunk.done = chunk.frames == 0;
  chunk.queued = !chunk.done;
  if (chunk.queued) queue_.push_back(&chunk);
}

// Marks every waiting chunk as done and unqueued, so IsDone reports it finished and Render never
// reads it again.
void OutputPort::Reset() {
  std::lock_guard<std::mutex> hold(output_.lock_);
  for (AudioChunk* chunk : queue_) {
    chunk->queued = false;
    chunk->done = true;
  }
  queue_.clear();
}

bool OutputPort::IsDone(const AudioChunk& chunk) const {
  std::lock_guard<std::mutex> hold(output_.lock_);
  return chunk.done;
}

uint64_t OutputPort::PlayedFrames() const {
  std::lock_guard<std::mutex> hold(output_.lock_);
  return played_;
}

// ---- timers -----------------------------------------------------------------------------

class AudioOutput::ThreadTimer final : public MixTimer {
 public:
  // The thread is started in the body, after every member (thread_ is declared last) is already
  // constructed.
  ThreadTimer(uint32_t periodMs, std::function<void()> step) : period_(periodMs), step_(std::move(step)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ThreadTimer() override { Stop(); }
  // The flag is set under the lock so Run cannot miss it between its check and its wait. The join
  // is skipped when Stop runs on the timer's own thread, from inside step_, because a thread
  // cannot join itself.
  void Stop() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

 private:
  // The period is counted from the end of one step to the start of the next. The lock is released
  // around step_ so Stop can set the flag while a step runs.
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
      if (wake_.wait_for(hold, std::chrono::milliseconds(period_), [this] { return stop_; })) break;
      hold.unlock();
      step_();
      hold.lock();
    }
  }
  uint32_t period_;
  std::function<void()> step_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

class AudioOutput::PacedTimer final : public MixTimer {
 public:
  // Registers itself with the output. The first step is due one period after the current paced
  // time. The period is raised to at least 1 so due_ always moves on, for example: paced time 1000
  // and period 0 give period 1 and first due time 1001.
  PacedTimer(AudioOutput& output, uint32_t periodMs, std::function<void()> step)
      : output_(output), period_(std::max<uint32_t>(periodMs, 1)), step_(std::move(step)) {
    due_ = output_.pacedTime_ + period_;
    output_.pacedTimers_.push_back(this);
  }
  ~PacedTimer() override { Stop(); }
  // AdvanceTo only runs timers that are in the list. Removing a timer that is already gone changes
  // nothing, so the destructor can call this again.
  void Stop() override {
    auto& list = output_.pacedTimers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  uint64_t due_;
  AudioOutput& output_;
  uint32_t period_;
  std::function<void()> step_;
};

// ---- the output -------------------------------------------------------------------------

AudioOutput::AudioOutput(AudioOutputOptions options)
    : device_(options.device), clock_(options.clock), warn_(std::move(options.warn)),
      gameClock_(std::move(options.gameClock)),
      recordPath_(std::move(options.recordPath)) {}

// The fill callback is cleared before Close so the device stops calling Render. Recording errors
// are passed to warn_ rather than thrown out of the destructor.
AudioOutput::~AudioOutput() {
  if (open_ && !paced_ && device_) {
    device_->SetFill(nullptr);
    device_->Close();
  }
  try {
    FinishRecording();
  } catch (const EVornError& e) {
    if (warn_) warn_(e.what());
  }
}

// Starts paced at the game clock's time. A paced device keeps the output paced. A device that
// opens normally switches to device-driven mode. With no device, the output stays paced and
// renders into a scratch buffer.
void AudioOutput::Open() {
  if (open_) return;
  open_ = true;
  paced_ = true;
  pacedTime_ = gameClock_ ? gameClock_() : 0;
  pacedFrames_ = FramesAt(pacedTime_);
  if (device_ && device_->IsPaced()) {
    device_->Open(AudioFormat{static_cast<int>(kOutputRate), 16, 2});
  } else if (device_ && device_->Open(AudioFormat{static_cast<int>(kOutputRate), 16, 2})) {
    paced_ = false;
  } else if (warn_) {
    warn_("no sound device could be opened; the game plays on without sound");
  }
  if (device_ && device_->IsOpen()) {
    device_->SetFill([this](uint8_t* buffer, size_t bytes) {
      Render(reinterpret_cast<int16_t*>(buffer), bytes / kOutputFrameBytes);
    });
    device_->Pause(false);
  }
  if (!recordPath_.empty()) {
    // Written beside the target and renamed over it when the run ends.
    recordTemp_ = recordPath_ + ".part~" + std::to_string(::getpid());
    recordFile_ = FileStream::TryOpen(recordTemp_, FileStream::Mode::Create);
    if (!recordFile_) throw EVornError("cannot write " + recordPath_);
    // The data length is written as 0 here; FinishRecording rewrites the header at offset 0 with
    // the real size.
    const std::vector<uint8_t> header = WaveHeader(OutputFormat(), 0);
    recordFile_->Write(header.data(), header.size());
  }
}

uint32_t AudioOutput::NowMs() const {
  if (paced_ || !clock_) return static_cast<uint32_t>(pacedTime_);
  return clock_->NowMs();
}

void AudioOutput::AdvanceTo(uint32_t gameClockMs) {
  if (!open_) return;
  if (paced_) {
    // The game clock only moves on (and may wrap at 2^32); a step back counts as none.
    const uint32_t delta = gameClockMs - static_cast<uint32_t>(pacedTime_);
    // Only the low 32 bits of pacedTime_ are compared. Example: pacedTime_ 100 and clock 90 give
    // delta 4294967286, which is over INT32_MAX, so there is no advance. Example: low bits
    // 4294967290 and clock 5 give delta 11.
    const uint64_t end = pacedTime_ + (delta > INT32_MAX ? 0 : delta);
    for (;;) {
      PacedTimer* next = nullptr;
      for (PacedTimer* t : pacedTimers_)
        if (!next || t->due_ < next->due_) next = t;
      // Each pass stops at the earliest due timer if it falls within `end`, otherwise at `end`.
      const uint64_t stop = next && next->due_ <= end ? next->due_ : end;
      // Render the samples up to `stop`.
      while (pacedFrames_ < FramesAt(stop)) {
        // Example: 10000 frames still owed are rendered as 4096, 4096 and 1808.
        const size_t frames = static_cast<size_t>(std::min<uint64_t>(FramesAt(stop) - pacedFrames_, kRenderSlice));
        // Without an open paced device, Render still runs into pullBuffer_, so port queues drain
        // and the recording gets its samples.
        if (device_ && device_->IsPaced() && device_->IsOpen()) {
          device_->Pull(frames * kOutputFrameBytes);
        } else {
          pullBuffer_.resize(frames * kOutputFrameBytes);
          Render(reinterpret_cast<int16_t*>(pullBuffer_.data()), frames);
        }
        pacedFrames_ += frames;
      }
      pacedTime_ = stop;
      // Stops at `end` unless a timer is due exactly then; in that case it runs first and the loop
      // ends below.
      if (stop == end && !(next && next->due_ == end)) break;
      // Every step due now runs, each at its own time, in the order they are due.
      std::vector<PacedTimer*> due;
      // The due timers are gathered before any step runs, so a step that starts or stops timers
      // does not change the list being walked.
      for (PacedTimer* t : pacedTimers_)
        if (t->due_ == stop) due.push_back(t);
      for (PacedTimer* t : due) {
        t->due_ += t->period_;
        t->step_();
      }
      if (stop == end) break;
    }
  }
  // Pending recorded samples are written after every advance, in both modes.
  FlushRecording();
}

// The output owns each port; the returned pointer stays valid until ClosePort.
OutputPort* AudioOutput::OpenPort() {
  std::lock_guard<std::mutex> hold(lock_);
  ports_.push_back(std::unique_ptr<OutputPort>(new OutputPort(*this)));
  return ports_.back().get();
}

// Reset locks the same non-recursive mutex, so it must run before this lock is taken.
void AudioOutput::ClosePort(OutputPort* port) {
  if (!port) return;
  port->Reset();
  std::lock_guard<std::mutex> hold(lock_);
  ports_.erase(std::remove_if(ports_.begin(), ports_.end(), [port](const auto& p) { return p.get() == port; }),
               ports_.end());
}

std::unique_ptr<MixTimer> AudioOutput::StartTimer(uint32_t periodMs, std::function<void()> step) {
  if (paced_) return std::make_unique<PacedTimer>(*this, periodMs, std::move(step));
  return std::make_unique<ThreadTimer>(periodMs, std::move(step));
}

// Each port's queue is mixed in order into the zeroed buffer, two samples per frame, with
// saturation. Example: 4096 frames and a chunk with 1000 left give take 1000, and the next chunk
// fills the other 3096.
void AudioOutput::Render(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> hold(lock_);
  std::memset(out, 0, frames * kOutputFrameBytes);
  for (const auto& port : ports_) {
    size_t at = 0;
    while (at < frames && !port->queue_.empty()) {
      AudioChunk& chunk = *port->queue_.front();
      const size_t take = std::min(frames - at, chunk.frames - chunk.consumed);
      mix::AddSaturating(out + at * 2, chunk.samples.data() + chunk.consumed * 2, take * 2);
      chunk.consumed += take;
      at += take;
      port->played_ += take;
      if (chunk.consumed >= chunk.frames) {
        chunk.done = true;
        chunk.queued = false;
        port->queue_.erase(port->queue_.begin());
      }
    }
  }
  // The mixed output is kept under the lock; FlushRecording writes it to disk outside the lock.
  if (recordFile_ && !recordFailed_) recordPending_.insert(recordPending_.end(), out, out + frames * 2);
}

// The samples are swapped out under the lock, then the disk write runs without it, so Render is
// never blocked by file I/O.
void AudioOutput::FlushRecording() {
  if (!recordFile_) return;
  std::vector<int16_t> samples;
  {
    std::lock_guard<std::mutex> hold(lock_);
    samples.swap(recordPending_);
  }
  if (recordFailed_ || samples.empty()) return;
  uint64_t bytes = samples.size() * sizeof(int16_t);
  if (recordedBytes_ + bytes > kMaxRecordedBytes) {
    // The last write is rounded down to whole 4-byte frames, for example 10 bytes left becomes 8.
    // Later flushes write nothing.
    bytes = (kMaxRecordedBytes - recordedBytes_) & ~uint64_t{3};
    recordFailed_ = true;
    if (warn_) warn_("the sound recording reached the largest size a wave file can hold; it ends here");
  }
  try {
    recordFile_->Write(samples.data(), static_cast<size_t>(bytes));
    recordedBytes_ += bytes;
  } catch (const EVornError& e) {
    recordFailed_ = true;
    if (warn_) warn_(e.what());
  }
}

// Flushes, writes the final size into the header, then renames the temp file over the target. On
// any failure it removes the temp file and throws.
void AudioOutput::FinishRecording() {
  if (!recordFile_) return;
  FlushRecording();
  const std::vector<uint8_t> header = WaveHeader(OutputFormat(), static_cast<uint32_t>(recordedBytes_));
  bool ok = true;
  try {
    recordFile_->WriteAt(0, header.data(), header.size());
    recordFile_->Flush();
  } catch (const EVornError&) {
    ok = false;
  }
  recordFile_.reset();
  if (!ok || !disk::RenameFile(recordTemp_, recordPath_)) {
    disk::RemoveFile(recordTemp_);
    throw EVornError("cannot write " + recordPath_);
  }
}

}  // namespace vorn
