// Packet reading, decoding, conversion and exact seeking (decode from the key point before
// the target and drop what comes before it).
#include "media/ffmpeg_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>

#include "resources/error.h"

namespace vorn {

namespace {

// Damaged packets are skipped; this many in a row end the sound.
constexpr int kMaxErrorsInARow = 64;

}  // namespace

FfmpegAudioDecoder::FfmpegAudioDecoder(std::unique_ptr<Stream> stream, const std::string& what)
    : input_(std::move(stream), what) {
  // Open can throw after it has allocated the codec context, packet or frame. The destructor does
  // not run for an object that failed to construct, so Release frees what exists; the FFmpeg free
  // functions accept null pointers.
  try {
    Open(what);
  } catch (...) {
    Release();
    throw;
  }
}

void FfmpegAudioDecoder::Open(const std::string& what) {
  // This throws EFormatError when no sound stream can be decoded.
  streamIndex_ = input_.OpenDecoder(AVMEDIA_TYPE_AUDIO, decoder_);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!packet_ || !frame_) throw EVornError(what + ": out of memory");
  const int channels = decoder_->ch_layout.nb_channels;
  // Only 1 to 8 channels and 1 to 384000 Hz are accepted.
  if (channels < 1 || channels > 8 || decoder_->sample_rate < 1 || decoder_->sample_rate > 384000)
    throw EFormatError(what + ": unsupported channel count or rate");
  resampler_ = std::make_unique<OutputResampler>(channels, decoder_->sample_fmt, decoder_->sample_rate);
  const AVStream* st = input_.Context()->streams[streamIndex_];
  double seconds = 0;
  // The stream's own duration, in its time base, is preferred. The container's duration, in
  // AV_TIME_BASE units, is the fallback.
  if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) seconds = st->duration * av_q2d(st->time_base);
  else if (input_.Context()->duration > 0) seconds = input_.Context()->duration / double(AV_TIME_BASE);
  // Without a duration the size is found by decoding to the end.
  size_ = seconds > 0 && seconds < 24 * 3600 ? static_cast<int64_t>(seconds * kOutputRate) * 4 : INT32_MAX;
  // Output is counted from 0 after opening, and skipTo_ is 0, so nothing is dropped.
  decodedFrames_ = 0;
}

FfmpegAudioDecoder::~FfmpegAudioDecoder() { Release(); }

void FfmpegAudioDecoder::Release() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
}

void FfmpegAudioDecoder::Convert(AVFrame* frame, std::vector<uint8_t>& out) {
  // The first frame after a seek says where decoding resumed.
  if (decodedFrames_ < 0 && !frame) decodedFrames_ = skipTo_;
  if (decodedFrames_ < 0) {
    const AVStream* st = input_.Context()->streams[streamIndex_];
    const int64_t pts = frame->best_effort_timestamp;
    // The first frame's timestamp is turned into output frames, rounded, with the stream's start
    // subtracted. For example, pts 90000 in a 1/90000 time base at 44 100 Hz gives frame 44100.
    // Without a timestamp, the target is assumed.
    decodedFrames_ = pts == AV_NOPTS_VALUE ? skipTo_
                                           : static_cast<int64_t>(pts * av_q2d(st->time_base) * kOutputRate + 0.5);
    if (st->start_time != AV_NOPTS_VALUE)
      decodedFrames_ -= static_cast<int64_t>(st->start_time * av_q2d(st->time_base) * kOutputRate + 0.5);
  }
  const size_t before = out.size();
  // A null frame makes the resampler give up the samples it still holds.
  resampler_->Convert(frame ? frame->extended_data : nullptr, frame ? frame->nb_samples : 0, out);
  const int64_t made = static_cast<int64_t>((out.size() - before) / kOutputFrameBytes);
  // Drop what lies before the seek target.
  if (decodedFrames_ < skipTo_) {
    // At most what this frame produced is dropped. Starting at frame 44000, with the target 44100
    // and 1152 frames made, 100 frames are dropped and 1052 are kept.
    const int64_t drop = std::min(made, skipTo_ - decodedFrames_);
    out.erase(out.begin() + static_cast<ptrdiff_t>(before),
              out.begin() + static_cast<ptrdiff_t>(before + drop * kOutputFrameBytes));
  }
  // Dropped frames are counted too, so once decodedFrames_ passes skipTo_, nothing more is
  // dropped.
  decodedFrames_ += made;
}

bool FfmpegAudioDecoder::Produce(std::vector<uint8_t>& out) {
  int errors = 0;
  // Each pass either takes a frame from the decoder or feeds it one packet, until a frame or the
  // end comes out.
  while (!drained_) {
    const int got = avcodec_receive_frame(decoder_, frame_);
    if (got == 0) {
      Convert(frame_, out);
      av_frame_unref(frame_);
      return true;
    }
    // The decoder is empty after the flush. This still returns true for the resampler's last
    // samples, and later calls return false.
    if (got == AVERROR_EOF) {
      Convert(nullptr, out);
      drained_ = true;
      return true;
    }
    // EAGAIN only means the decoder wants input, so it is not counted. Any other error is counted
    // within this call, and more than 64 end the sound.
    if (got != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) break;
    if (inputDone_) {
      // Once the input is done, the flush packet is sent again. If the decoder refuses it, the
      // sound ends.
      if (avcodec_send_packet(decoder_, nullptr) < 0) break;
      continue;
    }
    const int read = av_read_frame(input_.Context(), packet_);
    if (read < 0) {
      // The end of the data, or data too damaged to go on: flush what the decoder holds.
      inputDone_ = true;
      // A null packet starts draining: later receives give the remaining frames and then
      // AVERROR_EOF.
      avcodec_send_packet(decoder_, nullptr);
      continue;
    }
    // Packets of other streams, such as video, are dropped.
    if (packet_->stream_index == streamIndex_) {
      const int sent = avcodec_send_packet(decoder_, packet_);
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++errors > kMaxErrorsInARow) {
        av_packet_unref(packet_);
        break;
      }
    }
    av_packet_unref(packet_);
  }
  // Reached after too many errors or a refused flush: from here Produce returns false until
  // Restart.
  drained_ = true;
  return false;
}

bool FfmpegAudioDecoder::Restart(int64_t target) {
  const AVStream* st = input_.Context()->streams[streamIndex_];
  // The target output frame is turned into seconds and then into stream ticks, truncated. Frame
  // 88200 at 44 100 Hz with a 1/1000 time base gives 2000, shifted by the stream's start.
  int64_t ts = static_cast<int64_t>(target / double(kOutputRate) / av_q2d(st->time_base));
  if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
  // With the maximum timestamp at the target, BACKWARD picks a key point at or before it. If that
  // fails, the start of the stream is tried, and decoding forward drops up to the target. If both
  // fail, nothing is changed.
  if (avformat_seek_file(input_.Context(), streamIndex_, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(input_.Context(), streamIndex_, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD) < 0)
    return false;  // cannot seek here: stay
  // Flushing the decoder and the resampler discards samples from the old position. Setting
  // decodedFrames_ to -1 makes the next Convert read the new position from its first frame.
  avcodec_flush_buffers(decoder_);
  resampler_->Reset();
  inputDone_ = false;
  drained_ = false;
  decodedFrames_ = -1;
  skipTo_ = target;
  return true;
}

}  // namespace vorn
