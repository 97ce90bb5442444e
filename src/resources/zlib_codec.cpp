// zlib calls for the archive entries.
#include "zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "error.h"

namespace vorn {

uint32_t Crc32(std::span<const uint8_t> bytes) { return CrcCombineAppend(0, bytes); }

uint32_t CrcCombineAppend(uint32_t start, std::span<const uint8_t> bytes) {
  uLong crc = start;
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    uInt chunk = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    crc = crc32(crc, p, chunk);
    p += chunk;
    left -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> DeflateFast(std::span<const uint8_t> bytes) { return Deflate(bytes, 1); }

std::vector<uint8_t> Deflate(std::span<const uint8_t> bytes, int level) {
  if (bytes.size() > UINT_MAX / 2) throw EVornError("deflate: entry too large to compress");
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(bound);
  int rc = compress2(out.data(), &bound, bytes.data(), static_cast<uLong>(bytes.size()), level);
  if (rc != Z_OK) throw EVornError("deflate: zlib error " + std::to_string(rc));
  out.resize(bound);
  return out;
}

namespace {

// One zlib stream being inflated; the stream is ended however the caller leaves.
class Inflater {
 public:
  Inflater(std::span<const uint8_t> in, const std::string& what) : next_(in.data()), left_(in.size()), what_(what) {
    if (inflateInit(&z_) != Z_OK) throw EVornError(what + ": zlib cannot start");
  }
  ~Inflater() { inflateEnd(&z_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool Ended() const { return ended_; }

  // Inflates into out[0, n) until it is full or the stream ends; returns the bytes made.
  size_t Run(uint8_t* out, size_t n) {
    size_t made = 0;
    while (!ended_ && made < n) {
      uInt inChunk = static_cast<uInt>(std::min<size_t>(left_, 1u << 30));
      uInt outChunk = static_cast<uInt>(std::min<size_t>(n - made, 1u << 30));
      z_.next_in = const_cast<Bytef*>(next_);
      z_.avail_in = inChunk;
      z_.next_out = out + made;
      z_.avail_out = outChunk;
      int rc = inflate(&z_, Z_NO_FLUSH);
      size_t usedIn = inChunk - z_.avail_in;
      size_t madeOut = outChunk - z_.avail_out;
      next_ += usedIn;
      left_ -= usedIn;
      made += madeOut;
      if (rc == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        throw EFormatError(what_ + ": damaged compressed data (" +
                           (z_.msg ? std::string(z_.msg) : "zlib error " + std::to_string(rc)) + ")");
      }
      // Input used up while the stream wants more: the data ends too early.
      if (left_ == 0 && z_.avail_out != 0) throw EFormatError(what_ + ": compressed data is truncated");
      if (rc == Z_BUF_ERROR && usedIn == 0 && madeOut == 0) throw EFormatError(what_ + ": compressed data is truncated");
    }
    return made;
  }

  // Inflates and discards up to `most` bytes; returns how many there were (more than `most`
  // only as most + 1, meaning "more than that").
  size_t Count(size_t most) {
    std::vector<uint8_t> scratch(64 * 1024);
    size_t total = 0;
    while (!ended_ && total <= most) total += Run(scratch.data(), std::min(scratch.size(), most + 1 - total));
    return total;
  }

 private:
  z_stream z_{};
  const uint8_t* next_;
  size_t left_;
  const std::string& what_;
  bool ended_ = false;
};

[[noreturn]] void RefuseInflated(const std::string& what, size_t limit) {
  throw EFormatError(what + ": inflated data exceeds " + std::to_string(limit) + " bytes");
}

}  // namespace

size_t NextInflateBufferSize(size_t current, size_t limit) {
  size_t next = std::min(limit, current * 2);
  // While the buffer is copied into its successor both are held: together within the limit.
  if (next <= current || current + next > limit) return 0;
  return next;
}

void InflateInto(std::span<const uint8_t> in, std::vector<uint8_t>& out, const std::string& what, size_t limit) {
  Inflater z(in, what);
  // Deflate rarely gains more than 4:1 on game data; grow by doubling from there.
  out.clear();
  out.resize(std::max<size_t>(std::min(std::max<size_t>(in.size() * 4, 4096), limit), 1));
  size_t have = 0;
  for (;;) {
    have += z.Run(out.data() + have, out.size() - have);
    if (z.Ended()) {
      out.resize(have);
      return;
    }
    size_t next = NextInflateBufferSize(out.size(), limit);
    if (next == 0) break;
    out.resize(next);
  }
  // A larger buffer would hold more than the limit together with this one: count the rest
  // first, so that data beyond the limit is refused having cost no more than the limit, and
  // data within it is inflated again into a buffer of exactly its size.
  const size_t total = have + z.Count(limit - std::min(have, limit));
  if (total > limit) RefuseInflated(what, limit);
  out = std::vector<uint8_t>();
  out.resize(total);
  Inflater again(in, what);
  if (again.Run(out.data(), out.size()) != total || !again.Ended()) {
    throw EFormatError(what + ": compressed data changed while it was read");
  }
}

struct ZlibReader::State {
  State(std::span<const uint8_t> in, std::string w) : what(std::move(w)), z(in, what) {}
  std::string what;  // before z, which keeps a reference to it
  Inflater z;
};

ZlibReader::ZlibReader(std::span<const uint8_t> zlibBytes, std::string what)
    : state_(std::make_unique<State>(zlibBytes, std::move(what))) {}

ZlibReader::~ZlibReader() = default;

size_t ZlibReader::ReadSome(uint8_t* out, size_t n) { return n == 0 ? 0 : state_->z.Run(out, n); }

void ZlibReader::Read(uint8_t* out, size_t n) {
  if (n == 0) return;
  if (state_->z.Run(out, n) != n) throw EFormatError(state_->what + ": the data ends before the picture does");
}

}  // namespace vorn
