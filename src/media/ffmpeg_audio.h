// Sound of any container and codec FFmpeg knows (Windows Media audio, the sound track of a
// video, compressed wave files), decoded and converted to the output format.
#pragma once

#include <memory>
#include <vector>

#include "media/ffmpeg_input.h"
#include "media/pcm_decoder.h"
#include "media/pcm_resampler.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vorn {

class FfmpegAudioDecoder final : public PcmDecoder {
 public:
  // Raises EFormatError naming `what` when the stream holds no decodable sound.
  FfmpegAudioDecoder(std::unique_ptr<Stream> stream, const std::string& what);
  ~FfmpegAudioDecoder() override;

  const PcmFormat& Format() const override { return format_; }
  // The container's duration until the end was decoded; then exact.
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) override;
  size_t Read(void* buffer, size_t n) override;

 private:
  // Decodes the next frame into pending_; false at the end of the data.
  bool DecodeMore();
  void Convert(AVFrame* frame);

  FfmpegInput input_;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int streamIndex_ = -1;
  std::unique_ptr<OutputResampler> resampler_;
  PcmFormat format_ = OutputFormat();
  int64_t size_ = 0;
  int64_t position_ = 0;
  // Converted bytes not yet read; after a seek, output before `skipTo_` is dropped.
  std::vector<uint8_t> pending_;
  size_t pendingStart_ = 0;
  int64_t decodedFrames_ = -1;  // output frame of the next converted sample; -1 unknown
  int64_t skipTo_ = 0;          // output frame a seek asked for
  bool inputDone_ = false;
  bool drained_ = false;
};

}  // namespace vorn
