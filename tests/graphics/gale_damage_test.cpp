// Damaged and hostile Gale files: every count, size and depth is checked before anything is
// made, short blocks and bad tile references are errors naming the field, a frame read in
// part is dropped, oversized headers are skipped, and mutated files only raise the engine's
// errors.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/zlib_codec.h"
#include "support/gale_fixtures.h"
#include "support/mutation_fuzz.h"

namespace vorn {
namespace {

using testing::GaleHand;
using testing::PutGaleFrameStart;
using testing::PutGaleHeader;
using testing::PutGaleLayer;
using testing::PutGaleNoRects;

// Writes each value as four bytes, low byte first. For example, I32s({-1, 0}) gives FF FF FF FF 00
// 00 00 00. The cast to uint32_t keeps the right shift well defined for negative values.
std::vector<uint8_t> I32s(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return out;
}

// One 24-bit frame of w x h with one layer holding `colour`, optionally an alpha block, in a
// file of the hand-built header h.
std::vector<uint8_t> OneFrame(const GaleHand& h, int32_t w, int32_t hgt, const std::vector<uint8_t>& colour,
                              const std::vector<uint8_t>& alpha = {}) {
  // The layer is written under the header's version so that its layout matches what the reader
  // expects for that version. The frame has one layer at 24 bits.
  MemoryStream file;
  BinaryWriter out(file);
  PutGaleHeader(out, h);
  PutGaleFrameStart(out, 1, w, hgt, 24);
  PutGaleLayer(out, h.version, colour, alpha);
  PutGaleNoRects(out);
  return file.Take();
}

// Returns the EFormatError message, or "loaded" on success. Any other exception escapes and fails
// the test. With `keep`, the caller's list keeps the frames that were read before a failure, so a
// test can inspect them. The limit is 64 << 20 bytes (64 MiB). The third argument asks for the
// layers to be kept.
std::string LoadError(const std::vector<uint8_t>& bytes, TGaleFrameList* keep = nullptr) {
  MemoryView view(bytes);
  TGaleFrameList own;
  TGaleFrameList& list = keep ? *keep : own;
  list.memoryLimit = 64 << 20;
  try {
    list.LoadFromStream(view, false, true);
  } catch (const EFormatError& e) {
    return e.what();
  }
  return "loaded";
}

// A header size of 48 makes the reader skip the 8 bytes it does not know before the frames start.
// The pixel check confirms that the frame was found at the right offset. A size of -1 must be
// refused, with an error that names the header size.
TEST(GaleDamage, AHeaderLargerThanFortyBytesKeepsItsFirstForty) {
  GaleHand h;
  h.headerSize = 48;  // eight bytes this reader does not know, then the frames
  // One pixel at 24 bits is 3 bytes, padded to a 4-byte row, so the 1 x 2 picture needs 8 bytes,
  // all 0x55.
  const std::vector<uint8_t> rows(4 * 2, 0x55);  // 1 x 2 at 24 bits, rows of 4 bytes
  TGaleFrameList list;
  EXPECT_EQ(LoadError(OneFrame(h, 1, 2, rows), &list), "loaded");
  EXPECT_EQ(list.Frame(0).picture.GetPixel(0, 1), 0x555555u);
  h.headerSize = -1;
  EXPECT_NE(LoadError(OneFrame(h, 1, 2, rows)).find("header size"), std::string::npos);
}

TEST(GaleDamage, BadFieldsAreRefusedByName) {
  const std::vector<uint8_t> rows(4 * 2, 0);
  // Writes only the header and then whatever `body` writes, so every field after the header is
  // built by hand.
  auto frameWith = [](std::function<void(BinaryWriter&)> body, GaleHand h = {}) {
    MemoryStream file;
    BinaryWriter out(file);
    PutGaleHeader(out, h);
    body(out);
    return file.Take();
  };
  // Two 1 x 1 tiles: the table, then (when the first is new) its three bytes.
  auto tiles = [](std::vector<uint8_t> table) {
    // Only a 16-byte table whose first entry starts with -1 followed by a 0 gets the three pixel
    // bytes of its new tile appended. For example, I32s({-1, 0, -2, 1}) gains 1, 2, 3, while the
    // 8-byte I32s({-1, 0}) stays cut short.
    if (table.size() == 16 && table[0] == 0xFF && table[1] == 0xFF && table[4] == 0) table.insert(table.end(), {1, 2, 3});
    GaleHand h;
    h.tileWidth = h.tileHeight = 1;
    MemoryStream file;
    BinaryWriter out(file);
    PutGaleHeader(out, h);
    // A 2 x 1 picture cut into 1 x 1 tiles gives two tiles, so a 16-byte table has one entry per
    // tile.
    PutGaleFrameStart(out, 1, 2, 1, 24);  // two tiles
    PutGaleLayer(out, 106, table);
    PutGaleNoRects(out);
    return file.Take();
  };
  auto headerWith = [&](std::function<void(GaleHand&)> change) {
    GaleHand h;
    change(h);
    return OneFrame(h, 1, 2, rows);
  };
  // Each case holds a label, the damaged bytes, and a substring that the error text must contain
  // to show which field was blamed.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* field;
  } cases[] = {
      {"frame count beyond the bytes", headerWith([](GaleHand& h) { h.frames = 0x7FFFFFFF; }), "frame count"},
      {"negative frame count", headerWith([](GaleHand& h) { h.frames = -3; }), "frame count"},
      {"compression 3", headerWith([](GaleHand& h) { h.compression = 3; }), "compression"},
      {"negative tile size", headerWith([](GaleHand& h) { h.tileWidth = -8, h.tileHeight = 8; }), "tile size"},
      {"version 107", headerWith([](GaleHand& h) { h.version = 107; }), "version"},
      {"version 99", headerWith([](GaleHand& h) { h.version = 99; }), "version"},
      {"signature without digits", {'G', 'a', 'l', 'e', 'x', '1', '0'}, "signature"},
      {"signature cut short", {'G', 'a', 'l', 'e', '1'}, "signature"},
      {"layer count beyond the bytes", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, 1 << 28, 1, 1, 24); }), "layer count"},
      {"negative layer count", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, -1, 1, 1, 24); }), "layer count"},
      {"zero width", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, 0, 0, 1, 24); }), "width"},
      {"negative height", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, 0, 1, -5, 24); }), "height"},
      {"too many pixels", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, 0, 32768, 32768, 24); }), "size"},
      {"bit count 12", frameWith([](BinaryWriter& w) { PutGaleFrameStart(w, 0, 1, 1, 12); }), "bit count"},
      {"palette cut short", frameWith([](BinaryWriter& w) {
         // At 8 bits a palette of 1 << 8 = 256 entries should follow, but only one entry is
         // written.
         PutGaleFrameStart(w, 0, 1, 1, 8);
         w.U32(0);
       }), "palette"},
      {"rectangle count beyond the bytes", frameWith([](BinaryWriter& w) {
         // With zero layers, the rectangle count comes right after the frame start. A count of 1
         // << 26 = 67108864 entries is far more than the bytes that remain.
         PutGaleFrameStart(w, 0, 1, 1, 24);
         w.I32(1 << 26);
       }), "first rectangle list"},
      {"negative block size", frameWith([](BinaryWriter& w) {
         PutGaleFrameStart(w, 1, 1, 1, 24);
         // These are hand-written layer fields leading up to the colour block's size, which is
         // then given as -4.
         w.I32(0), w.I32(0), w.U8(1), w.I32(-1), w.I32(255), w.U8(0), w.I32(0);
         w.I32(-4);
       }), "colour block"},
      {"raw block shorter than the picture", OneFrame(GaleHand{}, 1, 2, std::vector<uint8_t>(7)), "colour block"},
      {"zlib block shorter than the picture",
       [&] {
         // The header's compression is set to 0 and the block is deflated. It inflates to 5 bytes,
         // while the 1 x 2 picture needs 8.
         GaleHand h;
         h.compression = 0;
         return OneFrame(h, 1, 2, DeflateFast(std::vector<uint8_t>(5)));
       }(),
       "ends before the picture"},
      {"damaged zlib block",
       [&] {
         GaleHand h;
         h.compression = 0;
         return OneFrame(h, 1, 2, {0x78, 0x01, 0xFF, 0xFF, 0xFF});
       }(),
       "colour block"},
      {"alpha block shorter than the plane", OneFrame(GaleHand{}, 1, 2, rows, std::vector<uint8_t>(3)), "alpha block"},
      {"table cut short", tiles(I32s({-1, 0})), "colour block"},
      {"tile copying a later tile", tiles(I32s({-2, 1, -1, 0})), "not decoded yet"},
      {"tile copying itself", tiles(I32s({-1, 0, -2, 1})), "not decoded yet"},
      {"tile copying a negative tile", tiles(I32s({-2, -1, -1, 0})), "not decoded yet"},
      {"tile copying a later frame", tiles(I32s({1, 0, -1, 0})), "not decoded yet"},
      {"tile copying its own layer", tiles(I32s({0, 0, -1, 0})), "not decoded yet"},
      {"tile of unknown kind", tiles(I32s({-3, 0, -1, 0})), "unknown kind"},
  };
  // SCOPED_TRACE labels any failure with the case, and the full error text is printed next to the
  // missing field name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = LoadError(c.bytes);
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

