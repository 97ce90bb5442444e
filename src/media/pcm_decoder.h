// Sound data decoded to PCM: the format record every sound source reports (the fields of a
// wave format header) and the decoder interface the mixers read from. Decoders read their
// input stream on the mixing thread; everything else reaches them through the mixers' locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

constexpr uint16_t kWaveFormatPcm = 1;

struct PcmFormat {
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;

  // A PCM format with the derived fields filled in.
  static PcmFormat Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    PcmFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
  }
  bool operator==(const PcmFormat&) const = default;
};

// The mixers' output: 44 100 Hz, 16-bit, stereo.
constexpr uint32_t kOutputRate = 44100;
constexpr size_t kOutputFrameBytes = 4;
inline PcmFormat OutputFormat() { return PcmFormat::Pcm(kOutputRate, 2, 16); }

// Milliseconds of `bytes` of PCM in `format`, truncated; 0 when the format has no rate.
uint32_t PcmBytesToMs(int64_t bytes, const PcmFormat& format);

class PcmDecoder {
 public:
  virtual ~PcmDecoder() = default;
  virtual const PcmFormat& Format() const = 0;
  // Total bytes of PCM. A decoder that finds its data ending early (damaged or estimated
  // length) lowers it to what it could decode, so readers always see Read return 0 exactly
  // when Position() == Size().
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  // Moves to `position`, aligned down to a whole frame and clamped to 0..Size(); returns the
  // position reached.
  virtual int64_t Seek(int64_t position) = 0;
  // Reads up to n bytes (whole frames only); fewer only at the end of the data.
  virtual size_t Read(void* buffer, size_t n) = 0;
  // Length in milliseconds.
  virtual uint32_t LengthMs() const { return PcmBytesToMs(Size(), Format()); }
};

// A decoder that makes output-format PCM in blocks of its own size (a codec's frames, a
// converter's output): the blocks wait here between reads, the size drops to the position
// when the blocks end early, and a seek drops what waits.
class BlockPcmDecoder : public PcmDecoder {
 public:
  const PcmFormat& Format() const override { return format_; }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) final;
  size_t Read(void* buffer, size_t n) final;

 protected:
  // Appends the next bytes (whole output frames, possibly none) to `out`; false when
  // nothing more will come.
  virtual bool Produce(std::vector<uint8_t>& out) = 0;
  // Makes the next Produce start at output frame `frame`; false when it cannot (the
  // position then stays where it was).
  virtual bool Restart(int64_t frame) = 0;
  int64_t size_ = 0;

 private:
  PcmFormat format_ = OutputFormat();
  int64_t position_ = 0;
  std::vector<uint8_t> pending_;
  size_t pendingStart_ = 0;
  bool ended_ = false;
};

}  // namespace vorn
