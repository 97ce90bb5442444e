// Gale files written and read back: every version, depth, compression, tiling and scrambling
// gives the same layers, composed frames, names, delays and rectangles; hand-built files
// check the layout itself (no signature, header fields, a tile copied from tile 0).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "graphics/picture_io.h"
#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/tp_random.h"
#include "resources/zlib_codec.h"
#include "support/gale_fixtures.h"

namespace vorn {
namespace {

using testing::BuildGaleAnimation;
using testing::GaleAnimation;
using testing::GaleBytes;
using testing::GalePicture;

::testing::AssertionResult SamePixels(const TDIBSurface& a, const TDIBSurface& b) {
  // Reports the first difference in size or depth, then in pixels scanned row by row, then in
  // palette, then in alpha.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
    return ::testing::AssertionFailure() << a.Width() << "x" << a.Height() << "x" << a.BitCount() << " vs "
                                         << b.Width() << "x" << b.Height() << "x" << b.BitCount();
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << a.GetPixel(x, y) << " vs "
                                             << b.GetPixel(x, y);
  if (a.BitCount() <= 8) {
    // Only depths of 8 bits or less have a palette, of 1 << bits entries; for example, 4 bits
    // gives 16 entries.
    for (int i = 0; i < (1 << a.BitCount()); ++i)
      if (a.Palette()[static_cast<size_t>(i)] != b.Palette()[static_cast<size_t>(i)])
        return ::testing::AssertionFailure() << "palette entry " << i;
  }
  // An alpha plane on exactly one side is a mismatch. When both sides have one, the alpha planes
  // are compared by the same rules.
  if (!a.Alpha() != !b.Alpha()) return ::testing::AssertionFailure() << "alpha plane on one side only";
  if (a.Alpha()) return SamePixels(*a.Alpha(), *b.Alpha());
  return ::testing::AssertionSuccess();
}

// Layers are kept by default so that each layer can be compared, not only the composed frame.
void Load(TGaleFrameList& list, const std::vector<uint8_t>& bytes, bool keepLayers = true) {
  MemoryView view(bytes);
  list.LoadFromStream(view, false, keepLayers, false);
}

// One write configuration: file version, depth, compression, tile size, scrambling and alpha.
struct Variant {
  int version;
  int bits;
  GaleCompression compression;
  int32_t tileWidth, tileHeight;
  bool scrambled;
  bool alpha;
};

// The text is used as the SCOPED_TRACE label, so a failure names its variant.
std::string Describe(const Variant& v) {
  return "version " + std::to_string(v.version) + ", " + std::to_string(v.bits) + " bits, compression " +
         std::to_string(static_cast<int>(v.compression)) + ", tiles " + std::to_string(v.tileWidth) + "x" +
         std::to_string(v.tileHeight) + (v.scrambled ? ", scrambled" : "") + (v.alpha ? ", alpha" : "");
}

TEST(GaleFormat, EveryVariantReadsBackExactly) {
  const Variant variants[] = {
      {0, 24, GaleCompression::Zlib, 0, 0, false, false},
      {0, 8, GaleCompression::Zlib, 0, 0, false, false},
      {100, 16, GaleCompression::Zlib, 0, 0, false, true},
      {101, 15, GaleCompression::Zlib, 0, 0, false, true},
      {102, 32, GaleCompression::Zlib, 0, 0, false, true},
      {103, 24, GaleCompression::Raw, 0, 0, false, true},
      {103, 24, GaleCompression::Zlib, 0, 0, true, true},
      {104, 4, GaleCompression::Zlib, 8, 8, false, false},
      {104, 1, GaleCompression::Raw, 3, 5, false, false},
      {105, 8, GaleCompression::Zlib, 7, 5, true, true},
      {106, 15, GaleCompression::Zlib, 8, 8, true, true},
      {106, 16, GaleCompression::Raw, 6, 4, false, true},
      {106, 24, GaleCompression::Zlib, 8, 8, false, true},
      {106, 32, GaleCompression::Raw, 5, 9, true, true},
      {106, 1, GaleCompression::Zlib, 0, 0, true, false},
      {106, 24, GaleCompression::Zlib, 64, 64, false, false},  // one tile larger than the picture
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(Describe(v));
    GaleAnimation a;
    a.frames = 3;
    a.bits = v.bits;
    a.alpha = v.alpha;
    // Rectangles are only produced for version 104 and above, so rects1 and rects2 are expected to
    // match for every version.
    a.rects = v.version >= 104;
    // A scrambled variant gets a nonzero key. The writer and the reader both take it from
    // original.imageKey, so the data must descramble.
    TGaleFrameList original(v.scrambled ? 0x1234567 : 0);
    original.backgroundColor = 0x336699;
    original.firstLayerOpaque = v.version >= 105;
    BuildGaleAnimation(original, a);
    GaleWriteOptions o;
    o.version = v.version;
    o.compression = v.compression;
    o.tileWidth = v.tileWidth;
    o.tileHeight = v.tileHeight;
    o.scrambled = v.scrambled;
    o.imageKey = original.imageKey;
    const std::vector<uint8_t> bytes = GaleBytes(original, o);

    TGaleFrameList read(original.imageKey);
    Load(read, bytes);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.version, v.version);
    // The file gives the background colour back for versions 102 and up. Older versions read 0.
    EXPECT_EQ(read.backgroundColor, v.version >= 103 || v.version == 102 ? 0x336699 : 0);
    for (int k = 0; k < read.Count(); ++k) {
      const TGaleFrame& want = original.Frame(k);
      const TGaleFrame& got = read.Frame(k);
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.displayTime, want.displayTime);
      EXPECT_EQ(got.flags, want.flags);
      EXPECT_EQ(got.rects1, want.rects1);
      EXPECT_EQ(got.rects2, want.rects2);
      ASSERT_EQ(got.LayerCount(), want.LayerCount());
      for (int i = 0; i < got.LayerCount(); ++i) {
        const TGaleLayer& wl = *want.layers[static_cast<size_t>(i)];
        const TGaleLayer& gl = *got.layers[static_cast<size_t>(i)];
        EXPECT_EQ(gl.name, wl.name);
        EXPECT_EQ(gl.opacity, wl.opacity);
        EXPECT_EQ(gl.colorKey, wl.colorKey);
        EXPECT_EQ(gl.alphaInUse, wl.alphaInUse);
        EXPECT_TRUE(SamePixels(gl.picture, wl.picture)) << "frame " << k << " layer " << i;
      }
      // The frame is composed as the original was (its background read from the file).
      TGaleFrameList recompose;
      // The original layers are copied into a fresh frame and composed with the background and
      // first-layer-opaque setting that were read. The read frame must equal that result.
      recompose.backgroundColor = read.backgroundColor;
      recompose.firstLayerOpaque = read.firstLayerOpaque;
      TGaleFrame copy;
      for (const auto& l : want.layers) {
        TGaleLayer& c = copy.AddLayer();
        c.visible = l->visible, c.colorKey = l->colorKey, c.opacity = l->opacity, c.alphaInUse = l->alphaInUse;
        c.picture.CopyFromWithAlpha(l->picture);
      }
      recompose.ComposeFrame(copy);
      EXPECT_TRUE(SamePixels(got.picture, copy.picture)) << "composed frame " << k;
    }
  }
}

