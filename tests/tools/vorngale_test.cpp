// vorngale as a program: PNG -> Gale -> PNG round trips for every option, frames and layers
// of layered animations as the player shows them, the frame list, scrambled pictures and
// their key, damaged files (a message, status 1, nothing written) and bad calls (status 2);
// and the archive packer's Gale check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "graphics/picture_io.h"
#include "resources/archive.h"
#include "support/gale_fixtures.h"
#include "support/picture_writers.h"
#include "support/player_process.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::RunProcess;
using test::TempFolder;

// Runs the built vorngale executable with the given arguments and returns its exit status,
// standard output (`out`) and standard error (`err`), so every test checks the tool as a separate
// program.
ProcessResult Gale(const std::vector<std::string>& args) { return RunProcess(VORN_GALE_EXE, args); }

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode writes the bytes unchanged, with no newline translation; damaged-file cases depend
  // on exact bytes.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary mode into a vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG the tool wrote, as 0xAARRGGBB per pixel.
std::vector<uint32_t> ReadRgba(const std::string& path, int& w, int& h) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  MemoryView view(bytes);
  TDIBSurface s;
  ReadPng(s, view);
  // EXPECT rather than ASSERT, so a wrong depth is reported but the pixels are still collected and
  // compared.
  EXPECT_EQ(s.BitCount(), 32) << "an RGBA PNG";
  w = s.Width(), h = s.Height();
  std::vector<uint32_t> out;
  // Row-major order, so pixel (x, y) lands at index y * w + x, the same layout `Expected` and the
  // tests use.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out.push_back(s.GetPixel(x, y));
  return out;
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // Sorted so comparisons against expected file lists do not depend on the order the directory is
  // listed in.
  std::sort(names.begin(), names.end());
  return names;
}

// 0x00RRGGBB of (x, y), with channels that survive 5 bits when `coarse`.
uint32_t Colour(int x, int y, bool coarse) {
  // For example, (2, 3) gives red 74, green 159 and blue 66, which is 0x4A9F42. When `coarse`,
  // masking the low three bits of each channel gives 0x489840. Larger x or y can spill past a
  // byte; the final mask keeps only 24 bits.
  const uint32_t c = static_cast<uint32_t>((x * 37) << 16 | (y * 53) << 8 | ((x * y * 11) & 0xFF)) & 0xFFFFFF;
  return coarse ? c & 0xF8F8F8 : c;
}

TEST(Vorngale, PngRoundTripsThroughEveryOption) {
  TempFolder dir;
  const int w = 23, h = 17;
  const struct {
    std::vector<std::string> options;
    bool alpha;
    bool coarse;  // colours in 5-bit steps (15 and 16 bits keep them exactly)
    bool few;     // at most 256 colours (8 bits keeps them exactly)
  } cases[] = {
      {{}, true, false, false},
      {{"--bits", "32"}, true, false, false},
      {{"--bits", "24", "--compression", "raw"}, false, false, false},
      {{"--bits", "16", "--tile", "8"}, true, true, false},
      {{"--bits", "15", "--compression", "raw", "--tile", "5"}, true, true, false},
      {{"--bits", "8"}, true, false, true},
      {{"--bits", "8", "--tile", "4", "--compression", "raw"}, false, false, true},
      {{"--version", "0"}, false, false, false},
      {{"--version", "100"}, true, false, false},
      {{"--version", "102", "--bits", "15"}, true, true, false},
      {{"--version", "103", "--tile=7"}, true, false, false},
  };
  // Indexes the cases for SCOPED_TRACE and keeps each case's files apart.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    // In the `few` cases the picture repeats a 4×4 block, so it has at most 16 distinct colours,
    // well within what 8 bits keeps.
    auto picture = [&](int x, int y) { return c.few ? Colour(x % 4, y % 4, false) : Colour(x, y, c.coarse); };
    std::vector<uint8_t> png = testing::MakePng(w, h, picture, c.alpha);
    const std::string in = dir.File("in" + std::to_string(n) + ".png"), gale = dir.File("g" + std::to_string(n) + ".gal"),
                      out = dir.File("out" + std::to_string(n) + ".png");
    WriteBytes(in, png);
    // Options follow the two files; Parse accepts options anywhere after the command.
    std::vector<std::string> args = {"from-png", in, gale};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult made = Gale(args);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    // No --key is given, so the picture is read with key 0, the tool's default.
    const ProcessResult back = Gale({"to-png", gale, out});
    ASSERT_EQ(back.exitStatus, 0) << back.err;
    int ow = 0, oh = 0;
    const std::vector<uint32_t> got = ReadRgba(out, ow, oh);
    ASSERT_EQ(ow, w);
    ASSERT_EQ(oh, h);
    // The writers' alpha channel is x * 255 / (w - 1); without one the PNG is opaque.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The comparison is exact in every case, because `coarse` and `few` limit the picture to
        // colours the chosen depth keeps. For w = 23, x = 11 gives 11 * 255 / 22 = 127, and x = 22
        // gives 255. Pixels in column 0 have alpha 0 and must still keep their colour.
        const uint32_t a = c.alpha ? static_cast<uint32_t>(x * 255 / (w - 1)) : 255;
        ASSERT_EQ(got[static_cast<size_t>(y * w + x)], (a << 24) | picture(x, y)) << x << "," << y;
      }
    ++n;
  }
}

