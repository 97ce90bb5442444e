// Media test fixtures: PCM decoders over memory that can misbehave the way damaged data
// does, an output paced by a test's clock that keeps what it rendered, and a game folder
// with the media layer over it. The sounds and videos themselves come from media_encoders.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_output.h"
#include "media/pcm_decoder.h"
#include "platform/audio_device.h"
#include "support/media_encoders.h"

namespace vorn::testing {

// PCM held in memory. `claimedBytes` larger than the data makes the decoder find its end
// early (as damaged data does); `stall` makes Read return 0 without lowering the size.
class MemoryPcm final : public PcmDecoder {
 public:
  MemoryPcm(const PcmFormat& format, std::vector<uint8_t> data, int64_t claimedBytes = -1, bool stall = false);
  const PcmFormat& Format() const override { return format_; }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) override;
  size_t Read(void* buffer, size_t n) override;
  int reads = 0;
  int seeks = 0;

 private:
  PcmFormat format_;
  std::vector<uint8_t> data_;
  int64_t size_;
  int64_t position_ = 0;
  bool stall_;
};

// A paced device that keeps everything pulled from it.
class CaptureDevice final : public AudioDevice {
 public:
  bool Open(const AudioFormat& format) override;
  bool IsOpen() const override { return open_; }
  AudioFormat Format() const override { return format_; }
  void SetFill(FillCallback fill) override { fill_ = std::move(fill); }
  void Pause(bool) override {}
  void Close() override { open_ = false; }
  bool IsPaced() const override { return true; }
  void Pull(size_t bytes) override;
  std::vector<int16_t> samples;  // interleaved stereo

 private:
  FillCallback fill_;
  AudioFormat format_;
  bool open_ = false;
};

// An output paced by a test's own game clock, capturing what it renders.
struct PacedOutput {
  PacedOutput();
  // Moves the game clock on by ms and lets the output catch up.
  void Advance(uint32_t ms);
  // The captured samples as frames from `from` (stereo frame index).
  const std::vector<int16_t>& Samples() const { return device.samples; }
  size_t Frames() const { return device.samples.size() / 2; }

  CaptureDevice device;
  uint32_t clock = 0;
  std::vector<std::string> warnings;
  std::unique_ptr<AudioOutput> output;
};

}  // namespace vorn::testing

#include "media/media_layer.h"
#include "resources/engine_state.h"
#include "resources/vr_file_manager.h"
#include "support/player_process.h"

namespace vorn::testing {

// A game folder, its file manager, a paced output and the media layer over them.
struct MediaWorld {
  explicit MediaWorld(MediaSettings settings = {}, MidiSequencerFactory midi = nullptr,
                      std::unique_ptr<CdDriveList> drives = nullptr);
  ~MediaWorld();
  // Writes a file of the game (a virtual name without folders).
  void Put(const std::string& name, const std::vector<uint8_t>& bytes);
  // The output frames rendered from now on, after advancing `ms`.
  std::vector<int16_t> Listen(uint32_t ms);

  test::TempFolder folder;
  EngineState state;
  std::unique_ptr<TVrFileManager> files;
  PacedOutput out;
  std::vector<std::string> warnings;
  std::unique_ptr<MediaLayer> media;
};

}  // namespace vorn::testing
