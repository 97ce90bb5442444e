// Mutation fuzzing of the media readers: wave files of every table format, Ogg Vorbis,
// Windows Media audio and video made at test time are damaged and read, decoded and seeked;
// only the engine's own errors may leave.
#include <gtest/gtest.h>

#include "media/ffmpeg_video.h"
#include "media/riff_wave.h"
#include "media/sound_decoder.h"
#include "support/media_fixtures.h"
#include "support/mutation_fuzz.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

void DecodeSound(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<PcmDecoder> d = OpenSoundDecoder(std::make_unique<MemoryStream>(bytes), "fuzz");
  std::vector<uint8_t> block(16384);
  for (int i = 0; i < 64 && d->Read(block.data(), block.size()) > 0; ++i) {
  }
  d->Seek(d->Size() / 2);
  (void)d->Read(block.data(), block.size());
}

void DecodeVideo(const std::vector<uint8_t>& bytes) {
  FfmpegVideoDecoder d(std::make_unique<MemoryStream>(bytes), "fuzz");
  TDIBX frame;
  for (int64_t ms = 0; ms <= 300; ms += 100) d.AdvanceTo(ms);
  d.ConvertCurrent(frame, 16);
  d.Seek(100);
  d.AdvanceTo(100);
}

TEST(MediaMutationFuzz, DamagedMediaRaisesOnlyEngineErrors) {
  std::vector<std::vector<uint8_t>> waves;
  for (uint16_t bits : {8, 16})
    for (uint16_t channels : {1, 2})
      waves.push_back(WaveFile(PcmFormat::Pcm(22050, channels, bits), std::vector<uint8_t>(600, 0x40)));
  const std::vector<int16_t> tone = testing::Sine(22050, 2, 4000, 9000);
  testing::VideoClip video;
  video.width = 32;
  video.height = 16;
  video.colours = {0x102030, 0x405060, 0x708090};
  const std::vector<FuzzFormat> formats = {
      {"wave", waves, DecodeSound},
      {"ogg", {testing::OggVorbisFile(tone, 22050, 2)}, DecodeSound},
      {"wma", {testing::WmaFile(tone, 22050, 2)}, DecodeSound},
      {"video", {testing::VideoFile(video)}, DecodeVideo},
  };
  testing::RunMutationFuzzAll(formats, 400, 20261212);
}

}  // namespace
}  // namespace vorn

