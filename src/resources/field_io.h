// Field transfer for saved records: a record lists its fields once in a template function,
// with its version gates, and runs it with a FieldReader to load or a FieldWriter to save.
#pragma once

#include <cstdint>
#include <string>

#include "resources/binary_reader.h"

namespace vorn {

struct FieldReader {
  BinaryReader& r;
  static constexpr bool kReading = true;
  void Int(int32_t& v, const char* f) { v = r.I32(f); }
  void U16(uint16_t& v, const char* f) { v = r.U16(f); }
  void Byte(uint8_t& v, const char* f) { v = r.U8(f); }
  void Bool(bool& v, const char* f) { v = r.Bool(f); }
  void Str(std::string& v, const char* f) { v = r.CountedString(f); }
};

struct FieldWriter {
  BinaryWriter& w;
  static constexpr bool kReading = false;
  void Int(int32_t& v, const char*) { w.I32(v); }
  void U16(uint16_t& v, const char*) { w.U16(v); }
  void Byte(uint8_t& v, const char*) { w.U8(v); }
  void Bool(bool& v, const char*) { w.Bool(v); }
  void Str(std::string& v, const char*) { w.CountedString(v); }
};

}  // namespace vorn
