// The reader and writer behind SaveRecord.
#include "components/save_record.h"

#include "resources/binary_reader.h"
#include "resources/error.h"

namespace vorn {

// Flag goes through Byte in both directions. On writing, the byte is 1 or 0. On reading, any
// nonzero byte gives true, so a stored 2 loads as true and is saved back as 1.
void SaveRecord::Flag(bool& v, const char* field) {
  uint8_t b = v ? 1 : 0;
  Byte(b, field);
  v = b != 0;
}

// All four coordinates are read or written under the same field name.
void SaveRecord::Rect(TRect& r, const char* field) {
  Int(r.left, field);
  Int(r.top, field);
  Int(r.right, field);
  Int(r.bottom, field);
}

// The depth is incremented first and undone before Fail throws. A destructor does not run when its
// constructor throws, so without the undo the counter would stay raised. With kMaxSavedTreeDepth
// at 1000, the 1001st nested Nest fails and leaves the depth at 1000.
SaveRecord::Nest::Nest(SaveRecord& io) : io_(io) {
  if (++io_.depth_ > kMaxSavedTreeDepth) {
    --io_.depth_;
    io_.Fail("children", "components nested more than " + std::to_string(kMaxSavedTreeDepth) + " deep");
  }
}

void SaveRecord::Fail(const char* field, const std::string& what) const {
  throw EFormatError(std::string("component record: ") + field + ": " + what);
}

void SaveRecordReader::Int(int32_t& v, const char* field) { v = r_.I32(field); }
void SaveRecordReader::Byte(uint8_t& v, const char* field) { v = r_.U8(field); }
void SaveRecordReader::Str(std::string& v, const char* field) { v = r_.CountedString(field); }
void SaveRecordReader::Real64(double& v, const char* field) { v = r_.F64(field); }
// The caller's count n is ignored here; the count read from the stream and checked by
// BinaryReader::Count is returned, so callers size their containers from the result in both
// directions.
int32_t SaveRecordReader::Count(int32_t, const char* field, size_t minElementSize) {
  return r_.Count(field, minElementSize);
}
void SaveRecordReader::Fail(const char* field, const std::string& what) const { r_.Fail(field, what); }

void SaveRecordWriter::Int(int32_t& v, const char*) { w_.I32(v); }
void SaveRecordWriter::Byte(uint8_t& v, const char*) { w_.U8(v); }
void SaveRecordWriter::Str(std::string& v, const char*) { w_.CountedString(v); }
void SaveRecordWriter::Real64(double& v, const char*) { w_.F64(v); }
// The writer stores n unchecked and returns it unchanged.
int32_t SaveRecordWriter::Count(int32_t n, const char*, size_t) {
  w_.I32(n);
  return n;
}

}  // namespace vorn
