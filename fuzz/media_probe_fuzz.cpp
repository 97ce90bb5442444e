// Fuzz target: damaged sound and video data through the decoders' probing and a short
// decode: the choice by content (Ogg Vorbis through libvorbisfile, wave, FFmpeg's demuxers
// and decoders over the custom I/O context), and the video decoder. The first input byte picks
// sound or video, so one corpus covers both; only the engine's own errors may leave.
#include <cstdint>
#include <vector>

#include "media/ffmpeg_video.h"
#include "media/sound_decoder.h"
#include "resources/error.h"
#include "resources/stream.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool video = (data[0] & 1) != 0;
  auto stream = std::make_unique<MemoryStream>(std::vector<uint8_t>(data + 1, data + size));
  try {
    if (video) {
      FfmpegVideoDecoder decoder(std::move(stream), "fuzz");
      TDIBX frame;
      for (int64_t ms = 0; ms <= 400 && !decoder.Exhausted(); ms += 100) decoder.AdvanceTo(ms);
      decoder.ConvertCurrent(frame, 32);
      decoder.Seek(0);
      decoder.AdvanceTo(0);
    } else {
      std::unique_ptr<PcmDecoder> decoder = OpenSoundDecoder(std::move(stream), "fuzz");
      std::vector<uint8_t> block(16384);
      // A bounded decode: enough to run the decoders, not a whole damaged hour.
      for (int i = 0; i < 64 && decoder->Read(block.data(), block.size()) > 0; ++i) {
      }
      decoder->Seek(decoder->Size() / 2);
      (void)decoder->Read(block.data(), block.size());
    }
  } catch (const EVornError&) {
  }
  return 0;
}
