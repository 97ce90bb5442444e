// The RIFF chunk walk and the PCM decoder.
#include "media/riff_wave.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "resources/binary_reader.h"
#include "resources/error.h"

namespace vorn {

// Samples are copied out of the file without byte swapping, which is correct only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "samples are handed on as stored");

namespace {

constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
// Chunks looked at before the sample data; a real file has a handful.
constexpr int kMaxChunks = 4096;

// Compares exactly 4 bytes, with no terminator.
bool IdIs(const uint8_t* id, const char* text) { return std::memcmp(id, text, 4) == 0; }

}  // namespace

bool LooksLikeRiffWave(std::span<const uint8_t> head) {
  // Twelve bytes are needed: "RIFF", the 4-byte size and "WAVE".
  return head.size() >= 12 && IdIs(head.data(), "RIFF") && IdIs(head.data() + 8, "WAVE");
}

bool IsPlayablePcm(const PcmFormat& f) {
  // Since channels is at least 1 and bits at least 8, an accepted format always has a blockAlign
  // of 1 or more, so the decoder can divide by it safely.
  return f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         (f.channels == 1 || f.channels == 2) && f.samplesPerSec >= 1 && f.samplesPerSec <= 384000 &&
         f.blockAlign == f.channels * f.bitsPerSample / 8;
}

RiffWaveInfo ReadRiffWave(Stream& stream) {
  BinaryReader r(stream, "wave file");
  // Rewinds first, so a stream that has already been read (as in OpenSoundDecoder) can be passed
  // in.
  stream.Seek(0);
  uint8_t id[4];
  r.Bytes(id, 4, "RIFF signature");
  if (!IdIs(id, "RIFF")) r.Fail("RIFF signature", "missing");
  const uint32_t riffSize = r.U32("RIFF size");
  r.Bytes(id, 4, "WAVE signature");
  if (!IdIs(id, "WAVE")) r.Fail("WAVE signature", "missing");
  // The chunk list ends at the RIFF size or at the end of the stream, whichever comes first.
  const int64_t end = std::min<int64_t>(stream.Size(), int64_t{riffSize} + 8);

  RiffWaveInfo info;
  bool haveFormat = false;
  // The chunk count is capped so a file made of endless small chunks cannot keep the loop running.
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    // When fewer than 8 bytes are left there is no room for another chunk header, so the walk
    // stops and fails below.
    if (end - stream.Position() < 8) break;
    r.Bytes(id, 4, "chunk id");
    const uint32_t size = r.U32("chunk size");
    const int64_t body = stream.Position();
    // These are the body bytes actually in the stream; for example a chunk that claims 1000 bytes
    // with only 600 left has 600 present.
    const int64_t present = std::max<int64_t>(0, std::min<int64_t>(size, stream.Size() - body));
    if (IdIs(id, "fmt ")) {
      if (size < 16 || present < 16) r.Fail("fmt chunk", "shorter than 16 bytes");
      PcmFormat& f = info.format;
      f.formatTag = r.U16("format tag");
      f.channels = r.U16("channels");
      f.samplesPerSec = r.U32("samples per second");
      f.avgBytesPerSec = r.U32("bytes per second");
      f.blockAlign = r.U16("block alignment");
      f.bitsPerSample = r.U16("bits per sample");
      // An extensible header names the real format in its sub-format's first two bytes.
      if (f.formatTag == kWaveFormatExtensible && size >= 40 && present >= 40) {
        // Skips cbSize, the valid bits and the channel mask (2 + 2 + 4 bytes) to reach the first
        // two bytes of the sub-format GUID.
        r.Skip(8, "extension");
        f.formatTag = r.U16("sub-format");
      }
      haveFormat = true;
    } else if (IdIs(id, "data")) {
      if (!haveFormat) r.Fail("data chunk", "comes before the fmt chunk");
      info.dataOffset = body;
      info.dataSize = present;
      // Present bytes are cut to whole frames; for example 1001 bytes with a 4-byte block become
      // 1000.
      if (info.format.blockAlign > 0) info.dataSize -= info.dataSize % info.format.blockAlign;
      return info;
    }
    // Chunks are padded to an even size.
    const int64_t next = body + int64_t{size} + (size & 1);
    // A chunk whose padded end passes the list's end stops the walk, and the missing data chunk is
    // then reported.
    if (next > end) break;
    stream.Seek(next);
  }
  // Reached when the walk ends without a data chunk; the field named is the one still missing.
  r.Fail(haveFormat ? "data chunk" : "fmt chunk", "missing");
}

RiffPcmDecoder::RiffPcmDecoder(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {
  info_ = ReadRiffWave(*stream_);
  const PcmFormat& f = info_.format;
  if (!IsPlayablePcm(f))
    throw EFormatError("wave file: format tag " + std::to_string(f.formatTag) + ", " +
                       std::to_string(f.channels) + " channels, " + std::to_string(f.bitsPerSample) +
                       " bits, block " + std::to_string(f.blockAlign) + ": not playable PCM");
  // The stream is left at the first sample, which matches position_ 0.
  stream_->Seek(info_.dataOffset);
}

int64_t RiffPcmDecoder::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, info_.dataSize);
  // Any seek beyond the data stops at its end, aligned down to a whole frame.
  position -= position % info_.format.blockAlign;
  position_ = position;
  stream_->Seek(info_.dataOffset + position_);
  return position_;
}

size_t RiffPcmDecoder::Read(void* buffer, size_t n) {
  const int64_t left = info_.dataSize - position_;
  size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), left));
  want -= want % info_.format.blockAlign;
  if (want == 0) return 0;
  size_t got = stream_->Read(buffer, want);
  // A short read from the stream is cut back to whole frames, so position_ stays frame-aligned.
  got -= got % info_.format.blockAlign;
  position_ += static_cast<int64_t>(got);
  // The file ended inside its data: what was read is all there is.
  if (got < want) info_.dataSize = position_;
  return got;
}

std::vector<uint8_t> WaveHeader(const PcmFormat& f, uint32_t dataBytes) {
  MemoryStream s;
  BinaryWriter w(s);
  w.FixedString("RIFF");
  // The RIFF size is the data size plus the 36 header bytes after the size field; it is held at
  // UINT32_MAX instead of wrapping.
  w.U32(dataBytes > UINT32_MAX - 36 ? UINT32_MAX : dataBytes + 36);
  w.FixedString("WAVEfmt ");
  // This is a plain 16-byte fmt chunk with no extension, so the header is always 44 bytes.
  w.U32(16);
  w.U16(f.formatTag);
  w.U16(f.channels);
  w.U32(f.samplesPerSec);
  w.U32(f.avgBytesPerSec);
  w.U16(f.blockAlign);
  w.U16(f.bitsPerSample);
  w.FixedString("data");
  w.U32(dataBytes);
  return s.Take();
}

std::vector<uint8_t> WaveFile(const PcmFormat& format, std::span<const uint8_t> samples) {
  std::vector<uint8_t> file = WaveHeader(format, static_cast<uint32_t>(samples.size()));
  file.insert(file.end(), samples.begin(), samples.end());
  // An odd sample count gets one pad byte, which is not counted in the data size.
  if (samples.size() & 1) file.push_back(0);
  return file;
}

}  // namespace vorn
