// Names on disk as games bring them: game.dat and its side index in any case (a copied disc
// says GAME.DAT and GAME.EXT), and names kept in raw Shift-JIS bytes (a Japanese archive
// unpacked without converting its names), which match their virtual names as UTF-8 names do.
#include <gtest/gtest.h>

#include "resources/archive.h"
#include "resources/cp932.h"
#include "resources/file_stream.h"
#include "resources/name_resolver.h"
#include "resources/vr_file_manager.h"
#include "support/archive_fixture.h"

namespace vorn {
namespace {

using test::Bytes;
using test::ScratchFolder;

// "データ" and "ソフト" in CP932; the second byte of "ソ" is 0x5C, the backslash.
const std::string kDataSjis = "\x83\x66\x81\x5B\x83\x5E";
const std::string kSoftSjis = "\x83\x5C\x83\x74\x83\x67";

TEST(DiskNames, FindFileIgnoringCasePrefersTheExactSpelling) {
  ScratchFolder dir;
  dir.Write("GAME.DAT", "upper");
  EXPECT_EQ(disk::FindFileIgnoringCase(dir.Path(), "game.dat"), dir.Path() + "GAME.DAT");
  dir.Write("game.dat", "lower");
  EXPECT_EQ(disk::FindFileIgnoringCase(dir.Path(), "game.dat"), dir.Path() + "game.dat");
  EXPECT_EQ(disk::FindFileIgnoringCase(dir.Path(), "Game.Dat"), dir.Path() + "GAME.DAT");
  EXPECT_EQ(disk::FindFileIgnoringCase(dir.Path(), "game.ext"), std::nullopt);
  dir.Write("folder.dat/inside", "x");  // a folder of that name is not a file
  EXPECT_EQ(disk::FindFileIgnoringCase(dir.Path(), "FOLDER.DAT"), std::nullopt);
}

TEST(DiskNames, TheSideIndexIsFoundWhateverItsCase) {
  ScratchFolder dir;
  const std::vector<test::ArchiveFixtureEntry> entries = {{"vorn.vpb", Bytes("project"), true, 0, true}};
  std::vector<uint8_t> archive = test::FixtureArchiveBytes(entries, 102);
  dir.Write("GAME.EXT", archive);
  // The data file's own start is no index: only the side index can open it.
  std::vector<uint8_t> data = archive;
  for (size_t i = 0; i < 12; ++i) data[i] = 0xEE;
  dir.Write("GAME.DAT", data);
  TVrFileCollection c;
  c.OpenArchive(dir.Path() + "GAME.DAT");
  MemoryStream m;
  c.ReadEntry(m, "vorn.vpb");
  EXPECT_EQ(m.Data(), Bytes("project"));
}

TEST(DiskNames, DiskNamesBecomeVirtualNames) {
  const struct {
    std::string disk;
    std::string virtualName;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {Cp932ToUtf8(kDataSjis) + "/" + Cp932ToUtf8(kSoftSjis) + ".txt", kDataSjis + "/" + kSoftSjis + ".txt"},
      {kDataSjis + "/" + kSoftSjis + ".txt", kDataSjis + "/" + kSoftSjis + ".txt"},  // raw bytes as they are
      {Cp932ToUtf8(kDataSjis) + "/" + kSoftSjis, kDataSjis + "/" + kSoftSjis},        // mixed per component
  };
  for (const auto& c : cases) EXPECT_EQ(NameResolver::DiskNameToVirtual(c.disk), c.virtualName) << c.disk;
}

TEST(DiskNames, RawShiftJisNamesOnDiskMatchTheirVirtualNames) {
  ScratchFolder dir;
  dir.Write(kDataSjis + "/" + kSoftSjis + ".txt", "raw");
  dir.Write(Cp932ToUtf8(kSoftSjis) + ".txt", "utf-8");
  NameResolver resolver;
  EXPECT_EQ(resolver.Resolve(dir.Path(), kDataSjis + "\\" + kSoftSjis + ".TXT"),
            dir.Path() + kDataSjis + "/" + kSoftSjis + ".txt");
  EXPECT_EQ(resolver.Resolve(dir.Path(), kSoftSjis + ".txt"), dir.Path() + Cp932ToUtf8(kSoftSjis) + ".txt");
  const std::optional<std::string> folder = resolver.ResolveFolder(dir.Path(), kDataSjis);
  ASSERT_TRUE(folder);
  EXPECT_EQ(resolver.ListPlainFiles(*folder), std::vector<std::string>{kSoftSjis + ".txt"});

  // Through the file manager, as a game asks for it.
  EngineState state;
  VrFileManagerOptions options;
  options.cdRoots = std::vector<std::string>{};
  options.tempParent = dir.Path();
  TVrFileManager files(state, options);
  files.SetBaseFolder(dir.Path());
  EXPECT_TRUE(files.FileExists(kDataSjis + "\\" + kSoftSjis + ".txt"));
  EXPECT_EQ(files.LoadBytes(kDataSjis + "\\" + kSoftSjis + ".txt"), Bytes("raw"));
}

}  // namespace
}  // namespace vorn
