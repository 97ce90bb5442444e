// The packed-integer forms of the sample arithmetic against their scalar references, and the
// expansion table of the wave mixer.
#include <gtest/gtest.h>

#include <random>

#include "media/wav_mix.h"

namespace vorn {
namespace {

// Deterministic per seed, so each case compares the same data every run; seeds 1 and 2 give
// distinct operands a and b.
std::vector<int16_t> Noise(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int16_t> v(n);
  // The cast keeps the low 16 bits of each 32-bit draw, so every int16 value can occur.
  for (auto& s : v) s = static_cast<int16_t>(random());
  // The extremes, where saturation and rounding differ first.
  if (n >= 4) v[0] = -32768, v[1] = 32767, v[2] = -1, v[3] = 0;
  return v;
}

TEST(WavMix, FastFormsGiveTheReferenceResults) {
  // Lengths 0, 7, 8, 9 and 1027 cover the empty input and counts just below, at and above eight.
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 1027u}) {
    const std::vector<int16_t> a = Noise(n, 1), b = Noise(n, 2);
    std::vector<int16_t> fast = a, slow = a;
    mix::AddSaturating(fast.data(), b.data(), n);
    mix::AddSaturatingReference(slow.data(), b.data(), n);
    EXPECT_EQ(fast, slow) << "add " << n;
    for (int volume : {0, 1, 128, 200, 254, 255, 256}) {
      fast = a, slow = a;
      mix::ScaleVolume(fast.data(), n, volume);
      mix::ScaleVolumeReference(slow.data(), n, volume);
      EXPECT_EQ(fast, slow) << "volume " << volume << " n " << n;
    }
    // Negative and above-32768 gains go to the fast form unchanged, but the reference gets them
    // clamped to 0..32768 (-5 becomes 0, 40000 becomes 32768), so the fast form must clamp the
    // same way.
    for (auto [left, right] : {std::pair{32768, 32768}, std::pair{32767, 1}, std::pair{0, 16384},
                               std::pair{1842, 32768}, std::pair{-5, 40000}}) {
      fast = a, slow = a;
      // n / 2 is a frame count of stereo pairs: for n = 7, three frames (six samples) are mixed.
      mix::AddScaledSaturating(fast.data(), b.data(), n / 2, left, right);
      mix::AddScaledSaturatingReference(slow.data(), b.data(), n / 2, std::clamp(left, 0, 32768),
                                        std::clamp(right, 0, 32768));
      EXPECT_EQ(fast, slow) << "gains " << left << "/" << right << " n " << n;
    }
  }
}

TEST(WavMix, TheExpansionTable) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    int factor;
  };
  // The base 44100 Hz stereo 16-bit case has factor 1; halving the rate, the channels or the bits
  // each doubles it, up to 8; anything off the table gives 0, including 11025 Hz mono 8-bit.
  for (const Case& c : {Case{44100, 2, 16, 1}, Case{44100, 1, 16, 2}, Case{22050, 2, 16, 2}, Case{22050, 1, 16, 4},
                        Case{44100, 2, 8, 2}, Case{44100, 1, 8, 4}, Case{22050, 2, 8, 4}, Case{22050, 1, 8, 8},
                        Case{48000, 2, 16, 0}, Case{44100, 2, 24, 0}, Case{44100, 3, 16, 0}, Case{11025, 1, 8, 0}})
    EXPECT_EQ(mix::ExpansionFactor(PcmFormat::Pcm(c.rate, c.channels, c.bits)), c.factor)
        << c.rate << "/" << c.channels << "/" << c.bits;
  // Changing only the format tag makes otherwise supported geometry unsupported.
  PcmFormat adpcm = PcmFormat::Pcm(44100, 2, 16);
  adpcm.formatTag = 2;
  EXPECT_EQ(mix::ExpansionFactor(adpcm), 0);

  // 22 050 Hz 8-bit stereo: each byte pair becomes a 16-bit frame written twice.
  const uint8_t src[] = {0, 255, 128, 129};
  int16_t out[8] = {};
  EXPECT_EQ(mix::Expand(src, 4, PcmFormat::Pcm(22050, 2, 8), out), 4u);
  // Each unsigned byte b becomes (b - 128) * 256: 0 gives -32768, 255 gives 32512, 128 gives 0,
  // 129 gives 256.
  const int16_t expected[8] = {-32768, 32512, -32768, 32512, 0, 256, 0, 256};
  EXPECT_TRUE(std::equal(out, out + 8, expected));
}

}  // namespace
}  // namespace vorn
