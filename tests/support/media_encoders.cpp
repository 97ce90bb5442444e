// Encoders for the media fixtures.
#include "support/media_encoders.h"

#include <vorbis/vorbisenc.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace vorn::testing {

std::vector<int16_t> Sine(uint32_t rate, int channels, uint32_t frames, int amplitude, double hz) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    // Each frame's value is amplitude * sin(2 * pi * hz * i / rate), rounded; e.g. rate 44100 and
    // hz 441 give a cycle every 100 frames, with the peak at i = 25.
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = v;
  }
  return out;
}

std::vector<uint8_t> AsBytes(const std::vector<int16_t>& samples) {
  // Copies the samples in host byte order, two bytes each.
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
  // An odd trailing byte is dropped.
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

int Peak(const std::vector<int16_t>& stereo, int channel, size_t from, size_t to) {
  int peak = 0;
  // `to` is clamped to the number of stereo frames; when `from` is not below it the loop is
  // skipped and 0 is returned.
  to = std::min(to, stereo.size() / 2);
  // Widening to int before abs keeps -32768 from overflowing, giving 32768.
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{stereo[i * 2 + channel]}));
  return peak;
}

std::vector<uint8_t> OggVorbisFile(const std::vector<int16_t>& samples, uint32_t rate, int channels) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), 0.5f) != 0)
    throw std::runtime_error("vorbis encoder setup");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  std::vector<uint8_t> out;
  auto put = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) put(page);
  const size_t frames = samples.size() / channels;
  size_t at = 0;
  bool eos = false;
  while (!eos) {
    // Feeds at most 1024 frames per pass; once everything is fed, n becomes 0, and passing 0 to
    // vorbis_analysis_wrote tells the encoder the input has ended. An empty sample vector reaches
    // this on the first pass.
    const size_t n = std::min<size_t>(1024, frames - at);
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    at += n;
    // Drains every block the encoder can produce now, turns each into packets and pages, and notes
    // the end-of-stream page when the encoder emits it.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          put(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    // After the end-of-input pass, remaining pages are flushed and the loop stops even if no
    // end-of-stream page has been seen.
    if (n == 0) {
      while (ogg_stream_flush(&os, &page)) put(page);
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {

// A seekable in-memory file for FFmpeg's muxers.
struct MemoryFile {
  std::vector<uint8_t> data;
  int64_t pos = 0;
  static int Write(void* opaque, uint8_t* buf, int size) {
    auto* f = static_cast<MemoryFile*>(opaque);
    // Grows the data when a write runs past its end; a write after a backward seek overwrites
    // bytes already there.
    if (f->data.size() < static_cast<size_t>(f->pos + size)) f->data.resize(static_cast<size_t>(f->pos + size));
    std::memcpy(f->data.data() + f->pos, buf, static_cast<size_t>(size));
    f->pos += size;
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(opaque);
    // Drops AVSEEK_FORCE so only the base mode is compared. AVSEEK_SIZE reports the length without
    // moving, and SEEK_SET takes the offset as it is.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(f->data.size());
    if (whence == SEEK_CUR) offset += f->pos;
    else if (whence == SEEK_END) offset += static_cast<int64_t>(f->data.size());
    f->pos = offset;
    return offset;
  }
};

void Check(int rc, const char* what) {
  // FFmpeg reports failures as negative codes; zero and positive values pass.
  if (rc < 0) throw std::runtime_error(std::string("fixture encoder: ") + what);
}

struct Muxer {
  MemoryFile file;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  explicit Muxer(const char* container) {
    Check(avformat_alloc_output_context2(&format, nullptr, container, nullptr), "container");
    auto* buffer = static_cast<uint8_t*>(av_malloc(65536));
    // A 64 KiB write buffer with the write flag set, no read callback, and writes and seeks going
    // to this muxer's MemoryFile.
    io = avio_alloc_context(buffer, 65536, 1, &file, nullptr, MemoryFile::Write, MemoryFile::Seek);
    format->pb = io;
    // Marks the I/O as supplied by the caller, so the destructor frees the buffer and I/O context
    // itself after the format context.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
  }
  ~Muxer() {
    avformat_free_context(format);
    // Frees the I/O context's current buffer pointer rather than the one allocated, since FFmpeg
    // may have replaced it.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  void Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // A null frame asks the encoder to drain; every packet available afterwards is written in the
    // same loop.
    Check(avcodec_send_frame(codec, frame), "send frame");
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(codec, packet) == 0) {
      // Packet times are in the codec's time base and are converted to the stream's, which the
      // muxer may have changed when writing the header.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet), "write packet");
    }
    av_packet_free(&packet);
  }
};

struct AudioTrack {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  int64_t next = 0;
  AudioTrack(Muxer& m, uint32_t rate, int channels) {
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    codec = avcodec_alloc_context3(enc);
    codec->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&codec->ch_layout, channels);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->bit_rate = 128000;
    // A time base of one sample, so pts values count sample frames.
    codec->time_base = {1, static_cast<int>(rate)};
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(codec, enc, nullptr), "wmav2");
    // The stream is added after the encoder is opened so its parameters include what opening
    // produced; the track must be built before the header is written.
    stream = avformat_new_stream(m.format, nullptr);
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    frame = av_frame_alloc();
  }
  ~AudioTrack() {
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
  // Sends the samples from frame `from` on, one encoder frame at a time (zero-padded).
  void Encode(Muxer& m, const std::vector<int16_t>& samples, int channels, bool flush) {
    // `next` persists across calls, so each call continues from the last frame already sent.
    // Samples past this call's vector are encoded as zeros, and `next` still moves on by a whole
    // encoder frame; e.g. with a frame size of 2048 and 3000 frames, two frames go out (pts 0 and
    // 2048) and `next` ends at 4096.
    const int64_t total = static_cast<int64_t>(samples.size()) / channels;
    while (next < total) {
      av_frame_unref(frame);
      frame->nb_samples = codec->frame_size;
      frame->format = codec->sample_fmt;
      av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
      Check(av_frame_get_buffer(frame, 0), "audio frame");
      for (int c = 0; c < channels; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->data[c]);
        for (int i = 0; i < frame->nb_samples; ++i) {
          const int64_t s = next + i;
          plane[i] = s < total ? samples[static_cast<size_t>(s * channels + c)] / 32768.0f : 0.0f;
        }
      }
      frame->pts = next;
      next += frame->nb_samples;
      m.Send(codec, stream, frame);
    }
    if (flush) m.Send(codec, stream, nullptr);
  }
};

}  // namespace

