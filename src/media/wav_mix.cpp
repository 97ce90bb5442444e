// Expansion table, volume and saturating adds; SSE2 on x86-64 (always present there).
#include "media/wav_mix.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn::mix {

namespace {

// Clamps a 32-bit sum into the int16 range instead of letting it wrap.
inline int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// Unsigned 8-bit samples are centred on 128. For example, 0 becomes -32768 and 255 becomes 32512.
inline int16_t From8(uint8_t s) { return static_cast<int16_t>((int{s} - 128) * 256); }

#if defined(__SSE2__)
// (s * g) >> shift for 8 samples with g fitting int16 and the result fitting int16.
inline __m128i MulShift(__m128i s, __m128i g, int shift) {
  // mullo and mulhi give the low and high halves of each 32-bit product. Interleaving them
  // rebuilds the products, which are shifted arithmetically and packed back with saturation.
  const __m128i lo = _mm_mullo_epi16(s, g);
  const __m128i hi = _mm_mulhi_epi16(s, g);
  const __m128i a = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), shift);
  const __m128i b = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), shift);
  return _mm_packs_epi32(a, b);
}
#endif

}  // namespace

// Returns how many output bytes each input byte becomes in 44 100 Hz 16-bit stereo. For example,
// 22 050 Hz mono 8-bit gives 2 × 2 × 2 = 8. Any format not handled gives 0.
int ExpansionFactor(const PcmFormat& f) {
  if (f.formatTag != kWaveFormatPcm || (f.channels != 1 && f.channels != 2)) return 0;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return 0;
  if (f.samplesPerSec != 44100 && f.samplesPerSec != 22050) return 0;
  int factor = 1;
  if (f.channels == 1) factor *= 2;
  if (f.samplesPerSec == 22050) factor *= 2;
  if (f.bitsPerSample == 8) factor *= 2;
  return factor;
}

// 22 050 Hz frames are written twice, without interpolation, and mono samples go to both channels.
// The return value is the number of output frames, so out must hold bytes × ExpansionFactor bytes.
size_t Expand(const uint8_t* src, size_t bytes, const PcmFormat& f, int16_t* out) {
  const bool mono = f.channels == 1;
  const bool half = f.samplesPerSec == 22050;
  const size_t repeat = half ? 2 : 1;  // output frames per source frame
  const size_t sourceFrames = bytes / (f.channels * f.bitsPerSample / 8);
  size_t o = 0;
  for (size_t i = 0; i < sourceFrames; ++i) {
    int16_t left, right;
    if (f.bitsPerSample == 16) {
      int16_t s[2];
      std::memcpy(s, src + i * 2 * f.channels, 2 * f.channels);
      left = s[0];
      right = mono ? s[0] : s[1];
    } else {
      left = From8(src[i * f.channels]);
      right = mono ? left : From8(src[i * f.channels + 1]);
    }
    for (size_t r = 0; r < repeat; ++r) {
      out[o++] = left;
      out[o++] = right;
    }
  }
  return o / 2;
}

// volume/256 is the factor; 255 and above leave the samples unchanged. For example, 1000 at volume
// 128 gives 500.
void ScaleVolumeReference(int16_t* samples, size_t count, int volume) {
  if (volume >= 255) return;
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((int32_t{samples[i]} * volume) >> 8);
}

// Negative volumes become 0. Eight samples go through SSE2 at a time; the remainder goes through
// the scalar loop.
void ScaleVolume(int16_t* samples, size_t count, int volume) {
  if (volume >= 255) return;
  volume = std::max(volume, 0);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i g = _mm_set1_epi16(static_cast<int16_t>(volume));
  for (; i + 8 <= count; i += 8) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i), MulShift(s, g, 8));
  }
#endif
  ScaleVolumeReference(samples + i, count - i, volume);
}

void AddSaturatingReference(int16_t* dst, const int16_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = Saturate(int32_t{dst[i]} + src[i]);
}

// _mm_adds_epi16 saturates exactly as Saturate does, so both loops give the same result.
void AddSaturating(int16_t* dst, const int16_t* src, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epi16(a, b));
  }
#endif
  AddSaturatingReference(dst + i, src + i, count - i);
}

// Gains are Q15: 16384 halves a sample and 32768 keeps it.
void AddScaledSaturatingReference(int16_t* dst, const int16_t* src, size_t frames, int gainLeft, int gainRight) {
  for (size_t i = 0; i < frames; ++i) {
    dst[2 * i] = Saturate(dst[2 * i] + ((int32_t{src[2 * i]} * gainLeft) >> 15));
    dst[2 * i + 1] = Saturate(dst[2 * i + 1] + ((int32_t{src[2 * i + 1]} * gainRight) >> 15));
  }
}

void AddScaledSaturating(int16_t* dst, const int16_t* src, size_t frames, int gainLeft, int gainRight) {
  gainLeft = std::clamp(gainLeft, 0, 32768);
  gainRight = std::clamp(gainRight, 0, 32768);
  // With both gains at full, a plain saturating add over all samples gives the same result.
  if (gainLeft == 32768 && gainRight == 32768) return AddSaturating(dst, src, frames * 2);
  size_t i = 0;
#if defined(__SSE2__)
  // A gain of exactly 32768 does not fit a signed 16-bit lane; (s * 32767) >> 15 would be
  // one off, so that case keeps to the scalar form.
  if (gainLeft < 32768 && gainRight < 32768) {
    // _mm_set_epi16 lists the highest lane first, so lane 0 gets gainLeft. This matches the
    // interleaved left/right order of the samples.
    const __m128i g = _mm_set_epi16(static_cast<int16_t>(gainRight), static_cast<int16_t>(gainLeft),
                                    static_cast<int16_t>(gainRight), static_cast<int16_t>(gainLeft),
                                    static_cast<int16_t>(gainRight), static_cast<int16_t>(gainLeft),
                                    static_cast<int16_t>(gainRight), static_cast<int16_t>(gainLeft));
    // Four stereo frames are eight int16 lanes.
    for (; i + 4 <= frames; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 2 * i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_adds_epi16(d, MulShift(s, g, 15)));
    }
  }
#endif
  // Handles the leftover frames, or every frame when either gain is exactly 32768.
  AddScaledSaturatingReference(dst + 2 * i, src + 2 * i, frames - i, gainLeft, gainRight);
}

}  // namespace vorn::mix
