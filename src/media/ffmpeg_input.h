// FFmpeg's demuxers over an engine stream: a custom I/O context reads the game's range stream
// (or bytes held in memory) directly, so nothing is copied to disk. Only a fixed list of
// container formats is probed, and a demuxer may not open any other file or address.
#pragma once

#include <memory>
#include <string>

#include "resources/stream.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVStream;

namespace vorn {

// Once per process: FFmpeg's own log stays quiet (errors are reported as ours).
void QuietFfmpegLog();

// av_strerror as a string.
std::string FfmpegErrorText(int code);

class FfmpegInput {
 public:
  // Opens the container and reads its stream information. Raises EFormatError naming `what`
  // when the data is no container FFmpeg knows among the allowed ones.
  FfmpegInput(std::unique_ptr<Stream> stream, const std::string& what);
  ~FfmpegInput();
  FfmpegInput(const FfmpegInput&) = delete;
  FfmpegInput& operator=(const FfmpegInput&) = delete;

  AVFormatContext* Context() const { return format_; }
  const std::string& What() const { return what_; }

  // Finds the best stream of `mediaType` (an AVMediaType) and opens its decoder (one
  // thread); returns the stream index. Raises EFormatError when there is none.
  int OpenDecoder(int mediaType, AVCodecContext*& decoder);

 private:
  void Open();
  void Release();
  std::unique_ptr<Stream> stream_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  std::string what_;
};

}  // namespace vorn
