// libswresample to the output format.
#include "media/pcm_resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "resources/error.h"

namespace vorn {

OutputResampler::OutputResampler(int channels, int sampleFormat, int rate) {
  AVChannelLayout in{};
  // The input layout is the default one for the channel count. It is freed right after the context
  // is set up, since swr_alloc_set_opts2 has taken what it needs.
  av_channel_layout_default(&in, channels);
  AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
  const int rc = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, kOutputRate, &in,
                                     static_cast<AVSampleFormat>(sampleFormat), rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  // One channel goes to both sides at full level, as the wave mixer's table does.
  const double bothSides[2] = {1.0, 1.0};
  // The mix matrix is changed only for mono input and only when allocation worked; other channel
  // counts keep libswresample's default downmix.
  if (rc >= 0 && swr_ && channels == 1) swr_set_matrix(swr_, bothSides, 1);
  // On any failure the context is freed (swr_free accepts a null one) and the constructor throws,
  // so a built object always holds a ready context.
  if (rc < 0 || !swr_ || swr_init(swr_) < 0) {
    swr_free(&swr_);
    throw EFormatError("sound: cannot convert " + std::to_string(channels) + " channels at " +
                       std::to_string(rate) + " Hz");
  }
}

OutputResampler::~OutputResampler() { swr_free(&swr_); }

void OutputResampler::Convert(const uint8_t* const* planes, int frames, std::vector<uint8_t>& out) {
  // swr_get_out_samples gives an upper bound on the output, including what is still buffered. With
  // null planes the input count is 0, so only the buffered output is counted.
  const int room = swr_get_out_samples(swr_, planes ? frames : 0);
  if (room <= 0) return;
  const size_t at = out.size();
  // Room is made for the upper bound, and the vector is shrunk afterwards to the frames actually
  // made; a negative error result appends nothing.
  out.resize(at + static_cast<size_t>(room) * kOutputFrameBytes);
  uint8_t* dest = out.data() + at;
  const int made = swr_convert(swr_, &dest, room, const_cast<const uint8_t**>(planes), planes ? frames : 0);
  out.resize(at + static_cast<size_t>(std::max(made, 0)) * kOutputFrameBytes);
}

void OutputResampler::Reset() {
  // Closing and re-initialising throws away the samples buffered inside the converter, so output
  // after a seek does not start with sound from the old position.
  swr_close(swr_);
  swr_init(swr_);
}

namespace {

// Only the rates 44100 and 22050 pass; other PCM formats accepted by the wave decoder still go
// through the resampler.
bool MixerTakesAsIs(const PcmFormat& f) {
  return f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         (f.channels == 1 || f.channels == 2) && (f.samplesPerSec == 44100 || f.samplesPerSec == 22050);
}

// 8-bit samples are read as unsigned and everything else as signed 16-bit.
int SampleFormatOf(const PcmFormat& f) { return f.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16; }

}  // namespace

ResampledDecoder::ResampledDecoder(std::unique_ptr<PcmDecoder> source)
    : source_(std::move(source)),
      resampler_(source_->Format().channels, SampleFormatOf(source_->Format()),
                 static_cast<int>(source_->Format().samplesPerSec)) {
  const PcmFormat& in = source_->Format();
  // The resampler member is already built by the time this check runs; the check guards the
  // divisions below.
  if (in.blockAlign == 0 || in.samplesPerSec == 0) throw EFormatError("sound: format without frames");
  const int64_t inFrames = source_->Size() / in.blockAlign;
  // The size is an estimate in output frames. For example, 44100 bytes of 22050 Hz 16-bit mono is
  // 22050 frames, which becomes 44100 output frames, or 176400 bytes. BlockPcmDecoder lowers size_
  // if the blocks run out sooner.
  size_ = inFrames * kOutputRate / in.samplesPerSec * static_cast<int64_t>(kOutputFrameBytes);
}

bool ResampledDecoder::Restart(int64_t frame) {
  const PcmFormat& in = source_->Format();
  // An output frame is mapped back to a source byte offset; for example output frame 44100 at
  // 22050 Hz with a 2-byte block is source byte 44100.
  source_->Seek(frame * in.samplesPerSec / kOutputRate * in.blockAlign);
  resampler_.Reset();
  drained_ = false;
  return true;
}

bool ResampledDecoder::Produce(std::vector<uint8_t>& out) {
  if (drained_) return false;
  const PcmFormat& in = source_->Format();
  // Each Produce reads up to 4096 source frames.
  input_.resize(4096u * in.blockAlign);
  const size_t read = source_->Read(input_.data(), input_.size());
  if (read == 0) {
    // The source is done: what the converter still holds comes out last.
    resampler_.Convert(nullptr, 0, out);
    // The drain happens once: this call still returns true with the flushed bytes, and the next
    // call returns false.
    drained_ = true;
    return true;
  }
  // A single plane is enough because the input samples are packed and interleaved.
  const uint8_t* planes[1] = {input_.data()};
  resampler_.Convert(planes, static_cast<int>(read / in.blockAlign), out);
  return true;
}

std::unique_ptr<PcmDecoder> InMixableFormat(std::unique_ptr<PcmDecoder> decoder, bool tableFormats) {
  if (tableFormats ? MixerTakesAsIs(decoder->Format()) : decoder->Format() == OutputFormat()) return decoder;
  return std::make_unique<ResampledDecoder>(std::move(decoder));
}

}  // namespace vorn
