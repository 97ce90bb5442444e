// SaveRecord: one versioned routine per saved component record, shared by saving and loading.
// A record lists its fields through a SaveRecord in stored order, with the version gates
// written once; saving always writes the newest version, loading reads the version of the
// saved game, and a field whose gate is closed keeps the value it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/rect.h"

namespace vorn {

class BinaryReader;
class BinaryWriter;
class TVornBaseList;

// The version saved games are written at.
inline constexpr int kGameSaveVersion = 140;
// How deep component records may nest (children of children...) in a saved game; deeper data
// is damaged and refused before it could exhaust the stack.
inline constexpr int kMaxSavedTreeDepth = 1000;

class SaveRecord {
 public:
  SaveRecord(int version, TVornBaseList& list) : version_(version), list_(list) {}
  virtual ~SaveRecord() = default;
  SaveRecord(const SaveRecord&) = delete;
  SaveRecord& operator=(const SaveRecord&) = delete;

  int Version() const { return version_; }
  virtual bool Loading() const = 0;
  // The list the components belong to (loading creates children in it).
  TVornBaseList& List() const { return list_; }

  virtual void Int(int32_t& v, const char* field) = 0;
  virtual void Byte(uint8_t& v, const char* field) = 0;
  // A byte: 0 false, anything else true; written as 0 or 1.
  void Flag(bool& v, const char* field);
  // A counted string (int32 byte count, then the bytes).
  virtual void Str(std::string& v, const char* field) = 0;
  // Four int32: left, top, right, bottom.
  void Rect(TRect& r, const char* field);
  virtual void Real64(double& v, const char* field) = 0;
  // An int32 element count: written as given; read, it must be >= 0 and its elements of at
  // least minElementSize bytes must fit in the bytes left.
  virtual int32_t Count(int32_t n, const char* field, size_t minElementSize) = 0;

  // The underlying stream, for records that have their own stream form (the event queue).
  virtual BinaryReader* Reader() { return nullptr; }
  virtual BinaryWriter* Writer() { return nullptr; }

  // Guards one level of nesting; raises EFormatError beyond kMaxSavedTreeDepth.
  class Nest {
   public:
    explicit Nest(SaveRecord& io);
    ~Nest() { --io_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    SaveRecord& io_;
  };

  // Raises EFormatError naming the field.
  [[noreturn]] virtual void Fail(const char* field, const std::string& what) const;

 private:
  int version_;
  TVornBaseList& list_;
  int depth_ = 0;
};

class SaveRecordReader final : public SaveRecord {
 public:
  SaveRecordReader(BinaryReader& r, int version, TVornBaseList& list) : SaveRecord(version, list), r_(r) {}
  bool Loading() const override { return true; }
  void Int(int32_t& v, const char* field) override;
  void Byte(uint8_t& v, const char* field) override;
  void Str(std::string& v, const char* field) override;
  void Real64(double& v, const char* field) override;
  int32_t Count(int32_t n, const char* field, size_t minElementSize) override;
  BinaryReader* Reader() override { return &r_; }
  [[noreturn]] void Fail(const char* field, const std::string& what) const override;

 private:
  BinaryReader& r_;
};

class SaveRecordWriter final : public SaveRecord {
 public:
  // Tests write older versions to check the readers; the game always writes kGameSaveVersion.
  SaveRecordWriter(BinaryWriter& w, TVornBaseList& list, int version = kGameSaveVersion)
      : SaveRecord(version, list), w_(w) {}
  bool Loading() const override { return false; }
  void Int(int32_t& v, const char* field) override;
  void Byte(uint8_t& v, const char* field) override;
  void Str(std::string& v, const char* field) override;
  void Real64(double& v, const char* field) override;
  int32_t Count(int32_t n, const char* field, size_t minElementSize) override;
  BinaryWriter* Writer() override { return &w_; }

 private:
  BinaryWriter& w_;
};

}  // namespace vorn
