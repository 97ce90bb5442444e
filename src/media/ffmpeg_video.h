// Video frames through FFmpeg: the decoder of a video file's picture stream, which advances
// to a point in time and converts the frame shown then into an engine surface (32-bit
// 0x00RRGGBB, or the 5-5-5 / 5-6-5 16-bit forms). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "media/ffmpeg_input.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vorn {

// The largest picture accepted, each way.
constexpr int kMaxVideoSide = 4096;

class FfmpegVideoDecoder {
 public:
  // Raises EFormatError naming `what` when there is no decodable picture stream, or its size
  // is 0 or above kMaxVideoSide.
  FfmpegVideoDecoder(std::unique_ptr<Stream> stream, const std::string& what);
  ~FfmpegVideoDecoder();
  FfmpegVideoDecoder(const FfmpegVideoDecoder&) = delete;
  FfmpegVideoDecoder& operator=(const FfmpegVideoDecoder&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // From the container (0 when it does not say).
  int64_t DurationMs() const { return durationMs_; }
  // Decodes until the frame due at `ms` is the current one; true when the current frame
  // changed.
  bool AdvanceTo(int64_t ms);
  // No frame is left after the current one.
  bool Exhausted() const { return exhausted_; }
  // When the current frame stops being shown (its time plus its duration), in ms.
  int64_t CurrentEndMs() const { return currentEnd_; }
  bool HasFrame() const;
  // Starts decoding again from the key frame at or before `ms`.
  void Seek(int64_t ms);
  // Converts the current frame into `target`, sized to the video at `bits` (15, 16, 32).
  void ConvertCurrent(TDIBX& target, int bits);

 private:
  void Open(const std::string& what);
  void Release();
  bool DecodeNext();  // into next_; false at the end
  int64_t TimeOf(const AVFrame* frame) const;

  FfmpegInput input_;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* current_ = nullptr;
  AVFrame* next_ = nullptr;
  SwsContext* sws_ = nullptr;
  std::vector<uint8_t> scratch_;
  int streamIndex_ = -1;
  int width_ = 0;
  int height_ = 0;
  int64_t durationMs_ = 0;
  int64_t frameMs_ = 40;  // a frame's duration when the stream does not give one
  int64_t currentEnd_ = 0;
  bool haveCurrent_ = false;
  bool haveNext_ = false;
  bool inputDone_ = false;
  bool exhausted_ = false;
};

}  // namespace vorn
