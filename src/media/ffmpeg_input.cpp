// The custom I/O context and the guarded opening of containers.
#include "media/ffmpeg_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstdio>
#include <mutex>

#include "resources/error.h"

namespace vorn {

namespace {

// This is the size of the buffer FFmpeg reads the stream through.
constexpr int kIoBufferSize = 32 * 1024;
// The containers games ship sound and video in.
const char* const kAllowedFormats =
    "asf,avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpeg,mpegts,mpegvideo,m4v,h264,hevc,ogg,wav,mp3,flv,"
    "aac,flac,mjpeg";

// A read of 0 bytes is reported as AVERROR_EOF. C++ exceptions must not unwind through the C
// library, so they become AVERROR(EIO).
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* stream = static_cast<Stream*>(opaque);
  try {
    const size_t got = stream->Read(buffer, static_cast<size_t>(size));
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  } catch (const std::exception&) {
    return AVERROR(EIO);
  }
}

int64_t SeekStream(void* opaque, int64_t offset, int whence) {
  auto* stream = static_cast<Stream*>(opaque);
  // AVSEEK_FORCE is stripped. AVSEEK_SIZE only asks for the total size and does not move the
  // stream.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return stream->Size();
  int64_t target = offset;
  if (whence == SEEK_CUR) target += stream->Position();
  else if (whence == SEEK_END) target += stream->Size();
  else if (whence != SEEK_SET) return AVERROR(EINVAL);
  // Seeking to exactly the end is allowed. SEEK_END with offset -10 on a 1000-byte stream goes to
  // 990; anything outside 0..Size is refused.
  if (target < 0 || target > stream->Size()) return AVERROR(EINVAL);
  try {
    stream->Seek(target);
  } catch (const std::exception&) {
    return AVERROR(EIO);
  }
  return target;
}

// Demuxers that would open further files (playlists, references) get nothing.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

void QuietFfmpegLog() {
  static std::once_flag once;
  // The log level is process-wide, and it is set to quiet once.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string FfmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // The zeroed buffer keeps the text terminated even if av_strerror writes nothing.
  av_strerror(code, text, sizeof text);
  return text;
}

FfmpegInput::FfmpegInput(std::unique_ptr<Stream> stream, const std::string& what)
    : stream_(std::move(stream)), what_(what) {
  // The destructor does not run when construction throws, so Release frees whatever Open
  // allocated.
  try {
    Open();
  } catch (...) {
    Release();
    throw;
  }
}

void FfmpegInput::Open() {
  QuietFfmpegLog();
  // The stream is rewound so that probing reads from the start, wherever the stream was left.
  stream_->Seek(0);
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) throw EVornError(what_ + ": out of memory");
  // The context is read-only: the write flag is 0 and there is no write callback. The stream is
  // handed to both callbacks as their opaque pointer. Release frees io_->buffer, not this pointer,
  // since FFmpeg may replace the buffer.
  io_ = avio_alloc_context(buffer, kIoBufferSize, 0, stream_.get(), ReadPacket, nullptr, SeekStream);
  if (!io_) {
    av_free(buffer);
    // The I/O context was not created, so the buffer is freed here.
    throw EVornError(what_ + ": out of memory");
  }
  format_ = avformat_alloc_context();
  if (!format_) throw EVornError(what_ + ": out of memory");
  format_->pb = io_;
  // With the custom I/O flag, avformat_close_input leaves pb alone, and Release frees it.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->io_open = RefuseOpen;
  AVDictionary* options = nullptr;
  // The whitelist limits probing to the listed demuxers, so any other container fails to open.
  av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
  int rc = avformat_open_input(&format_, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    // The context is cleared so Release does not free it a second time. io_ still exists and is
    // freed by Release.
    format_ = nullptr;  // freed by avformat_open_input
    throw EFormatError(what_ + ": not a known sound or video container (" + FfmpegErrorText(rc) + ")");
  }
  // Reading ahead fills in the codec parameters and durations that the decoders rely on.
  rc = avformat_find_stream_info(format_, nullptr);
  if (rc < 0) throw EFormatError(what_ + ": unreadable stream information (" + FfmpegErrorText(rc) + ")");
}

FfmpegInput::~FfmpegInput() { Release(); }

void FfmpegInput::Release() {
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

int FfmpegInput::OpenDecoder(int mediaType, AVCodecContext*& decoder) {
  const AVCodec* codec = nullptr;
  // The best stream of the asked type also yields its decoder. No such stream, or no decoder for
  // it, raises EFormatError.
  const int index = av_find_best_stream(format_, static_cast<AVMediaType>(mediaType), -1, -1, &codec, 0);
  if (index < 0 || !codec)
    throw EFormatError(what_ + (mediaType == AVMEDIA_TYPE_VIDEO ? ": no playable video stream"
                                                                 : ": no playable sound stream"));
  decoder = avcodec_alloc_context3(codec);
  if (!decoder) throw EVornError(what_ + ": out of memory");
  int rc = avcodec_parameters_to_context(decoder, format_->streams[index]->codecpar);
  if (rc >= 0) {
    // Decoding stays on the calling thread. pkt_timebase tells the decoder the time base of the
    // packets' timestamps.
    decoder->thread_count = 1;
    decoder->pkt_timebase = format_->streams[index]->time_base;
    rc = avcodec_open2(decoder, codec, nullptr);
  }
  if (rc < 0) {
    // The context is freed and the caller's pointer set to null before the error is thrown.
    avcodec_free_context(&decoder);
    throw EFormatError(what_ + ": the decoder does not take this stream (" + FfmpegErrorText(rc) + ")");
  }
  return index;
}

}  // namespace vorn
