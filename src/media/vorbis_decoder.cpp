// libvorbisfile over an engine stream: the four callbacks, sample-exact seeking, and reads
// that stop at the first damaged part instead of spinning on it.
#include "media/vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/error.h"

namespace vorn {

// Cleared with the decoder, also when its constructor gives up after opening.
struct VorbisDecoder::File {
  OggVorbis_File vf{};
  bool open = false;
  ~File() {
    if (open) ov_clear(&vf);
  }
};

namespace {

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  auto* stream = static_cast<Stream*>(source);
  try {
    return stream->Read(ptr, size * count) / size;
  } catch (const std::exception&) {
    errno = EIO;
    return 0;
  }
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* stream = static_cast<Stream*>(source);
  int64_t target = offset;
  if (whence == SEEK_CUR) target += stream->Position();
  else if (whence == SEEK_END) target += stream->Size();
  if (target < 0 || target > stream->Size()) return -1;
  try {
    stream->Seek(target);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

long TellCallback(void* source) { return static_cast<long>(static_cast<Stream*>(source)->Position()); }

// Holes (lost pages) are skipped; this many in a row end the stream.
constexpr int kMaxHolesInARow = 64;

}  // namespace

bool LooksLikeOgg(std::span<const uint8_t> head) {
  return head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0;
}

VorbisDecoder::VorbisDecoder(std::unique_ptr<Stream> stream)
    : stream_(std::move(stream)), file_(std::make_unique<File>()) {
  stream_->Seek(0);
  const ov_callbacks callbacks{ReadCallback, SeekCallback, nullptr, TellCallback};
  const int opened = ov_open_callbacks(stream_.get(), &file_->vf, nullptr, 0, callbacks);
  if (opened != 0) throw EFormatError("Ogg Vorbis: not a Vorbis stream (error " + std::to_string(opened) + ")");
  file_->open = true;
  const vorbis_info* info = ov_info(&file_->vf, 0);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 || info->rate > 384000)
    throw EFormatError("Ogg Vorbis: unsupported channel count or rate");
  if (ov_seekable(&file_->vf) == 0) throw EFormatError("Ogg Vorbis: stream cannot be seeked");
  const ogg_int64_t frames = ov_pcm_total(&file_->vf, 0);
  if (frames <= 0) throw EFormatError("Ogg Vorbis: no samples");
  format_ = PcmFormat::Pcm(static_cast<uint32_t>(info->rate), static_cast<uint16_t>(info->channels), 16);
  size_ = frames * format_.blockAlign;
}

VorbisDecoder::~VorbisDecoder() = default;

int64_t VorbisDecoder::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, size_);
  position -= position % format_.blockAlign;
  if (position == position_) return position_;
  if (ov_pcm_seek(&file_->vf, position / format_.blockAlign) != 0) {
    // The data there is damaged: everything from here on counts as lost.
    size_ = std::min(size_, position_);
    return position_;
  }
  position_ = position;
  return position_;
}

size_t VorbisDecoder::Read(void* buffer, size_t n) {
  auto* out = static_cast<char*>(buffer);
  size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - position_));
  want -= want % format_.blockAlign;
  size_t got = 0;
  int holes = 0;
  while (got < want) {
    int link = 0;
    const long chunk = std::min<size_t>(want - got, 1 << 16);
    const long r = ov_read(&file_->vf, out + got, static_cast<int>(chunk), 0, 2, 1, &link);
    if (r == OV_HOLE && ++holes < kMaxHolesInARow) continue;
    // The end, a damaged stream, or a chained stream with another format: stop here.
    if (r <= 0 || link != 0) break;
    holes = 0;
    got += static_cast<size_t>(r);
  }
  got -= got % format_.blockAlign;
  position_ += static_cast<int64_t>(got);
  if (got < want) size_ = position_;
  return got;
}

}  // namespace vorn