TEST(Vorngale, JpegColourStaysCloseAndAlphaExact) {
  TempFolder dir;
  // Red reaches 248 at x = 31, green 184 at y = 23, and blue stays 0x80, so every channel is in
  // range.
  auto picture = [](int x, int y) { return static_cast<uint32_t>(((x * 8) << 16) | ((y * 8) << 8) | 0x80); };
  WriteBytes(dir.File("in.png"), testing::MakePng(32, 24, picture, true));
  ASSERT_EQ(Gale({"from-png", dir.File("in.png"), dir.File("a.gal"), "--compression", "jpeg"}).exitStatus, 0);
  ASSERT_EQ(Gale({"to-png", dir.File("a.gal"), dir.File("out.png")}).exitStatus, 0);
  int w, h;
  const std::vector<uint32_t> got = ReadRgba(dir.File("out.png"), w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = got[static_cast<size_t>(y * w + x)], want = picture(x, y);
      // Alpha must survive JPEG compression exactly: 32 pixels wide, so x * 255 / 31.
      EXPECT_EQ(p >> 24, static_cast<uint32_t>(x * 255 / 31));
      // JPEG is lossy, so each colour channel only has to stay within 12 of the source value.
      for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 12);
    }
}

// A layered animation written by the library: frames composed as the player shows them,
// single layers, the frame list, and the key of scrambled pictures.
class VorngaleAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::GaleAnimation a;
    a.frames = 3;
    a.layers = 3;
    a.bits = 16;
    a.alpha = true;
    // The list is built with the same key, 4242, that the file is scrambled with below.
    list_ = std::make_unique<TGaleFrameList>(4242);
    testing::BuildGaleAnimation(*list_, a);
    list_->Frame(1).name = "\x89\xe6\x91\x9c";  // 画像 in Shift-JIS
    list_->Frame(2).layers[1]->visible = false;
    list_->ComposeFrame(list_->Frame(2));
    GaleWriteOptions o;
    // 4×4 tiles, with scrambling under key 4242, so every read of anim.gal needs --key 4242.
    o.tileWidth = o.tileHeight = 4;
    o.scrambled = true;
    o.imageKey = 4242;
    WriteBytes(dir_.File("anim.gal"), testing::GaleBytes(*list_, o));
  }

  // What to-png must give for a picture: its colours, its plane or 255.
  static std::vector<uint32_t> Expected(const TDIBSurface& s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s.Height(); ++y)
      for (int32_t x = 0; x < s.Width(); ++x) {
        uint8_t r, g, b;
        // SplitPixel goes through the surface's own format (16 bits here), which is the way the
        // tool's `Rgba` gets its channels.
        s.SplitPixel(s.GetPixel(x, y), r, g, b);
        // Unlike the tool, this ignores colour keys; the keyed-layer check below applies the key
        // itself.
        const uint32_t a = s.Alpha() ? s.Alpha()->GetPixel(x, y) : 255;
        out.push_back(a << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
      }
    return out;
  }

  TempFolder dir_;
  std::unique_ptr<TGaleFrameList> list_;
};