// Two frames: the second copies tiles of the first one's layers, which must exist.
TEST(GaleDamage, TilesCopiedFromEarlierFramesMustMatch) {
  // Frame 0 is 1 x 1 at 24 bits with one new colour tile (bytes 1, 2, 3) and optionally one new
  // alpha tile (value 9). Frame 1's table entry {0, layer} copies that layer of frame 0. A depth
  // of 8 bits or less needs a palette of 1 << secondBits entries first.
  auto twoFrames = [](int32_t secondBits, int32_t layer, bool alphaOnFirst, bool copyAlpha) {
    GaleHand h;
    h.frames = 2;
    h.tileWidth = h.tileHeight = 1;
    MemoryStream file;
    BinaryWriter out(file);
    PutGaleHeader(out, h);
    PutGaleFrameStart(out, 1, 1, 1, 24);
    std::vector<uint8_t> colour = I32s({-1, 0}), plane = I32s({-1, 0});
    colour.insert(colour.end(), {1, 2, 3});
    plane.push_back(9);
    PutGaleLayer(out, 106, colour, alphaOnFirst ? plane : std::vector<uint8_t>{});
    PutGaleNoRects(out);
    PutGaleFrameStart(out, 1, 1, 1, secondBits);
    if (secondBits <= 8) for (int i = 0; i < (1 << secondBits); ++i) out.U32(0);
    std::vector<uint8_t> table = I32s({0, layer});
    std::vector<uint8_t> alpha;
    if (copyAlpha) alpha = I32s({0, layer});
    PutGaleLayer(out, 106, table, alpha);
    PutGaleNoRects(out);
    return file.Take();
  };
  TGaleFrameList list;
  EXPECT_EQ(LoadError(twoFrames(24, 0, true, true), &list), "loaded");
  // The copied bytes 1, 2, 3 read back as 0x030201, with the first byte lowest.
  EXPECT_EQ(list.Frame(1).layers[0]->picture.GetPixel(0, 0), 0x030201u);
  EXPECT_EQ(list.Frame(1).layers[0]->picture.Alpha()->GetPixel(0, 0), 9u);
  // Frame 0 has only layer 0, so asking for layer 1 must fail with the layer count in the message.
  EXPECT_NE(LoadError(twoFrames(24, 1, true, false)).find("which has 1 layers"), std::string::npos);
  // A 32-bit frame cannot copy a tile from a 24-bit layer.
  EXPECT_NE(LoadError(twoFrames(32, 0, false, false)).find("another size or depth"), std::string::npos);
  // Copying an alpha tile from a layer written without an alpha plane is refused.
  EXPECT_NE(LoadError(twoFrames(24, 0, false, true)).find("alpha plane of a layer that has none"), std::string::npos);
}