TEST(GaleFormat, JpegColourDecodesAsTheEncoderWroteIt) {
  for (int bits : {15, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    GaleAnimation a;
    a.frames = 1;
    a.layers = 1;
    a.bits = bits;
    a.alpha = true;
    a.width = 33;
    a.height = 17;
    TGaleFrameList original;
    BuildGaleAnimation(original, a);
    GaleWriteOptions o;
    o.compression = GaleCompression::Jpeg;
    o.jpegQuality = 85;
    // The tile size is set to show that JPEG output ignores it.
    o.tileWidth = o.tileHeight = 8;  // JPEG pictures are never tiled
    TGaleFrameList read;
    Load(read, GaleBytes(original, o));
    ASSERT_EQ(read.Count(), 1);
    // The expected picture comes from the same encoder at quality 85, decoded and converted back
    // to the layer's depth. The read picture must therefore match the encoder's output, not the
    // original pixels. The alpha plane is copied unchanged.
    const TDIBSurface& layer = original.Frame(0).layers[0]->picture;
    MemoryStream jpeg;
    layer.SaveAsJpeg(jpeg, 85);
    jpeg.Seek(0);
    TDIBSurface expected;
    ReadJpeg(expected, jpeg);
    expected.ConvertDepth(bits);
    expected.CopyAlpha(*layer.Alpha());
    EXPECT_TRUE(SamePixels(read.Frame(0).layers[0]->picture, expected));
    EXPECT_EQ(read.header.jpegQuality, 85);
  }
}

TEST(GaleFormat, RepeatedTilesAndStillFramesAreStoredAsCopies) {
  GaleAnimation a;
  a.frames = 4;
  a.layers = 1;
  a.width = 64;
  a.height = 64;
  TGaleFrameList list;
  BuildGaleAnimation(list, a);
  GaleWriteOptions copies, whole;
  copies.tileWidth = copies.tileHeight = whole.tileWidth = whole.tileHeight = 8;
  copies.compression = whole.compression = GaleCompression::Raw;
  whole.reuseTiles = false;
  // A 64 x 64 frame in 8 x 8 tiles has 64 tiles of 8 * 8 * 3 = 192 bytes at 24 bits.
  const size_t tile = 8 * 8 * 3, tableEntries = 64;
  // One new tile in all (the pattern repeats every 8 pixels, later frames are the same).
  EXPECT_LT(GaleBytes(list, copies).size(), GaleBytes(list, whole).size() - 4 * 63 * tile + tableEntries);
  TGaleFrameList read;
  Load(read, GaleBytes(list, copies));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(SamePixels(read.Frame(k).picture, list.Frame(k).picture));
}

TEST(GaleFormat, ScramblingNeedsTheKeyAndMovesRowsWithoutIt) {
  GaleAnimation a;
  a.frames = 1;
  a.layers = 1;
  a.period = 0;
  TGaleFrameList list;
  BuildGaleAnimation(list, a);
  GaleWriteOptions o;
  o.scrambled = true;
  try {
    // Asking for scrambling without a key must throw, with the text kTextGaleNeedsImageKey.
    GaleBytes(list, o);
    FAIL() << "scrambling without a key was written";
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(), kTextGaleNeedsImageKey);
  }
  o.imageKey = 77;
  const std::vector<uint8_t> bytes = GaleBytes(list, o);
  // Key 77 must give back the exact picture, and key 78 must give a different one.
  TGaleFrameList right(77), wrong(78);
  Load(right, bytes);
  Load(wrong, bytes);
  EXPECT_TRUE(SamePixels(right.Frame(0).picture, list.Frame(0).picture));
  EXPECT_FALSE(SamePixels(wrong.Frame(0).picture, list.Frame(0).picture));
}

