// Sound and video made at test time, all in memory: sine tones as PCM, Ogg Vorbis through
// libvorbisenc, Windows Media audio and small videos through FFmpeg's encoders. The tests and
// the fuzz targets' seeds use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::testing {

// Interleaved 16-bit samples: a sine of `hz` with peak `amplitude` on every channel.
std::vector<int16_t> Sine(uint32_t rate, int channels, uint32_t frames, int amplitude, double hz = 441.0);
std::vector<uint8_t> AsBytes(const std::vector<int16_t>& samples);
std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes);
// Largest absolute sample of the channel (0 left, 1 right) in frames [from, to).
int Peak(const std::vector<int16_t>& stereo, int channel, size_t from = 0, size_t to = SIZE_MAX);

// Ogg Vorbis (quality 0.5) of the samples.
std::vector<uint8_t> OggVorbisFile(const std::vector<int16_t>& samples, uint32_t rate, int channels);
// Windows Media audio 2 in an ASF container.
std::vector<uint8_t> WmaFile(const std::vector<int16_t>& samples, uint32_t rate, int channels);

struct VideoClip {
  int width = 64;
  int height = 48;
  int fps = 10;
  std::vector<uint32_t> colours;  // one frame each, 0x00RRGGBB
  bool withSound = false;         // a 441 Hz tone for the whole length
  std::string container = "asf";  // "asf" (wmv2 + wmav2) or "avi" (mpeg4)
};
std::vector<uint8_t> VideoFile(const VideoClip& clip);

}  // namespace vorn::testing
