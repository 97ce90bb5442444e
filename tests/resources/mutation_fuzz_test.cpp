// Mutation fuzzing of the resource readers: archive indexes of every version with their
// entries, install.dat of several versions, the executable trailer, and the small stream
// records (string arrays, folder-disk lists). Damaged input may only raise the engine's errors.
#include <gtest/gtest.h>

#include <memory>

#include "resources/archive.h"
#include "resources/array_string.h"
#include "resources/binary_reader.h"
#include "resources/big_stream.h"
#include "resources/folder_disk_list.h"
#include "resources/install_set.h"
#include "resources/stream.h"
#include "support/archive_fixture.h"
#include "support/install_set_writer.h"
#include "support/mutation_fuzz.h"
#include "support/reader_seeds.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

// Both constants go straight to RunMutationFuzzAll with the full format list. A fixed seed rather
// than a time-based one lets a failing run be repeated exactly.
constexpr int kIterations = 3000;
constexpr uint64_t kSeed = 20261211;

// Opens the archive and reads every entry, as the file manager would.
void ReadArchive(const std::vector<uint8_t>& bytes) {
  // The archive is opened from memory, so no file on disk is involved. Every entry except the
  // sentinel is then decoded, so mutations that land in entry data are reached and not only those
  // in the index.
  TVrFileCollection c;
  c.OpenStream(std::make_shared<TTpBigMemoryStream>(bytes));
  for (int i = 0; i < c.Count(); ++i) {
    const TVrFile* e = c.Item(i);
    if (e->Name() == kArchiveSentinel) continue;
    MemoryStream m;
    c.ReadEntryData(m, *e);
  }
}

FuzzFormat ArchiveFormat(int version) {
  // One seed per archive version, built by ArchiveSeed.
  return {"archive v" + std::to_string(version), {testing::ArchiveSeed(version)}, ReadArchive};
}

// The sample holds sizes above 32 bits, the 0x7FFFFFFF boundary and empty strings in both lists.
// Seeds written from it therefore exercise 64-bit fields and zero-length strings in every version.
TVornInstallSet SampleSet() {
  TVornInstallSet s;
  s.diskNumber = 2;
  s.title = "\x83\x51\x81\x5b\x83\x80";
  s.settings = {"C:\\Program Files\\", "setup", ""};
  s.string8 = "group";
  s.sizes = {{{1, 5000000000LL}, {2, 3}, {4, 5}, {6, 0x7FFFFFFF}}};
  s.totals = {10, 20, 30, 6000000000LL};
  s.installedFiles = {"DATA\\a.gal", "vorn.vpb"};
  s.secondList = {"x", "", "y"};
  s.string26 = "twenty-six";
  s.string27 = "27";
  return s;
}

FuzzFormat InstallSetFormat() {
  FuzzFormat f{"install.dat", {}, [](const std::vector<uint8_t>& bytes) {
                 MemoryView v(bytes);
                 TVornInstallSet s;
                 s.LoadFromStream(v);
               }};
  // Each listed install.dat version gets its own seed from the same sample, because each version
  // lays the record out on its own.
  for (int version : {0, 100, 101, 102, 103, 106, 107, 108})
    f.seeds.push_back(testing::WriteInstallSetVersion(SampleSet(), version));
  return f;
}

FuzzFormat TrailerFormat() {
  // 64 filler bytes stand for the executable body. The trailer records offset 16 as the start of
  // the appended data.
  std::vector<uint8_t> exe(64, 0x90);
  MemoryStream out(exe);
  // This moves to the end so the trailer is appended after the filler rather than written over it
  // from position 0.
  out.Seek(static_cast<int64_t>(exe.size()));
  WriteExecutableTrailer(out, 16);
  return {"executable trailer", {out.Data()}, [](const std::vector<uint8_t>& bytes) {
            TTpBigMemoryStream s(bytes);
            ReadExecutableTrailer(s, "game.exe");
          }};
}

// The three strings are a plain one, an empty one and raw CP932 bytes.
FuzzFormat ArrayStringFormat() {
  TArrayString a;
  a.Add("one");
  a.Add("");
  a.Add("\x82\xa0\x82\xa2");
  MemoryStream m;
  BinaryWriter w(m);
  a.SaveToStream(w);
  return {"string array", {m.Data()}, [](const std::vector<uint8_t>& bytes) {
            MemoryView v(bytes);
            BinaryReader r(v, "strings");
            TArrayString back;
            back.LoadFromStream(r);
          }};
}

FuzzFormat FolderDiskFormat() {
  TFolderDiskList l;
  l.Add("DATA\\", 1);
  l.Add("BGM\\", 2);
  MemoryStream m;
  BinaryWriter w(m);
  l.SaveToStream(w);
  return {"folder disk list", {m.Data()}, [](const std::vector<uint8_t>& bytes) {
            MemoryView v(bytes);
            BinaryReader r(v, "disks");
            TFolderDiskList back;
            back.LoadFromStream(r);
          }};
}

// There are nine formats: five archive versions, then install.dat, the trailer, the string array
// and the folder-disk list.
std::vector<FuzzFormat> Formats() {
  std::vector<FuzzFormat> f;
  for (int version : {0, 99, 100, 101, 102}) f.push_back(ArchiveFormat(version));
  f.push_back(InstallSetFormat());
  f.push_back(TrailerFormat());
  f.push_back(ArrayStringFormat());
  f.push_back(FolderDiskFormat());
  return f;
}

TEST(ResourcesMutationFuzz, DamagedFilesRaiseOnlyEngineErrors) {
  testing::RunMutationFuzzAll(Formats(), kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