TEST(GaleFormat, UniqueDrawOrderDealsAsTheGeneratorDoes) {
  // The increments include 0 and 0xFFFFFFFF. For each increment and count n, the order must equal
  // n NextUnique draws from a TTpRandom seeded with the increment and reset to n. A count of 0
  // gives an empty order.
  for (uint32_t increment : {0u, 1u, 77u, 0x5A3C9E21u, 0xFFFFFFFFu}) {
    for (int32_t n : {1, 2, 3, 10, 100, 1000}) {
      TTpRandom r(increment);
      r.Reset(n);
      std::vector<uint32_t> order = UniqueDrawOrder(increment, n);
      ASSERT_EQ(order.size(), static_cast<size_t>(n));
      for (int32_t k = 0; k < n; ++k) ASSERT_EQ(order[static_cast<size_t>(k)], r.NextUnique()) << increment << " " << n;
    }
  }
  EXPECT_TRUE(UniqueDrawOrder(5, 0).empty());
}

// A hand-built version-0 file (no signature, so the first bytes are the frame count) holds
// rows padded to four bytes in order.
TEST(GaleFormat, AFileWithoutSignatureIsVersionZero) {
  MemoryStream file;
  BinaryWriter w(file);
  // The file starts directly with the frame count, with no signature.
  w.I32(1);  // frames
  w.U8(0);
  w.CountedString("f");
  w.I32(-1);   // transparent
  w.I32(250);  // display time
  w.U8(7);
  w.I32(0);
  w.I32(1);  // layers
  w.I32(3);  // width
  w.I32(2);  // height
  w.I32(24);
  w.I32(0), w.I32(0);
  w.U8(1);      // visible
  w.I32(-1);    // key
  w.I32(255);   // opacity
  w.CountedString("l");
  // Three pixels of 3 bytes fill 9 bytes, padded to 12, so two rows take 24 bytes. Pixel (1, 1)
  // starts at 12 + 3 = 15, reading 14, 15, 16 as 0x100F0E.
  std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
  std::vector<uint8_t> packed = DeflateFast(rows);
  w.I32(static_cast<int32_t>(packed.size()));
  w.Bytes(packed.data(), packed.size());
  TGaleFrameList list;
  file.Seek(0);
  // Loaded with the default arguments, which do not keep layers. The composed picture still holds
  // the pixels.
  list.LoadFromStream(file);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.version, 0);
  const TGaleFrame& f = list.Frame(0);
  EXPECT_EQ(f.displayTime, 250);
  EXPECT_EQ(f.flags, 7);
  EXPECT_EQ(f.LayerCount(), 0);  // freed without keepLayers
  EXPECT_EQ(f.picture.GetPixel(0, 0), 0x030201u);
  EXPECT_EQ(f.picture.GetPixel(2, 0), 0x090807u);
  EXPECT_EQ(f.picture.GetPixel(1, 1), 0x100F0Eu);
}

