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

class FfmpegAudioDecoder final : public BlockPcmDecoder {
 public:
  // Raises EFormatError naming `what` when the stream holds no decodable sound.
  FfmpegAudioDecoder(std::unique_ptr<Stream> stream, const std::string& what);
  ~FfmpegAudioDecoder() override;

  // Size(): the container's duration until the end was decoded; then exact.

 private:
  void Open(const std::string& what);
  void Release();
  // Decodes the next frame into `out`; false at the end of the data.
  bool Produce(std::vector<uint8_t>& out) override;
  bool Restart(int64_t frame) override;
  void Convert(AVFrame* frame, std::vector<uint8_t>& out);

  FfmpegInput input_;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int streamIndex_ = -1;
  std::unique_ptr<OutputResampler> resampler_;
  // After a seek, output before `skipTo_` is dropped.
  int64_t decodedFrames_ = -1;  // output frame of the next converted sample; -1 unknown
  int64_t skipTo_ = 0;          // output frame a seek asked for
  bool inputDone_ = false;
  bool drained_ = false;
};

}  // namespace vorn