std::vector<uint8_t> WmaFile(const std::vector<int16_t>& samples, uint32_t rate, int channels) {
  // Order matters: muxer, then track (the stream must exist before the header), header, every
  // sample with a final drain, then the trailer.
  Muxer m("asf");
  AudioTrack audio(m, rate, channels);
  Check(avformat_write_header(m.format, nullptr), "header");
  audio.Encode(m, samples, channels, true);
  Check(av_write_trailer(m.format), "trailer");
  return m.file.data;
}

std::vector<uint8_t> VideoFile(const VideoClip& clip) {
  Muxer m(clip.container.c_str());
  const bool asf = clip.container == "asf";
  // ASF gets WMV2 and any other container gets MPEG-4 Part 2.
  const AVCodec* enc = avcodec_find_encoder(asf ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MPEG4);
  AVCodecContext* codec = avcodec_alloc_context3(enc);
  codec->width = clip.width;
  codec->height = clip.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // A time base of one frame, so each picture's pts is simply its index.
  codec->time_base = {1, clip.fps};
  codec->framerate = {clip.fps, 1};
  codec->gop_size = 5;
  codec->bit_rate = 400000;
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(codec, enc, nullptr), "video encoder");
  AVStream* stream = avformat_new_stream(m.format, nullptr);
  avcodec_parameters_from_context(stream->codecpar, codec);
  stream->time_base = codec->time_base;
  std::unique_ptr<AudioTrack> audio;
  std::vector<int16_t> tone;
  if (clip.withSound) {
    audio = std::make_unique<AudioTrack>(m, 44100, 2);
    // The tone lasts as long as the pictures: 44100 * count / fps frames, e.g. 3 colours at 10 fps
    // give 13230 frames.
    tone = Sine(44100, 2, static_cast<uint32_t>(44100LL * clip.colours.size() / clip.fps), 8000);
  }
  Check(avformat_write_header(m.format, nullptr), "header");
  AVFrame* frame = av_frame_alloc();
  frame->format = codec->pix_fmt;
  frame->width = clip.width;
  frame->height = clip.height;
  Check(av_frame_get_buffer(frame, 0), "video frame");
  // Each 0x00RRGGBB value lies in memory as B, G, R, 0 on a little-endian host, which is the BGR0
  // layout converted here to YUV 4:2:0 at the same size.
  SwsContext* sws = sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGR0, clip.width, clip.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  std::vector<uint32_t> rgb(static_cast<size_t>(clip.width) * clip.height);
  for (size_t i = 0; i < clip.colours.size(); ++i) {
    std::fill(rgb.begin(), rgb.end(), clip.colours[i]);
    // The encoder may still hold the previous picture's buffers, so the frame is made writable
    // before it is filled again.
    Check(av_frame_make_writable(frame), "writable");
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(rgb.data())};
    const int stride[1] = {clip.width * 4};
    sws_scale(sws, src, stride, 0, clip.height, frame->data, frame->linesize);
    frame->pts = static_cast<int64_t>(i);
    m.Send(codec, stream, frame);
    if (audio) {
      // Interleave: the sound up to the end of this frame.
      const auto upTo = static_cast<size_t>(44100LL * (i + 1) / clip.fps) * 2;
      std::vector<int16_t> part(tone.begin(), tone.begin() + static_cast<ptrdiff_t>(std::min(upTo, tone.size())));
      audio->Encode(m, part, 2, false);
    }
  }
  // Drains the video encoder, then sends whatever tone is left and drains the audio before the
  // trailer.
  m.Send(codec, stream, nullptr);
  if (audio) audio->Encode(m, tone, 2, true);
  Check(av_write_trailer(m.format), "trailer");
  // Freed only after the trailer; `audio` is released when the function returns, before the muxer,
  // which was declared earlier.
  sws_freeContext(sws);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  return m.file.data;
}

}  // namespace vorn::testing
