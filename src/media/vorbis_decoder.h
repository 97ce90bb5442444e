// Ogg Vorbis through libvorbisfile, reading the game's stream through callbacks (no copy of
// the file is made). Decodes to 16-bit PCM at the file's own rate and channel count.
#pragma once

#include <memory>
#include <span>

#include "media/pcm_decoder.h"
#include "resources/stream.h"

namespace vorn {

// True when the bytes start with an Ogg page.
bool LooksLikeOgg(std::span<const uint8_t> head);

class VorbisDecoder final : public PcmDecoder {
 public:
  // Raises EFormatError when the stream is not a seekable Ogg Vorbis stream, or has more
  // than 8 channels or no samples.
  explicit VorbisDecoder(std::unique_ptr<Stream> stream);
  ~VorbisDecoder() override;
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  const PcmFormat& Format() const override { return format_; }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) override;
  size_t Read(void* buffer, size_t n) override;

 private:
  struct File;
  std::unique_ptr<Stream> stream_;
  std::unique_ptr<File> file_;
  PcmFormat format_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

}  // namespace vorn
