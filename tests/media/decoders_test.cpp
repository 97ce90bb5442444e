// The decoders on files made at test time: Ogg Vorbis and Windows Media audio decode to the
// expected length and level and seek exactly; the RIFF reader's chunk walk, formats and
// damaged headers; conversion of formats the wave mixer cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "media/ffmpeg_audio.h"
#include "media/ogg_stream.h"
#include "media/pcm_resampler.h"
#include "media/riff_wave.h"
#include "media/sound_decoder.h"
#include "media/vorbis_decoder.h"
#include "resources/error.h"
#include "support/media_fixtures.h"

namespace vorn {
namespace {

// Wraps the bytes in a MemoryStream that the decoder then owns, so each test can hand a freshly
// built file to a decoder constructor.
std::unique_ptr<Stream> Bytes(std::vector<uint8_t> bytes) { return std::make_unique<MemoryStream>(std::move(bytes)); }

// Drains the decoder in 10000-byte reads until Read returns 0, then reads the bytes back as 16-bit
// samples; a decoder that returned 0 before its end would show up as a short result.
std::vector<int16_t> ReadAll(PcmDecoder& d) {
  std::vector<uint8_t> all;
  std::vector<uint8_t> block(10000);
  for (;;) {
    const size_t n = d.Read(block.data(), block.size());
    if (n == 0) break;
    all.insert(all.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(n));
  }
  return testing::AsSamples(all);
}

// One second of stereo tone at 44100: Size is 44100 frames x 4 bytes (2 channels x 2 bytes) and
// 88200 samples; the peak may miss 10000 by up to 500 because Vorbis is lossy.
TEST(Decoders, OggVorbisDecodesToItsLengthAndLevelAndSeeksExactly) {
  const std::vector<int16_t> tone = testing::Sine(44100, 2, 44100, 10000);
  VorbisDecoder d(Bytes(testing::OggVorbisFile(tone, 44100, 2)));
  EXPECT_EQ(d.Format(), PcmFormat::Pcm(44100, 2, 16));
  EXPECT_EQ(d.Size(), 44100 * 4);
  EXPECT_EQ(d.LengthMs(), 1000u);
  const std::vector<int16_t> all = ReadAll(d);
  ASSERT_EQ(all.size(), 44100u * 2);
  EXPECT_NEAR(testing::Peak(all, 0), 10000, 500);
  EXPECT_EQ(d.Position(), d.Size());
  // Seeking gives exactly the samples a read from the start gives there.
  EXPECT_EQ(d.Seek(22050 * 4 + 3), 22050 * 4);
  std::vector<int16_t> part(200);
  ASSERT_EQ(d.Read(part.data(), 400), 400u);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + 22050 * 2));
}

TEST(Decoders, WindowsMediaAudioDecodesToItsLengthAndLevel) {
  const std::vector<int16_t> tone = testing::Sine(44100, 2, 44100, 10000);
  FfmpegAudioDecoder d(Bytes(testing::WmaFile(tone, 44100, 2)), "tone.wma");
  // Output is expected in OutputFormat() rather than the source's own format, and the length may
  // be up to 0.06 s off one second.
  EXPECT_EQ(d.Format(), OutputFormat());
  const std::vector<int16_t> all = ReadAll(d);
  const double seconds = all.size() / 2 / 44100.0;
  EXPECT_NEAR(seconds, 1.0, 0.06);
  EXPECT_NEAR(testing::Peak(all, 0), 10000, 1200);
  EXPECT_EQ(d.Size(), static_cast<int64_t>(all.size() * 2)) << "the size is exact once the end was decoded";
  // A seek lands where the decoded samples say, within the container's millisecond stamps.
  d.Seek(30000 * 4);
  std::vector<int16_t> part(2000);
  ASSERT_EQ(d.Read(part.data(), 4000), 4000u);
  int best = 0;
  double bestDiff = 1e18;
  for (int shift = -300; shift <= 300; ++shift) {
    double diff = 0;
    for (size_t i = 0; i < part.size(); ++i) diff += std::abs(part[i] - all[30000 * 2 + shift * 2 + i]);
    if (diff < bestDiff) bestDiff = diff, best = shift;
  }
  EXPECT_LE(std::abs(best), 44);
  EXPECT_LT(bestDiff / part.size(), 100);
}

