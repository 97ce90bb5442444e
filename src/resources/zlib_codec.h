// The archive's entry codec on top of zlib: deflate at level 1 in zlib framing, a bounded
// inflate, and the CRC-32 of the index tables.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vorn {

// The largest inflated entry the player accepts; a larger result is damaged or hostile data.
constexpr size_t kMaxInflatedSize = size_t{1} << 30;

uint32_t Crc32(std::span<const uint8_t> bytes);
// Continues a CRC-32 (0 to start) over more bytes.
uint32_t CrcCombineAppend(uint32_t crc, std::span<const uint8_t> bytes);
// One zlib stream (RFC 1950) of the bytes, deflated at level 1 (fastest).
std::vector<uint8_t> DeflateFast(std::span<const uint8_t> bytes);
// The same at a chosen level (0..9, or -1 for zlib's default).
std::vector<uint8_t> Deflate(std::span<const uint8_t> bytes, int level);
// Inflates one zlib stream into out (replacing its content). Raises EFormatError naming
// `what` for damaged or truncated data and for results above `limit` bytes. Memory held at
// once stays within `limit` (plus a 64 KiB scratch buffer) whether the data is accepted or
// refused: results that outgrow the doubling buffer are counted first and inflated again.
// The doubling step of InflateInto's output buffer: the next size, or 0 when the current
// and the next buffer together would exceed the limit.
size_t NextInflateBufferSize(size_t current, size_t limit);
void InflateInto(std::span<const uint8_t> zlibBytes, std::vector<uint8_t>& out, const std::string& what,
                 size_t limit = kMaxInflatedSize);

// One zlib stream inflated piece by piece, for data whose decoded size is learnt while it is
// decoded (a table first, then what the table asks for). Read fills exactly n bytes or raises
// EFormatError naming `what` (damaged data, or a stream that ends before n bytes); bytes
// after the last Read are never inflated.
class ZlibReader {
 public:
  ZlibReader(std::span<const uint8_t> zlibBytes, std::string what);
  ~ZlibReader();
  ZlibReader(const ZlibReader&) = delete;
  ZlibReader& operator=(const ZlibReader&) = delete;
  void Read(uint8_t* out, size_t n);
  // Up to n bytes; fewer only where the stream ends (0 after its end).
  size_t ReadSome(uint8_t* out, size_t n);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorn
