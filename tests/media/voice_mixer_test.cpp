// The sound-buffer mixer on a paced output: decibel gains, the position being heard, looping
// from a repeat position to the sample, and the end only once everything was heard.
#include <gtest/gtest.h>

#include "media/voice_mixer.h"
#include "support/media_fixtures.h"

namespace vorn {
namespace {

// Stereo frames whose left sample is the frame index (mod 30000).
std::vector<uint8_t> Ramp(size_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(i % 30000);
  return testing::AsBytes(s);
}

TEST(VoiceMixer, DecibelGains) {
  struct Case {
    int level, gain;
  };
  for (const Case& c : {Case{0, 32768}, Case{500, 32768}, Case{-600, 16423}, Case{-2000, 3277}, Case{-2500, 1843},
                        Case{-9999, 0}, Case{-10000, 0}, Case{-20000, 0}})
    EXPECT_NEAR(DecibelGain(c.level), c.gain, c.level == -9999 ? 1 : 0) << c.level;
}

TEST(VoiceMixer, ThePositionIsTheFrameBeingHeardAndTheEndComesWhenAllWasHeard) {
  testing::PacedOutput out;
  VoiceMixer voices(*out.output);
  SoundVoice* v = voices.Add(std::make_unique<testing::MemoryPcm>(OutputFormat(), Ramp(8820)));  // 200 ms
  EXPECT_EQ(voices.LengthMs(v), 200u);
  voices.Play(v);
  out.Advance(10);  // the first step mixes two chunks ahead
  EXPECT_EQ(voices.PositionFrames(v), 0);
  out.Advance(25);
  EXPECT_EQ(voices.PositionFrames(v), 35 * 441 / 10 - 10 * 441 / 10);
  // The frame being heard is the one the output renders at that moment.
  const size_t heard = out.Frames();
  out.Advance(1);
  EXPECT_EQ(out.Samples()[2 * heard], static_cast<int16_t>(voices.PositionFrames(v) - 44));
  out.Advance(150);
  EXPECT_FALSE(voices.IsEnd(v)) << "the last chunks are still playing";
  EXPECT_TRUE(voices.IsPlaying(v));
  out.Advance(60);
  EXPECT_TRUE(voices.IsEnd(v));
  EXPECT_FALSE(voices.IsPlaying(v));
  EXPECT_EQ(voices.PositionMs(v), 200u);
}

TEST(VoiceMixer, ALoopReturnsToItsRepeatPositionToTheSample) {
  testing::PacedOutput out;
  VoiceMixer voices(*out.output);
  SoundVoice* v = voices.Add(std::make_unique<testing::MemoryPcm>(OutputFormat(), Ramp(3000)));
  voices.SetLooping(v, true);
  voices.SetRepeatMs(v, 10);  // frame 441
  voices.Play(v);
  out.Advance(500);
  const size_t first = 10 * 441 / 10;
  for (size_t frame = first; frame < out.Frames(); ++frame) {
    const size_t n = frame - first;
    const size_t expected = n < 3000 ? n : 441 + (n - 3000) % (3000 - 441);
    ASSERT_EQ(out.Samples()[2 * frame], static_cast<int16_t>(expected)) << frame;
  }
  EXPECT_FALSE(voices.IsEnd(v));
  // A new position is heard from there, and a paused voice is silent.
  voices.SetPositionMs(v, 20);
  EXPECT_EQ(voices.PositionFrames(v), 882);
  voices.Pause(v);
  out.Advance(100);
  const size_t silentFrom = out.Frames();
  out.Advance(50);
  EXPECT_EQ(testing::Peak(out.Samples(), 0, silentFrom), 0);
}

}  // namespace
}  // namespace vorn
