// TOggStream: the read-only decoder stream the wave mixer plays an Ogg or wave sound from.
// It opens the right decoder for the data (Ogg Vorbis, PCM wave, other wave codecs) and
// hands on PCM in a format the mixer's table takes (others are converted to 44 100 Hz
// 16-bit stereo by the decoder rather than left silent).
#pragma once

#include <memory>
#include <string>

#include "media/pcm_decoder.h"
#include "resources/big_stream.h"
#include "resources/stream.h"

namespace vorn {

// "サウンドデータが不正です": the sound data cannot be described.
extern const char* const kBadSoundDataMessage;

class TOggStream {
 public:
  // Takes the range stream. Raises EVornError with kBadSoundDataMessage when no decoder
  // can describe the data; `detail`, when given, receives the decoder's own reason.
  TOggStream(std::unique_ptr<Stream> range, bool isOgg, const std::string& what, std::string* detail = nullptr);
  // Over a decoder made elsewhere (tests, other sources).
  explicit TOggStream(std::unique_ptr<PcmDecoder> decoder);

  const PcmFormat& Format() const { return decoder_->Format(); }
  // n <= 0 gives 0.
  int64_t Read(void* buffer, int64_t n);
  // From-current adds the position, from-end the size; the target is clamped to 0..size
  // (and to a whole frame) and the position reached is returned.
  int64_t Seek(int64_t offset, SeekOrigin origin);
  int64_t Size() const { return decoder_->Size(); }
  int64_t Position() const { return decoder_->Position(); }
  uint32_t LengthMs() const { return decoder_->LengthMs(); }

 private:
  std::unique_ptr<PcmDecoder> decoder_;
};

}  // namespace vorn
