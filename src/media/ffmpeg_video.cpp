// Decoding ahead by one frame, and the conversion into surfaces with libswscale.
#include "media/ffmpeg_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "resources/error.h"

namespace vorn {

namespace {

// The number of failures one DecodeNext call tolerates before it reports the end: receive errors
// other than EAGAIN, frames of the wrong size and rejected packets all count. The counter starts
// again on each call.
constexpr int kMaxErrorsInARow = 64;

}  // namespace

FfmpegVideoDecoder::FfmpegVideoDecoder(std::unique_ptr<Stream> stream, const std::string& what)
    : input_(std::move(stream), what) {
  // A constructor that throws never runs the destructor, so Release frees whatever Open had
  // allocated before the failure. input_ is already a complete member, so it cleans itself up.
  try {
    Open(what);
  } catch (...) {
    Release();
    throw;
  }
}

void FfmpegVideoDecoder::Open(const std::string& what) {
  streamIndex_ = input_.OpenDecoder(AVMEDIA_TYPE_VIDEO, decoder_);
  width_ = decoder_->width;
  height_ = decoder_->height;
  if (width_ < 1 || height_ < 1 || width_ > kMaxVideoSide || height_ > kMaxVideoSide) {
    throw EFormatError(what + ": picture size " + std::to_string(width_) + " x " + std::to_string(height_) +
                       " outside 1.." + std::to_string(kMaxVideoSide));
  }
  packet_ = av_packet_alloc();
  current_ = av_frame_alloc();
  next_ = av_frame_alloc();
  if (!packet_ || !current_ || !next_) throw EVornError(what + ": out of memory");
  const AVStream* st = input_.Context()->streams[streamIndex_];
  // Some containers give the stream's length as its last frame's time; the larger length counts.
  if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
    durationMs_ = static_cast<int64_t>(st->duration * av_q2d(st->time_base) * 1000 + 0.5);
  if (input_.Context()->duration > 0)
    durationMs_ = std::max<int64_t>(durationMs_, input_.Context()->duration / (AV_TIME_BASE / 1000));
  const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
  // The frame period in ms comes from the frame rate, clamped to 1..1000. At 25/1 it is 1000*1/25
  // = 40. At 30000/1001 it is 1000*1001/30000 = 33.
  if (rate.num > 0 && rate.den > 0) frameMs_ = std::clamp<int64_t>(1000 * int64_t{rate.den} / rate.num, 1, 1000);
}

FfmpegVideoDecoder::~FfmpegVideoDecoder() { Release(); }

void FfmpegVideoDecoder::Release() {
  sws_freeContext(sws_);
  sws_ = nullptr;
  av_frame_free(&next_);
  av_frame_free(&current_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
}

int64_t FfmpegVideoDecoder::TimeOf(const AVFrame* frame) const {
  const AVStream* st = input_.Context()->streams[streamIndex_];
  int64_t pts = frame->best_effort_timestamp;
  // -1 tells AdvanceTo that the frame has no usable time.
  if (pts == AV_NOPTS_VALUE) return -1;
  if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
  // Times are measured from the stream's start_time. For example, pts 3003 at a time base of
  // 1/30000 gives 100.1 ms, which rounds to 100.
  return static_cast<int64_t>(pts * av_q2d(st->time_base) * 1000 + 0.5);
}

// Follows the receive/send protocol. It tries to receive a frame first. On EAGAIN it reads another
// packet. At the end of the input it sends a null packet so the decoder drains its buffered
// frames, until AVERROR_EOF.
bool FfmpegVideoDecoder::DecodeNext() {
  int errors = 0;
  for (;;) {
    const int got = avcodec_receive_frame(decoder_, next_);
    if (got == 0) {
      // Frames that do not fit the stream's size (a damaged change of size) are skipped.
      if (next_->width == width_ && next_->height == height_) return true;
      av_frame_unref(next_);
      if (++errors > kMaxErrorsInARow) return false;
      continue;
    }
    if (got == AVERROR_EOF) return false;
    if (got != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) return false;
    if (inputDone_) {
      if (avcodec_send_packet(decoder_, nullptr) < 0) return false;
      continue;
    }
    if (av_read_frame(input_.Context(), packet_) < 0) {
      inputDone_ = true;
      avcodec_send_packet(decoder_, nullptr);
      continue;
    }
    // Packets of other streams are only unreferenced. A packet the decoder refuses counts as an
    // error but is dropped rather than retried.
    if (packet_->stream_index == streamIndex_ && avcodec_send_packet(decoder_, packet_) < 0 &&
        ++errors > kMaxErrorsInARow) {
      av_packet_unref(packet_);
      return false;
    }
    av_packet_unref(packet_);
  }
}

bool FfmpegVideoDecoder::HasFrame() const { return haveCurrent_; }

// Keeps one decoded frame ahead in next_. It promotes next_ to current_ while next_ is due at or
// before `ms`. When playback is behind, several frames are passed over and only the last due one
// stays current. For example, with ms=100, a current frame at 80 and next at 120, nothing changes
// and the result is false.
bool FfmpegVideoDecoder::AdvanceTo(int64_t ms) {
  bool changed = false;
  for (;;) {
    if (!haveNext_) {
      if (exhausted_ || !DecodeNext()) {
        exhausted_ = true;
        break;
      }
      haveNext_ = true;
    }
    int64_t at = TimeOf(next_);
    // A frame without a time stamp follows straight after the current one, or at 0 if it is the
    // first.
    if (at < 0) at = haveCurrent_ ? currentEnd_ : 0;
    // The first frame shows from the start, whatever its time stamp.
    if (haveCurrent_ && at > ms) break;
    av_frame_unref(current_);
    av_frame_move_ref(current_, next_);
    haveNext_ = false;
    haveCurrent_ = true;
    const int64_t duration = current_->pkt_duration > 0
                                 ? static_cast<int64_t>(current_->pkt_duration *
                                                        av_q2d(input_.Context()->streams[streamIndex_]->time_base) * 1000)
                                 : frameMs_;
    // The duration is at least 1 ms, so currentEnd_ always moves past the frame's start.
    currentEnd_ = at + std::max<int64_t>(duration, 1);
    changed = true;
  }
  return changed;
}

void FfmpegVideoDecoder::Seek(int64_t ms) {
  const AVStream* st = input_.Context()->streams[streamIndex_];
  // Converts ms back into stream ticks. For example, 2000 ms at a time base of 1/90000 gives
  // 180000, which is then shifted by start_time. With AVSEEK_FLAG_BACKWARD and max_ts = ts, FFmpeg
  // lands on a key frame at or before that point.
  int64_t ts = static_cast<int64_t>(std::max<int64_t>(ms, 0) / 1000.0 / av_q2d(st->time_base));
  if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
  if (avformat_seek_file(input_.Context(), streamIndex_, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD) < 0)
    avformat_seek_file(input_.Context(), streamIndex_, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
  // Flushing drops frames still buffered from before the seek. Clearing haveCurrent_ makes the
  // next AdvanceTo take the first decoded frame whatever its time.
  avcodec_flush_buffers(decoder_);
  av_frame_unref(next_);
  haveNext_ = false;
  haveCurrent_ = false;
  inputDone_ = false;
  exhausted_ = false;
  currentEnd_ = 0;
}

void FfmpegVideoDecoder::ConvertCurrent(TDIBX& target, int bits) {
  // The surface takes the video's size and depth even when there is no frame yet.
  if (target.Width() != width_ || target.Height() != height_ || target.BitCount() != bits)
    target.SetSize(width_, height_, bits);
  if (!haveCurrent_) return;
  // 32 bits uses BGR0, whose bytes B,G,R,0 read as 0x00RRGGBB on little-endian. 16 bits uses 565
  // and every other value uses 555.
  const AVPixelFormat to = bits == 32 ? AV_PIX_FMT_BGR0 : bits == 16 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB555LE;
  // The cached context is reused while the source format and size stay the same.
  sws_ = sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(current_->format), width_, height_,
                              to, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return;
  // libswscale's vector paths write whole blocks of pixels past the end of a row, so the
  // frame is converted into a padded buffer of its own and copied into the surface row by row.
  const int bytesPerPixel = bits == 32 ? 4 : 2;
  const int rowBytes = width_ * bytesPerPixel;
  // The row is rounded up to 64 bytes plus one spare block, and one spare row is allocated, to
  // absorb the overrun. For example, 640 pixels at 32 bits gives 2560 bytes and a stride of 2624.
  const int stride = (rowBytes + 63) / 64 * 64 + 64;
  scratch_.resize(static_cast<size_t>(stride) * (height_ + 1));
  uint8_t* planes[4] = {scratch_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  sws_scale(sws_, current_->data, current_->linesize, 0, height_, planes, strides);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = target.PixelAddress(0, y);
    if (!row) break;
    std::memcpy(row, scratch_.data() + static_cast<size_t>(y) * stride, static_cast<size_t>(rowBytes));
    // Each row's PixelAddress is matched by an Unlock before the next row is fetched.
    target.Unlock();
  }
}

}  // namespace vorn