// Version 103 and later with tiles: the table first, then the new tiles' rows, each as wide as
// its own tile; an entry of -2 repeats an earlier tile (here tile 0 into tile 2).
TEST(GaleFormat, ATileTableEntryOfMinusTwoRepeatsTheFirstTile) {
  MemoryStream file;
  BinaryWriter w(file);
  testing::GaleHand h;
  h.tileWidth = 2;
  h.tileHeight = 1;
  testing::PutGaleHeader(w, h);
  // A 3 x 2 picture in 2 x 1 tiles gives tiles 0 (x 0-1, y 0), 1 (x 2, y 0), 2 (x 0-1, y 1) and 3
  // (x 2, y 1).
  testing::PutGaleFrameStart(w, 1, 3, 2, 8);  // 2 x 2 tiles, the right column 1 pixel wide
  // A 256-entry palette. GetPixel on this 8-bit picture returns palette indices, as the checks
  // below expect.
  for (int i = 0; i < 256; ++i) w.U32(static_cast<uint32_t>(i * 0x010101));
  std::vector<uint8_t> block;
  auto put = [&](int32_t a, int32_t b) {
    for (int32_t v : {a, b})
      for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  };
  // Tiles 0, 1 and 3 are new. Tile 2 is -2 and repeats tile 0, so its data is not stored.
  put(-1, 0), put(-1, 0), put(-2, 0), put(-1, 0);
  // Each new tile's data is as wide as the tile itself: 10, 11 for tile 0, 12 for tile 1, and 13
  // for tile 3.
  for (uint8_t v : {10, 11, 12, 13, 14}) block.push_back(v);  // tiles 0 (2 px), 1 (1 px), 3 (1 px)
  testing::PutGaleLayer(w, 106, block);
  testing::PutGaleNoRects(w);
  file.Seek(0);
  TGaleFrameList list;
  list.LoadFromStream(file);
  const TDIBSurface& p = list.Frame(0).picture;
  EXPECT_EQ(p.GetPixel(0, 0), 10u);
  EXPECT_EQ(p.GetPixel(1, 0), 11u);
  EXPECT_EQ(p.GetPixel(2, 0), 12u);
  // Row 1 on the left gets tile 0's pixels 10 and 11 through the copy.
  EXPECT_EQ(p.GetPixel(0, 1), 10u);
  EXPECT_EQ(p.GetPixel(1, 1), 11u);
  EXPECT_EQ(p.GetPixel(2, 1), 13u);
}

TEST(GaleFormat, FirstFrameOnlyReadsOneFrame) {
  GaleAnimation a;
  a.frames = 3;
  const std::vector<uint8_t> bytes = testing::MakeGale(a);
  MemoryView view(bytes);
  TGaleFrameList list;
  // The second argument limits the load to the first frame, while the header still reports all
  // three frames.
  list.LoadFromStream(view, true);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.header.frameCount, 3);
}

}  // namespace
}  // namespace vorn