// The three-frame file is cut at every length from 0 up to one byte short. No cut loads, and no
// more than 2 frames survive. The kept count never falls as the cut grows, and each kept frame
// matches the whole file's name and second rectangle list. Cutting only the last byte leaves the
// first two frames, so the last count is 2.
TEST(GaleDamage, AFrameReadInPartIsDropped) {
  testing::GaleAnimation a;
  a.frames = 3;
  a.rects = true;
  GaleWriteOptions o;
  o.tileWidth = o.tileHeight = 4;
  const std::vector<uint8_t> whole = testing::MakeGale(a, o);
  // Every cut: an error (never a crash), and only frames read completely stay.
  TGaleFrameList full;
  ASSERT_EQ(LoadError(whole, &full), "loaded");
  size_t lastCount = 0;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    TGaleFrameList list;
    ASSERT_NE(LoadError(part, &list), "loaded") << cut;
    ASSERT_LE(list.Count(), 2) << cut;
    ASSERT_GE(static_cast<size_t>(list.Count()), lastCount) << cut;
    lastCount = static_cast<size_t>(list.Count());
    for (int k = 0; k < list.Count(); ++k) {
      ASSERT_EQ(list.Frame(k).name, full.Frame(k).name);
      ASSERT_EQ(list.Frame(k).rects2, full.Frame(k).rects2);
    }
  }
  EXPECT_EQ(lastCount, 2u);
}

