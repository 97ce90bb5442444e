// The decoder stream of the wave mixer.
#include "media/ogg_stream.h"

#include "media/pcm_resampler.h"
#include "media/sound_decoder.h"
#include "resources/error.h"

namespace vorn {

const char* const kBadSoundDataMessage =
    "\x83\x54\x83\x45\x83\x93\x83\x68\x83\x66\x81\x5b\x83\x5e\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7";

// InMixableFormat is called with tableFormats true, so 8- and 16-bit mono or stereo at 44100 or
// 22050 Hz passes through unchanged; any other format is wrapped in a ResampledDecoder.
TOggStream::TOggStream(std::unique_ptr<Stream> range, bool, const std::string& what, std::string* detail) {
  // The data decides the decoder; the extension's word is not needed.
  try {
    decoder_ = InMixableFormat(OpenSoundDecoder(std::move(range), what), true);
  } catch (const EVornError& e) {
    // The reason is stored before it is replaced by the general message, so the caller can report
    // it as a warning.
    if (detail) *detail = e.what();
    throw EVornError(kBadSoundDataMessage);
  }
}

TOggStream::TOggStream(std::unique_ptr<PcmDecoder> decoder) : decoder_(std::move(decoder)) {}

int64_t TOggStream::Read(void* buffer, int64_t n) {
  // The guard also keeps a negative count from turning into a huge size_t.
  if (n <= 0) return 0;
  return static_cast<int64_t>(decoder_->Read(buffer, static_cast<size_t>(n)));
}

int64_t TOggStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = offset;
  // Only the target is worked out here; the decoder clamps and aligns it. For example, from-end
  // with offset -4 on a size of 1000 seeks to 996.
  if (origin == SeekOrigin::Current) target += decoder_->Position();
  else if (origin == SeekOrigin::End) target += decoder_->Size();
  return decoder_->Seek(target);
}

}  // namespace vorn
