// The wave mixer on a paced output: chunk geometry, the expansion table, saturation,
// volume, looping from a repeat position, the finished delay and the audible position, and
// the cases where damaged or odd data must neither hang nor crash.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "media/ogg_items.h"
#include "media/wav_mix.h"
#include "media/wav_out.h"
#include "support/media_fixtures.h"

namespace vorn {
namespace {

using testing::MemoryPcm;
using testing::PacedOutput;

// 16-bit stereo at 44 100 Hz whose frame i holds (i, -i) (mod 30000).
std::vector<uint8_t> Ramp(size_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<int16_t>(i % 30000);
    s[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(i % 30000));
  }
  return testing::AsBytes(s);
}

const PcmFormat kStereo = PcmFormat::Pcm(44100, 2, 16);

struct Sound {
  std::unique_ptr<TOggStream> stream;
  TWavBuffer* buffer = nullptr;
  MemoryPcm* pcm = nullptr;
};

Sound AddSound(TWavOut& mixer, const PcmFormat& format, std::vector<uint8_t> data, int64_t claimed = -1,
               bool stall = false) {
  auto pcm = std::make_unique<MemoryPcm>(format, std::move(data), claimed, stall);
  Sound s;
  s.pcm = pcm.get();
  s.stream = std::make_unique<TOggStream>(std::move(pcm));
  s.buffer = mixer.AddBuffer(format, s.stream.get());
  return s;
}

class WavOutTest : public ::testing::Test {
 protected:
  PacedOutput out_;
  TWavOut mixer_{*out_.output, 100};
  void SetUp() override { ASSERT_TRUE(mixer_.Open(true)); }
  // The frames that followed the first mixing step (at 25 ms), for `ms` more milliseconds.
  std::vector<int16_t> MixFor(uint32_t ms) {
    out_.Advance(25);
    const size_t start = out_.Samples().size();
    out_.Advance(ms);
    return std::vector<int16_t>(out_.Samples().begin() + static_cast<ptrdiff_t>(start), out_.Samples().end());
  }
};

TEST(WavOutGeometry, ChunksFollowTheDelay) {
  PacedOutput out;
  struct Case {
    int delay;
    size_t chunk;
    uint32_t period;
  };
  for (const Case& c : {Case{100, 17640, 25}, Case{300, 52920, 75}, Case{500, 88200, 125}}) {
    TWavOut mixer(*out.output, c.delay);
    EXPECT_EQ(mixer.ChunkBytes(), c.chunk) << c.delay;
    EXPECT_EQ(mixer.PeriodMs(), c.period) << c.delay;
    EXPECT_FALSE(mixer.IsOpen());
    ASSERT_TRUE(mixer.Open(true));
    EXPECT_FALSE(mixer.Open(true)) << "a second Open reports the mixer already open";
    EXPECT_GE(mixer.PoolSize(), 4u);
  }
}

TEST_F(WavOutTest, AMono22kSoundFillsAChunkFromAQuarterOfItsBytes) {
  std::vector<int16_t> src(20000);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<int16_t>(i);
  Sound s = AddSound(mixer_, PcmFormat::Pcm(22050, 1, 16), testing::AsBytes(src));
  s.buffer->Play();
  out_.Advance(25);
  // Two chunks were mixed at the first step, each from 17640 / 4 source bytes.
  EXPECT_EQ(s.buffer->ReadPos(), 2 * 17640 / 4);
  const size_t start = out_.Samples().size();
  out_.Advance(100);
  const std::vector<int16_t> mixed(out_.Samples().begin() + static_cast<ptrdiff_t>(start), out_.Samples().end());
  ASSERT_GE(mixed.size(), 4000u);
  for (size_t frame = 0; frame < 2000; ++frame) {
    ASSERT_EQ(mixed[2 * frame], src[frame / 2]) << frame;
    ASSERT_EQ(mixed[2 * frame + 1], src[frame / 2]) << frame;
  }
}

TEST_F(WavOutTest, EightBitSamplesBecomeSixteenBit) {
  Sound s = AddSound(mixer_, PcmFormat::Pcm(44100, 1, 8), {0, 128, 255, 1});
  s.buffer->Play();
  const std::vector<int16_t> mixed = MixFor(10);
  const std::vector<int16_t> expected = {-32768, -32768, 0, 0, 32512, 32512, -32512, -32512};
  ASSERT_GE(mixed.size(), expected.size());
  EXPECT_EQ(std::vector<int16_t>(mixed.begin(), mixed.begin() + 8), expected);
}

TEST_F(WavOutTest, TwoFullScaleSoundsSaturateInsteadOfWrapping) {
  std::vector<int16_t> loud(2000, 30000);
  Sound a = AddSound(mixer_, kStereo, testing::AsBytes(loud));
  Sound b = AddSound(mixer_, kStereo, testing::AsBytes(loud));
  a.buffer->Play();
  b.buffer->Play();
  const std::vector<int16_t> mixed = MixFor(10);
  EXPECT_EQ(mixed[0], 32767);
  EXPECT_EQ(mixed[1], 32767);
}

TEST_F(WavOutTest, VolumeScalesBySixteenthsOfTheSample) {
  struct Case {
    int volume;
    int16_t expected;
  };
  for (const Case& c : {Case{128, 5000}, Case{255, 10000}, Case{256, 10000}, Case{0, 0}, Case{300, 10000}}) {
    PacedOutput out;
    TWavOut mixer(*out.output, 100);
    mixer.Open(true);
    Sound s = AddSound(mixer, kStereo, testing::AsBytes(std::vector<int16_t>(2000, 10000)));
    s.buffer->SetVolume(c.volume);
    s.buffer->Play();
    out.Advance(30);
    ASSERT_EQ(out.Samples().size(), 2 * 1323u);
    EXPECT_EQ(out.Samples()[2 * 1200], c.expected) << c.volume;  // mixing began at 25 ms
  }
}

TEST(OggWaveVolume, ItemVolumesOnTheMixerScale) {
  struct Case {
    int32_t item;
    int mixer;
  };
  for (const Case& c : {Case{0, 256}, Case{-2500, 128}, Case{-5000, 0}, Case{-6000, 0}, Case{-10000, 0},
                        Case{1000, 256}, Case{-1, 255}, Case{INT32_MIN, 0}})
    EXPECT_EQ(OggWaveVolume(c.item), c.mixer) << c.item;
}

TEST_F(WavOutTest, ALoopContinuesFromItsRepeatPositionWithoutAGap) {
  // 2500 frames; the repeat position is byte 1000 (frame 250).
  Sound s = AddSound(mixer_, kStereo, Ramp(2500));
  s.buffer->SetLooping(true);
  s.buffer->SetRepeatPos(1000);
  s.buffer->Play();
  const std::vector<int16_t> mixed = MixFor(100);
  ASSERT_GE(mixed.size(), 2 * 4410u);
  for (size_t frame = 0; frame < 4410; ++frame) {
    const size_t source = frame < 2500 ? frame : 250 + (frame - 2500) % 2250;
    ASSERT_EQ(mixed[2 * frame], static_cast<int16_t>(source)) << frame;
  }
  EXPECT_FALSE(s.buffer->Finished());
}

TEST_F(WavOutTest, ALoopEndingExactlyAtAChunkEndGoesOnWithoutAGap) {
  // Exactly one chunk of source: every read ends at the very end of the stream.
  Sound s = AddSound(mixer_, kStereo, Ramp(4410));
  s.buffer->SetLooping(true);
  s.buffer->Play();
  out_.Advance(25);
  for (int step = 0; step < 12; ++step) out_.Advance(25);
  const std::vector<int16_t>& all = out_.Samples();
  const size_t first = 25 * 441 / 10;  // the first chunk starts after the first step
  for (size_t frame = first; frame < all.size() / 2; ++frame)
    ASSERT_EQ(all[2 * frame], static_cast<int16_t>((frame - first) % 4410)) << frame;
  EXPECT_FALSE(s.buffer->Finished());
  EXPECT_FALSE(s.buffer->IsFinished());
}

TEST_F(WavOutTest, ASoundIsFinishedOnlyTwoDelaysAndTenMillisecondsAfterItsLastMixing) {
  Sound s = AddSound(mixer_, kStereo, Ramp(100));
  s.buffer->Play();
  out_.Advance(25);  // mixed at 25 ms; the read reached the end
  EXPECT_TRUE(s.buffer->Finished());
  EXPECT_FALSE(s.buffer->IsFinished());
  out_.Advance(210);  // 210 ms after: not yet more than 2 x 100 + 10
  EXPECT_FALSE(s.buffer->IsFinished());
  out_.Advance(1);
  EXPECT_TRUE(s.buffer->IsFinished());
}

TEST_F(WavOutTest, TheAudiblePositionRunsOneDelayBehindTheRead) {
  Sound s = AddSound(mixer_, kStereo, Ramp(44100));
  s.buffer->Play();
  out_.Advance(25);
  // Two chunks read at 25 ms; one delay of output stands between the read and the ear.
  EXPECT_EQ(s.buffer->ReadPos(), 2 * 17640);
  EXPECT_EQ(s.buffer->PlayedBytes(), 17640);
  out_.Advance(10);
  EXPECT_EQ(s.buffer->PlayedBytes(), 17640 + 1764);
}

TEST_F(WavOutTest, OnlyStartedSoundsAreMixed) {
  Sound idle = AddSound(mixer_, kStereo, Ramp(44100));
  Sound playing = AddSound(mixer_, kStereo, testing::AsBytes(std::vector<int16_t>(88200, 0)));
  playing.buffer->Play();
  const std::vector<int16_t> mixed = MixFor(50);
  EXPECT_EQ(idle.buffer->ReadPos(), 0);
  EXPECT_EQ(testing::Peak(mixed, 0), 0);
  // A paused sound stays where it was.
  idle.buffer->Play();
  out_.Advance(25);
  idle.buffer->Pause();
  const int64_t at = idle.buffer->ReadPos();
  out_.Advance(200);
  EXPECT_EQ(idle.buffer->ReadPos(), at);
}

TEST_F(WavOutTest, UnsupportedFormatsAreSilentAndFormatsWithoutFramesCannotDivide) {
  PcmFormat noFrames = PcmFormat::Pcm(44100, 2, 16);
  noFrames.blockAlign = 0;
  noFrames.channels = 0;
  Sound odd = AddSound(mixer_, PcmFormat::Pcm(48000, 2, 16), Ramp(1000));
  Sound empty = AddSound(mixer_, noFrames, Ramp(1000));
  odd.buffer->Play();
  empty.buffer->Play();
  const std::vector<int16_t> mixed = MixFor(100);
  EXPECT_EQ(testing::Peak(mixed, 0), 0);
  EXPECT_EQ(empty.buffer->PlayedBytes(), 0);
  empty.buffer->Seek(1001);
  EXPECT_EQ(empty.buffer->ReadPos(), 1001);
}

TEST_F(WavOutTest, PositionsAreWholeFrames) {
  Sound s = AddSound(mixer_, kStereo, Ramp(1000));
  s.buffer->Seek(1003);
  EXPECT_EQ(s.buffer->ReadPos(), 1000);
  s.buffer->SetRepeatPos(7);
  EXPECT_EQ(s.buffer->RepeatPos(), 4);
  s.buffer->SetRepeatPos(-5);
  EXPECT_EQ(s.buffer->RepeatPos(), 0);
}

// Data that loops without end, or that a decoder cannot deliver, must leave the step.
TEST_F(WavOutTest, DamagedOrOddLoopsNeverSpinUnderTheLock) {
  struct Case {
    const char* what;
    int64_t claimed;
    bool stall;
    int64_t repeat;
  };
  for (const Case& c : {Case{"repeat position past the end", -1, false, 1 << 20},
                        Case{"repeat position at the end", -1, false, 4000},
                        Case{"data shorter than it claims", 400000, false, 0},
                        Case{"decoder that returns nothing", -1, true, 0}}) {
    PacedOutput out;
    TWavOut mixer(*out.output, 100);
    mixer.Open(true);
    Sound s = AddSound(mixer, kStereo, Ramp(1000), c.claimed, c.stall);
    s.buffer->SetLooping(true);
    s.buffer->SetRepeatPos(c.repeat);
    s.buffer->Play();
    out.Advance(500);
    EXPECT_LT(s.pcm->reads, 200) << c.what;
    if (!c.stall) {
      // The loop plays on from the start when its repeat position cannot be reached.
      const std::vector<int16_t>& all = out.Samples();
      const size_t first = 25 * 441 / 10;
      for (size_t frame = first; frame < first + 3000; ++frame)
        ASSERT_EQ(all[2 * frame], static_cast<int16_t>((frame - first) % 1000)) << c.what << " " << frame;
    }
  }
}

TEST(WavOutThread, CloseWaitsForTheStepWithoutHoldingTheLock) {
  // A device that opens for real, so the step runs on a thread of its own.
  class RealDevice final : public AudioDevice {
   public:
    bool Open(const AudioFormat&) override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    AudioFormat Format() const override { return {}; }
    void SetFill(FillCallback) override {}
    void Pause(bool) override {}
    void Close() override { open_ = false; }
    bool open_ = false;
  } device;
  AudioOutputOptions options;
  options.device = &device;
  auto clock = CreateSystemClock();
  options.clock = clock.get();
  AudioOutput output(std::move(options));
  for (int round = 0; round < 5; ++round) {
    TWavOut mixer(output, 100);
    ASSERT_TRUE(mixer.Open(true));
    Sound s = AddSound(mixer, kStereo, Ramp(44100));
    s.buffer->SetLooping(true);
    s.buffer->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // Busy the lock from this thread while the step wants it, then close.
    for (int i = 0; i < 100; ++i) (void)s.buffer->PlayedBytes();
    mixer.RemoveBuffer(s.buffer);
    mixer.Close();
    EXPECT_FALSE(mixer.IsOpen());
  }
}

}  // namespace
}  // namespace vorn
