// The sample arithmetic of the mixers: the expansion of 8- and 16-bit mono or stereo sources
// at 44 100 or 22 050 Hz to 44 100 Hz 16-bit stereo, volume scaling, and saturating adds.
// The fast forms use packed 16-bit integer instructions (SSE2) and give exactly the results
// of the scalar references beside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/pcm_decoder.h"

namespace vorn::mix {

// How many output bytes one source byte becomes: 1, 2, 4 or 8; 0 for a format the wave
// mixer does not take (it stays silent).
int ExpansionFactor(const PcmFormat& format);

// Converts `sourceBytes` bytes (a multiple of the block alignment) to output frames written
// at `out`; returns the number of frames written (sourceBytes x factor / 4).
size_t Expand(const uint8_t* source, size_t sourceBytes, const PcmFormat& format, int16_t* out);

// samples[i] = (samples[i] * volume) >> 8 (arithmetic) for volume 0..254; 255 and above
// leave the samples as they are.
void ScaleVolume(int16_t* samples, size_t count, int volume);
void ScaleVolumeReference(int16_t* samples, size_t count, int volume);

// dst[i] = clamp(dst[i] + src[i], -32768, 32767).
void AddSaturating(int16_t* dst, const int16_t* src, size_t count);
void AddSaturatingReference(int16_t* dst, const int16_t* src, size_t count);

// Stereo frames: dst += (src * gain) >> 15 per channel, saturating; gains 0..32768, 32768
// adding the samples unchanged.
void AddScaledSaturating(int16_t* dst, const int16_t* src, size_t frames, int gainLeft, int gainRight);
void AddScaledSaturatingReference(int16_t* dst, const int16_t* src, size_t frames, int gainLeft, int gainRight);

}  // namespace vorn::mix