TEST_F(VorngaleAnimation, FramesAndLayers) {
  int w, h;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::string out = dir_.File("f" + std::to_string(k) + ".png");
    const ProcessResult r = Gale({"to-png", dir_.File("anim.gal"), out, "--frame", std::to_string(k), "--key", "4242"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadRgba(out, w, h), Expected(list_->Frame(k).picture));
  }
  const ProcessResult r = Gale({"to-png", dir_.File("anim.gal"), dir_.File("l.png"), "--frame=2", "--layer=2", "--key=4242"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(ReadRgba(dir_.File("l.png"), w, h), Expected(list_->Frame(2).layers[2]->picture));
  // A layer without a plane: its key is transparent (pixels of alpha 0 keep their colour).
  ASSERT_EQ(Gale({"to-png", dir_.File("anim.gal"), dir_.File("k.png"), "--layer", "1", "--key", "4242"}).exitStatus, 0);
  // Without --frame the tool uses frame 0, so the expectation comes from frame 0's layer 1.
  const TDIBSurface& keyed = list_->Frame(0).layers[1]->picture;
  std::vector<uint32_t> want = Expected(keyed);
  // Where a pixel equals the layer's colour key, only the alpha byte is cleared and red, green and
  // blue stay as they are.
  for (size_t i = 0; i < want.size(); ++i)
    if (keyed.GetPixel(static_cast<int32_t>(i) % keyed.Width(), static_cast<int32_t>(i) / keyed.Width()) ==
        static_cast<uint32_t>(list_->Frame(0).layers[1]->colorKey))
      want[i] &= 0x00FFFFFF;
  EXPECT_EQ(ReadRgba(dir_.File("k.png"), w, h), want);
}

TEST_F(VorngaleAnimation, InfoListsEveryFrame) {
  const ProcessResult r = Gale({"info", dir_.File("anim.gal"), "--key", "4242"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // The delays, the 20×13 size and the layer count come from the fixture's defaults; bits and
  // layers are the values set in SetUp. Frame 1's name is the one SetUp gave it, printed as UTF-8
  // by the tool.
  EXPECT_EQ(r.out,
            "0\tframe0\t100\t20\t13\t16\t3\n"
            "1\t\xe7\x94\xbb\xe5\x83\x8f\t101\t20\t13\t16\t3\n"
            "2\tframe2\t102\t20\t13\t16\t3\n");
}

TEST_F(VorngaleAnimation, AWrongKeyDoesNotGiveThePicture) {
  // With a wrong key the data may or may not decode, so either outcome passes: a status 1 failure,
  // or a PNG that differs from frame 0.
  const ProcessResult r = Gale({"to-png", dir_.File("anim.gal"), dir_.File("x.png"), "--key", "1"});
  int w, h;
  if (r.exitStatus == 0) EXPECT_NE(ReadRgba(dir_.File("x.png"), w, h), Expected(list_->Frame(0).picture));
  else EXPECT_EQ(r.exitStatus, 1) << r.err;
}

TEST(Vorngale, DamagedFilesFailWithoutOutput) {
  TempFolder dir;
  testing::GaleAnimation a;
  // A valid default animation; the first case keeps only its first half.
  const std::vector<uint8_t> good = testing::MakeGale(a);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       "colour block"},
      {"not a picture", {'h', 'e', 'l', 'l', 'o'}, "frame count"},
      {"a newer version", {'G', 'a', 'l', 'e', '1', '0', '9', 0, 0, 0, 0}, "version: 109 is not supported"},
      {"empty", {}, "frame count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so the file-list check at the end sees only that case's
    // output.
    TempFolder work;
    WriteBytes(work.File("bad.gal"), c.bytes);
    // Each damaged file goes through both to-png and info; both load the file the same way and
    // must fail the same way.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"to-png", work.File("bad.gal"), work.File("out.png")},
          std::vector<std::string>{"info", work.File("bad.gal")}}) {
      const ProcessResult r = Gale(args);
      EXPECT_EQ(r.exitStatus, 1) << r.err;
      // LoadGale prefixes every load error with the path, which is why the file name appears in
      // the message.
      EXPECT_NE(r.err.find("bad.gal"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      // Info prints only after the whole load succeeds, so stdout stays empty.
      EXPECT_EQ(r.out, "");
    }
    // The load fails before any write, so to-png leaves no out.png behind.
    EXPECT_EQ(Files(work.Path()), std::vector<std::string>{"bad.gal"});
  }
  // A damaged PNG makes no Gale file either.
  WriteBytes(dir.File("bad.png"), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3});
  const ProcessResult r = Gale({"from-png", dir.File("bad.png"), dir.File("out.gal")});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("bad.png"), std::string::npos) << r.err;
  // FromPng fails while reading the PNG, before any Gale file is written.
  EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"bad.png"});
}

