// Wave files: the RIFF reader that finds the format and the sample data of a ".wav", the PCM
// decoder over 8- and 16-bit samples, and the writer of the header (fixtures and recordings).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "media/pcm_decoder.h"
#include "resources/stream.h"

namespace vorn {

struct RiffWaveInfo {
  PcmFormat format;
  int64_t dataOffset = 0;  // of the first sample byte
  int64_t dataSize = 0;    // whole frames that are present in the stream
};

// True when the bytes start like a RIFF WAVE file.
bool LooksLikeRiffWave(std::span<const uint8_t> head);

// Reads the chunk list up to the sample data. Raises EFormatError naming the field for
// anything that is not a wave file or that lies beyond the stream. A data chunk that claims
// more than the file holds is cut to the bytes present (a truncated file plays what it has).
// Any format tag is returned; only PCM can be played by RiffPcmDecoder.
RiffWaveInfo ReadRiffWave(Stream& stream);

// True for what the PCM decoder plays: tag 1 (or an extensible header with the PCM
// sub-format), 8 or 16 bits, one or two channels, a rate of 1..384000 Hz.
bool IsPlayablePcm(const PcmFormat& format);

class RiffPcmDecoder final : public PcmDecoder {
 public:
  // Raises EFormatError when the stream is no wave file or its format is not playable PCM.
  explicit RiffPcmDecoder(std::unique_ptr<Stream> stream);
  const PcmFormat& Format() const override { return info_.format; }
  int64_t Size() const override { return info_.dataSize; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) override;
  size_t Read(void* buffer, size_t n) override;

 private:
  std::unique_ptr<Stream> stream_;
  RiffWaveInfo info_;
  int64_t position_ = 0;
};

// The 44-byte header of a PCM wave file with `dataBytes` bytes of samples.
std::vector<uint8_t> WaveHeader(const PcmFormat& format, uint32_t dataBytes);
// A whole PCM wave file.
std::vector<uint8_t> WaveFile(const PcmFormat& format, std::span<const uint8_t> samples);

}  // namespace vorn