TEST(GaleDamage, PicturesBeyondTheMemoryLimitAreRefusedBeforeTheyAreMade) {
  // 2048 x 2048 at 32 bits is 16 MiB a layer. Each layer's block is a table of one tile
  // (2048 x 2048) copying layer 0 of frame 0: the first layer's copy is of itself.
  GaleHand h;
  // A single 2048 x 2048 tile covers each layer, so each table is one entry.
  h.tileWidth = h.tileHeight = 2048;
  MemoryStream file;
  BinaryWriter out(file);
  PutGaleHeader(out, h);
  PutGaleFrameStart(out, 2, 2048, 2048, 32);
  const std::vector<uint8_t> table = I32s({0, 0});
  PutGaleLayer(out, 106, table);
  PutGaleLayer(out, 106, table);
  PutGaleNoRects(out);
  MemoryView view(file.Data());
  TGaleFrameList list;
  // The two layers need 2 x 16 MiB = 32 MiB, which is under the 40 MiB limit, so the tile
  // reference error comes first.
  list.memoryLimit = 40 << 20;
  const auto start = std::chrono::steady_clock::now();
  try {
    list.LoadFromStream(view);
    FAIL() << "loaded";
  } catch (const EFormatError& e) {
    // The first layer's own tile copy fails first (a layer of this frame read before it does
    // not exist); with a limit below one layer the limit speaks first.
    EXPECT_NE(std::string(e.what()).find("not decoded yet"), std::string::npos) << e.what();
  }
  // 8 MiB is below even one 16 MiB layer, so the limit check fires. Seek(0) rereads the same bytes
  // into the same list.
  list.memoryLimit = 8 << 20;
  view.Seek(0);
  try {
    list.LoadFromStream(view);
    FAIL() << "loaded";
  } catch (const EFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
  }
  // Finishing well under five seconds shows that the pictures were refused rather than allocated
  // and filled.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(GaleDamage, MutatedFilesRaiseOnlyEngineErrors) {
  testing::FuzzFormat format{"gale", testing::GaleMutationSeeds(), [](const std::vector<uint8_t>& bytes) {
                               MemoryView view(bytes);
                               // The 5 passed to the constructor is used the way the other tests
                               // use an image key.
                               TGaleFrameList list(5);
                               list.memoryLimit = 16 << 20;
                               // The later flags are taken from the byte count's parity and
                               // divisibility by 3, so mutated inputs go through different
                               // settings of each.
                               list.LoadFromStream(view, false, bytes.size() % 2 == 0, bytes.size() % 3 == 0);
                             }};
  // Runs 2000 mutations of the seed files. The fixed seed number makes the runs repeatable.
  testing::RunMutationFuzzAll({format}, 2000, 20260601);
}

}  // namespace
}  // namespace vorn
