// Conversion of any decoded sound to the mixers' output format (44 100 Hz, 16-bit, stereo)
// through libswresample: the converter itself, and a decoder that wraps another decoder
// whose format the mixers cannot take as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/pcm_decoder.h"

struct SwrContext;

namespace vorn {

class OutputResampler {
 public:
  // channels 1..8 (default layout for the count), sampleFormat an AVSampleFormat.
  OutputResampler(int channels, int sampleFormat, int rate);
  ~OutputResampler();
  OutputResampler(const OutputResampler&) = delete;
  OutputResampler& operator=(const OutputResampler&) = delete;

  // Converts `frames` input frames (planes as FFmpeg lays them out) and appends the output
  // bytes to `out`. Null input drains what the converter still holds.
  void Convert(const uint8_t* const* planes, int frames, std::vector<uint8_t>& out);
  // Forgets everything held (after a seek).
  void Reset();

 private:
  SwrContext* swr_ = nullptr;
};

// A decoder in the output format over a PCM decoder of any rate and 1..8 channels.
class ResampledDecoder final : public BlockPcmDecoder {
 public:
  explicit ResampledDecoder(std::unique_ptr<PcmDecoder> source);
  uint32_t LengthMs() const override { return source_->LengthMs(); }

 private:
  bool Produce(std::vector<uint8_t>& out) override;
  bool Restart(int64_t frame) override;

  std::unique_ptr<PcmDecoder> source_;
  OutputResampler resampler_;
  std::vector<uint8_t> input_;
  bool drained_ = false;
};

// The decoder itself when its format can be mixed as it is, else a ResampledDecoder. The
// wave mixer takes 8- or 16-bit mono or stereo at 44 100 or 22 050 Hz (tableFormats); the
// sound-buffer mixer only the output format itself.
std::unique_ptr<PcmDecoder> InMixableFormat(std::unique_ptr<PcmDecoder> decoder, bool tableFormats);

}  // namespace vorn