TEST(Vorngale, BadCallsSayWhatIsWrong) {
  TempFolder dir;
  testing::GaleAnimation a;
  WriteBytes(dir.File("a.gal"), testing::MakeGale(a));
  // A fully transparent 4×4 PNG; its alpha channel is what makes the "--version 0" case fail.
  WriteBytes(dir.File("a.png"), testing::MakePng(4, 4, [](int, int) { return 0u; }, true));
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "no command"},
      {{"convert", "a", "b"}, 2, "unknown command"},
      {{"to-png", dir.File("a.gal")}, 2, "wrong number of files"},
      {{"to-png", dir.File("a.gal"), dir.File("o.png"), "--frame", "2"}, 2, "the picture has 2 frames"},
      {{"to-png", dir.File("a.gal"), dir.File("o.png"), "--layer", "2"}, 2, "has 2 layers"},
      {{"to-png", dir.File("a.gal"), dir.File("o.png"), "--frame", "-1"}, 2, "--frame"},
      {{"to-png", dir.File("a.gal"), dir.File("o.png"), "--bits", "8"}, 2, "not one of to-png's"},
      {{"info", dir.File("a.gal"), "--key"}, 2, "needs a value"},
      {{"from-png", dir.File("a.png"), dir.File("o.gal"), "--bits", "12"}, 2, "--bits"},
      {{"from-png", dir.File("a.png"), dir.File("o.gal"), "--compression", "lzw"}, 2, "--compression"},
      {{"from-png", dir.File("a.png"), dir.File("o.gal"), "--version", "101", "--tile", "8"}, 2, "zlib rows only"},
      {{"from-png", dir.File("a.png"), dir.File("o.gal"), "--version", "0"}, 2, "alpha channel"},
      {{"from-png", dir.File("a.png"), dir.File("o.gal"), "--bits", "8", "--compression", "jpeg"}, 2, "15 bits"},
      {{"info", dir.File("missing.gal")}, 1, "missing.gal: cannot open"},
      {{"to-png", dir.File("a.gal"), dir.File("no/such/folder/o.png")}, 1, "o.png"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = Gale(c.args);
    // The message is printed with the status, so a failure shows which case went wrong.
    EXPECT_EQ(r.exitStatus, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // None of the calls, failing or not, created a file in the folder.
  EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"a.gal", "a.png"}));
  // --help alone exits with status 0.
  EXPECT_EQ(Gale({"--help"}).exitStatus, 0);
}

// Large Gale pictures stored raw are compressed by the packer; compressed ones are stored.
TEST(Vornpack, GalePicturesStoredRawAreCompressed) {
  TempFolder dir;
  testing::GaleAnimation a;
  a.frames = 1;
  a.layers = 1;
  a.width = 1400;
  a.height = 1300;  // 5.5 MB of rows: beyond the packer's size rule
  TGaleFrameList list, noise;
  testing::BuildGaleAnimation(list, a);
  // Changing `a` after the first build leaves `list` as it was; only `noise` uses period 0.
  a.period = 0;  // a picture zlib cannot shrink, so its file stays beyond the size rule too
  testing::BuildGaleAnimation(noise, a);
  GaleWriteOptions raw, zlib;
  raw.compression = GaleCompression::Raw;
  // Level 1 keeps the noise file close to its raw size.
  zlib.zlibLevel = 1;
  fs::create_directories(dir.File("game"));
  WriteBytes(dir.File("game/raw.gal"), testing::GaleBytes(list, raw));
  WriteBytes(dir.File("game/zlib.gal"), testing::GaleBytes(noise, zlib));
  // Confirms zlib did not shrink the noise below 0x500000 bytes, so the size rule alone would
  // apply to it.
  ASSERT_GT(fs::file_size(dir.File("game/zlib.gal")), 0x500000u);
  // The same bytes as raw.gal under a name without the .gal extension.
  WriteBytes(dir.File("game/big.bin"), testing::GaleBytes(list, raw));
  ASSERT_GT(fs::file_size(dir.File("game/raw.gal")), 0x500000u);
  const ProcessResult r = RunProcess(VORN_PACK_EXE, {"pack", dir.File("game"), dir.File("game.dat")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  TVrFileCollection c;
  c.OpenArchive(dir.File("game.dat"));
  // Compressed by the packer: a raw file over 0x500000 bytes on disk is packed to under 0x100000.
  EXPECT_EQ(c.Find("raw.gal")->Stored, 0);
  EXPECT_LT(c.Find("raw.gal")->Size, 0x100000);
  // Already zlib-compressed, so it is kept as it is despite its size.
  EXPECT_EQ(c.Find("zlib.gal")->Stored, 1);
  EXPECT_EQ(c.Find("big.bin")->Stored, 1);  // the same bytes under another name: the size rule
}

}  // namespace
}  // namespace vorn
