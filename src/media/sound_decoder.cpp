// Choosing the decoder by the first bytes.
#include "media/sound_decoder.h"

#include <array>

#include "media/ffmpeg_audio.h"
#include "media/riff_wave.h"
#include "media/vorbis_decoder.h"
#include "resources/error.h"

namespace vorn {

std::unique_ptr<PcmDecoder> OpenSoundDecoder(std::unique_ptr<Stream> stream, const std::string& what) {
  // Twelve bytes cover both the Ogg and the RIFF WAVE signatures; a shorter file gives a shorter
  // span.
  std::array<uint8_t, 12> head{};
  stream->Seek(0);
  const size_t got = stream->Read(head.data(), head.size());
  const std::span<const uint8_t> bytes(head.data(), got);
  stream->Seek(0);
  // Ogg is checked first; the stream was rewound, so every decoder starts at byte 0.
  if (LooksLikeOgg(bytes)) return std::make_unique<VorbisDecoder>(std::move(stream));
  if (LooksLikeRiffWave(bytes)) {
    // A RIFF file with a malformed chunk list throws here and never reaches FFmpeg; a valid list
    // that is not playable PCM falls through to FFmpeg.
    const RiffWaveInfo info = ReadRiffWave(*stream);
    if (IsPlayablePcm(info.format)) return std::make_unique<RiffPcmDecoder>(std::move(stream));
  }
  // An empty file is reported only once neither signature matched.
  if (got == 0) throw EFormatError(what + ": empty file");
  return std::make_unique<FfmpegAudioDecoder>(std::move(stream), what);
}

}  // namespace vorn