// 22050 mono and 44100 stereo stay 16-bit PCM at their own rate, while 48000 and 32000 must come
// out in OutputFormat().
TEST(Decoders, FormatsTheWaveMixerCannotTakeAreConverted) {
  struct Case {
    uint32_t rate;
    int channels;
    PcmFormat expected;
  };
  for (const Case& c : {Case{22050, 1, PcmFormat::Pcm(22050, 1, 16)}, Case{44100, 2, PcmFormat::Pcm(44100, 2, 16)},
                        Case{48000, 2, OutputFormat()}, Case{32000, 1, OutputFormat()}}) {
    // Half a second of frames, e.g. 48000 gives 24000, hence the 500 ms length within 2.
    const auto frames = c.rate / 2;
    TOggStream s(Bytes(testing::OggVorbisFile(testing::Sine(c.rate, c.channels, frames, 9000), c.rate, c.channels)),
                 true, "a.ogg");
    EXPECT_EQ(s.Format(), c.expected) << c.rate;
    EXPECT_NEAR(s.LengthMs(), 500, 2) << c.rate;
    // The buffer is sized from Size() after any conversion, so one read can fill it.
    std::vector<uint8_t> block(static_cast<size_t>(s.Size()));
    // A negative count reads nothing and returns 0.
    EXPECT_EQ(s.Read(block.data(), -1), 0);
    const int64_t got = s.Read(block.data(), static_cast<int64_t>(block.size()));
    // After conversion the bytes read may differ from Size() by up to 64 frames.
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(s.Size()), s.Format().blockAlign * 64.0) << c.rate;
    EXPECT_NEAR(testing::Peak(testing::AsSamples(block), 0, 1000, 2000), 9000, 600) << c.rate;
  }
}

// 4000 bytes at 4 bytes a frame: 1001 rounds down to 1000; 1000 + 10 = 1010 rounds to 1008; 4000 -
// 6 = 3994 rounds to 3992; 5000 clamps to 4000 and 1000 - 5000 to 0.
TEST(Decoders, TheStreamSeeksFromEachOriginClampedToWholeFrames) {
  TOggStream s(std::make_unique<testing::MemoryPcm>(PcmFormat::Pcm(44100, 2, 16), std::vector<uint8_t>(4000)));
  EXPECT_EQ(s.Seek(1001, SeekOrigin::Begin), 1000);
  EXPECT_EQ(s.Seek(10, SeekOrigin::Current), 1008);
  EXPECT_EQ(s.Seek(-6, SeekOrigin::End), 3992);
  EXPECT_EQ(s.Seek(5000, SeekOrigin::Begin), 4000);
  EXPECT_EQ(s.Seek(-5000, SeekOrigin::Current), 0);
}

// ---- the RIFF reader ----------------------------------------------------------------

std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Writes the id, a little-endian size and the body, padding odd bodies with one zero byte while
// the size still counts the unpadded body; claimed replaces the size to fake a chunk longer than
// its bytes.
std::vector<uint8_t> Chunk(const char* id, std::vector<uint8_t> body, int64_t claimed = -1) {
  std::vector<uint8_t> out(id, id + 4);
  const auto size = Le32(claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(body.size()));
  out.insert(out.end(), size.begin(), size.end());
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
  return out;
}

// Builds a 16-byte fmt body whose byte rate is rate x block; block defaults to channels x bits /
// 8, e.g. 2 x 16 / 8 = 4.
std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block = 0) {
  if (block == 0) block = static_cast<uint16_t>(channels * bits / 8);
  std::vector<uint8_t> b = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(channels), 0};
  for (uint32_t v : {rate, rate * block}) {
    auto le = Le32(v);
    b.insert(b.end(), le.begin(), le.end());
  }
  b.insert(b.end(), {uint8_t(block), 0, uint8_t(bits), 0});
  return b;
}

// Puts "WAVE" and the chunks inside one RIFF chunk, so the first chunk begins at byte 12.
std::vector<uint8_t> Riff(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return Chunk("RIFF", body);
}

// Offsets: 12 header + 24 fmt + 8 data header = 44; with a 3-byte LIST padded to 12 bytes it is
// 56; a 40-byte fmt gives 68. A data chunk claiming 1000 bytes with 10 present reports 8, the
// whole frames present.
TEST(RiffWave, TheChunkWalkFindsTheFormatAndTheSamples) {
  std::vector<uint8_t> extensible = FmtBody(0xFFFE, 2, 44100, 16);
  extensible.insert(extensible.end(), {22, 0, 16, 0, 3, 0, 0, 0, 1, 0});  // sub-format PCM
  extensible.resize(40, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    PcmFormat format;
    int64_t offset, size;
  };
  const Case cases[] = {
      {"plain 16-bit", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("data", std::vector<uint8_t>(40))}),
       PcmFormat::Pcm(44100, 2, 16), 44, 40},
      {"8-bit mono after an odd chunk",
       Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FmtBody(1, 1, 22050, 8)), Chunk("data", {1, 2, 3})}),
       PcmFormat::Pcm(22050, 1, 8), 56, 3},
      {"extensible", Riff({Chunk("fmt ", extensible), Chunk("data", std::vector<uint8_t>(8))}),
       PcmFormat::Pcm(44100, 2, 16), 68, 8},
      {"data cut short", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("data", std::vector<uint8_t>(10), 1000)}),
       PcmFormat::Pcm(44100, 2, 16), 44, 8},
  };
  for (const Case& c : cases) {
    MemoryStream s(c.file);
    const RiffWaveInfo info = ReadRiffWave(s);
    EXPECT_EQ(info.format.channels, c.format.channels) << c.what;
    EXPECT_EQ(info.format.bitsPerSample, c.format.bitsPerSample) << c.what;
    EXPECT_EQ(info.format.samplesPerSec, c.format.samplesPerSec) << c.what;
    // Every case, the extensible one included, must be reported with format tag 1.
    EXPECT_EQ(info.format.formatTag, 1) << c.what;
    EXPECT_EQ(info.dataOffset, c.offset) << c.what;
    EXPECT_EQ(info.dataSize, c.size) << c.what;
    EXPECT_NO_THROW(RiffPcmDecoder(std::make_unique<MemoryStream>(c.file))) << c.what;
  }
}

// Each damaged file must throw EFormatError whose message names the field; a walk that never finds
// fmt, or runs off the end on an oversized chunk, is reported as a missing data chunk.
TEST(RiffWave, DamagedHeadersAreRefusedNamingTheField) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* field;
  };
  const Case cases[] = {
      {"no RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "RIFF signature"},
      {"no WAVE", Chunk("RIFF", {'A', 'V', 'I', ' '}), "WAVE signature"},
      {"no fmt", Riff({Chunk("data", {1, 2})}), "data chunk"},
      {"short fmt", Riff({Chunk("fmt ", {1, 0, 2, 0}), Chunk("data", {1, 2})}), "fmt chunk"},
      {"no data", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16))}), "data chunk"},
      {"a chunk past the end", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("junk", {1}, 0x7FFFFFF0)}),
       "data chunk"},
      {"truncated header", {'R', 'I', 'F', 'F', 4}, "RIFF size"},
  };
  for (const Case& c : cases) {
    MemoryStream s(c.file);
    try {
      ReadRiffWave(s);
      // Reached only if the reader accepted the damaged file.
      ADD_FAILURE() << c.what;
    } catch (const EFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Formats the PCM decoder does not play are refused by it...
  for (const auto& fmt : {FmtBody(1, 2, 44100, 24), FmtBody(1, 3, 44100, 16), FmtBody(1, 2, 0, 16),
                          FmtBody(1, 2, 44100, 16, 3)})
    EXPECT_THROW(RiffPcmDecoder(std::make_unique<MemoryStream>(Riff({Chunk("fmt ", fmt), Chunk("data", {1, 2, 3, 4})}))),
                 EFormatError);
  // ...and a wave of another codec goes to FFmpeg: 32-bit float samples play.
  std::vector<float> floats(8820, 0.25f);
  // 8820 floats are 4410 stereo frames; 0.25 becomes 0.25 x 32768 = 8192 in 16-bit samples, within
  // 2.
  std::vector<uint8_t> data(floats.size() * 4);
  std::memcpy(data.data(), floats.data(), data.size());
  // The decoder is chosen from the file itself, here a fmt tag of 3 with 32-bit samples.
  auto decoder = OpenSoundDecoder(
      Bytes(Riff({Chunk("fmt ", FmtBody(3, 2, 44100, 32)), Chunk("data", data)})), "float.wav");
  const std::vector<int16_t> all = ReadAll(*decoder);
  EXPECT_EQ(all.size(), 8820u);
  EXPECT_NEAR(all[100], 8192, 2);
}

// A file written by WaveFile reads back byte for byte: a request for 100 bytes yields only the 8
// present, and Seek(5) rounds down to the 4-byte frame boundary.
TEST(RiffWave, TheWriterAndTheReaderAgree) {
  const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  RiffPcmDecoder d(Bytes(WaveFile(PcmFormat::Pcm(22050, 2, 16), samples)));
  EXPECT_EQ(d.Format(), PcmFormat::Pcm(22050, 2, 16));
  std::vector<uint8_t> back(8);
  EXPECT_EQ(d.Read(back.data(), 100), 8u);
  EXPECT_EQ(back, samples);
  EXPECT_EQ(d.Seek(5), 4);
}

// Half an Ogg file may either decode to fewer than 88200 samples, with Size then matching the
// bytes decoded, or be refused with EFormatError; both pass.
TEST(Decoders, DamagedDataEndsEarlyOrIsRefusedNeverCrashes) {
  std::vector<uint8_t> ogg = testing::OggVorbisFile(testing::Sine(44100, 2, 44100, 8000), 44100, 2);
  ogg.resize(ogg.size() / 2);  // the second half is lost
  try {
    VorbisDecoder d(Bytes(ogg));
    const std::vector<int16_t> all = ReadAll(d);
    EXPECT_LT(all.size(), 44100u * 2);
    EXPECT_EQ(d.Size(), static_cast<int64_t>(all.size() * 2));
  } catch (const EFormatError&) {
    // Without its last page the length cannot be known: refused, which is fine too.
  }
  // Filler bytes, bare signatures and an empty file must each be refused with EFormatError from
  // OpenSoundDecoder.
  for (const auto& bytes : {std::vector<uint8_t>(3000, 0x4F), std::vector<uint8_t>{'O', 'g', 'g', 'S'},
                            std::vector<uint8_t>{'R', 'I', 'F', 'F'}, std::vector<uint8_t>{}})
    EXPECT_THROW(OpenSoundDecoder(Bytes(bytes), "bad"), EFormatError);
}

}  // namespace
}  // namespace vorn
