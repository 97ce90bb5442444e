// Picture readers: every variant of a generated file reads back the picture it was made
// from; damaged and truncated files give EFormatError, never a crash.
#include <gtest/gtest.h>

#include "graphics/picture_io.h"
#include "resources/error.h"
#include "support/picture_writers.h"

namespace vorn {
namespace {

using testing::BmpVariant;
using testing::TgaVariant;

// Packs the split components into 0xRRGGBB so that surfaces of any depth or palette compare as
// plain colours; r 0x12, g 0x34, b 0x56 gives 0x123456.
uint32_t Rgb(const TDIBSurface& s, int x, int y) {
  uint8_t r, g, b;
  s.SplitPixel(s.GetPixel(x, y), r, g, b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Colours after a round trip through fields of `bits` width (5-5-5: the low 3 bits go).
uint32_t Reduce(uint32_t c, int bits) {
  // 5-5-5 keeps the top five bits of each channel, so 0x123457 becomes 0x103050.
  if (bits == 15) return c & 0xF8F8F8;
  // 5-6-5 keeps six bits of green (0xFC) and five of red and blue.
  if (bits == 16) return c & 0xF8FCF8;
  return c;
}

// Size is asserted first so the pixel loop never reads outside the surface; every pixel is then
// compared after Reduce, where `bits` may be narrower than the surface depth, as for 16-bit TGA
// colour maps.
void ExpectPicture(const TDIBSurface& s, int w, int h, const testing::PictureFn& pic, int bits) {
  ASSERT_EQ(s.Width(), w);
  ASSERT_EQ(s.Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(Rgb(s, x, y), Reduce(pic(x, y), bits)) << x << "," << y;
}

// Returns LoadPicture's value unchanged: the tests expect -1 for bitmaps, the footer key colour
// for TGA and the transparent index for GIF.
int64_t Load(TDIBSurface& s, const std::vector<uint8_t>& data, const std::string& name, PictureLoadOptions o = {}) {
  MemoryView view(data);
  return LoadPicture(s, view, name, o);
}

// Every prefix of a valid file must fail cleanly or load; nothing else may happen.
void ExpectTruncationsSafe(const std::vector<uint8_t>& data, const std::string& name) {
  // Prefixes run from 0 bytes to one short of the full file; an exception other than the two
  // caught escapes and fails the test.
  for (size_t n = 0; n < data.size(); ++n) {
    std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    TDIBSurface s;
    try {
      Load(s, part, name);
    } catch (const EFormatError&) {
    } catch (const EVornError&) {
    }
  }
}

TEST(BmpReader, ReadsEveryVariant) {
  // surfaceBits is the depth the loaded surface is expected to have, which need not equal the
  // file's bits.
  struct Case { BmpVariant v; int surfaceBits; };
  std::vector<Case> cases;
  for (int hs : {12, 40, 124})
    for (int bits : {1, 4, 8, 24}) cases.push_back({BmpVariant{hs, bits, 0, {0, 0, 0}, false}, bits});
  // Plain 16-bit pixels with no masks are expected to load as a 15-bit 5-5-5 surface.
  cases.push_back({BmpVariant{40, 16, 0, {0, 0, 0}, false}, 15});
  cases.push_back({BmpVariant{40, 16, 3, {0xF800, 0x07E0, 0x1F}, false}, 16});
  // 4-4-4 fields fit neither 16-bit layout, so the surface is expected at 32 bits.
  cases.push_back({BmpVariant{40, 16, 3, {0x0F00, 0x00F0, 0x000F}, false}, 32});  // 4-4-4 widened
  cases.push_back({BmpVariant{40, 32, 0, {0, 0, 0}, false}, 32});
  cases.push_back({BmpVariant{124, 32, 3, {0xFF, 0xFF00, 0xFF0000}, false}, 32});  // swapped fields
  cases.push_back({BmpVariant{40, 8, 1, {0, 0, 0}, false}, 8});   // RLE8
  cases.push_back({BmpVariant{40, 4, 2, {0, 0, 0}, false}, 4});   // RLE4
  cases.push_back({BmpVariant{40, 24, 0, {0, 0, 0}, true}, 24});  // top-down
  for (const Case& c : cases) {
    SCOPED_TRACE("header " + std::to_string(c.v.headerSize) + " bits " + std::to_string(c.v.bits) + " comp " +
                 std::to_string(c.v.compression));
    int colours = c.v.bits == 1 ? 2 : 16;
    // For the 4-4-4 case each channel is a multiple of 0x11 (both nibbles equal), so 4-bit fields
    // can give the same bytes back exactly; x at most 12 gives red up to 0xCC.
    auto pic = c.v.compression == 3 && c.v.masks[0] == 0x0F00
                   ? testing::PictureFn([](int x, int y) { return ((x * 0x11) << 16 | (y * 0x11) << 8 | 0xFF) & 0xFFFFFF; })
                   : testing::IndexedPicture(colours);
    // A width of 13 needs row padding at every depth; at 24 bits a row is 39 bytes, padded to 40.
    auto data = testing::MakeBmp(c.v, 13, 7, pic);
    TDIBSurface s;
    EXPECT_EQ(Load(s, data, "a.bmp"), -1);
    EXPECT_EQ(s.BitCount(), c.surfaceBits);
    ExpectPicture(s, 13, 7, pic, c.surfaceBits);
    ExpectTruncationsSafe(data, "a.bmp");
  }
}

TEST(BmpReader, WriterRoundTripsEveryDepth) {
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    TDIBSurface s;
    s.SetSize(9, 5, bits);
    for (int i = 0; i < 16; ++i) s.Palette()[static_cast<size_t>(i)] = testing::TestPaletteColour(i);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) s.SetPixel(x, y, static_cast<uint32_t>(x * 7 + y * 3) & (bits < 8 ? (1u << bits) - 1 : 0x7FFF));
    MemoryStream out;
    SavePicture(s, out, "x.bmp");
    TDIBSurface back;
    Load(back, out.Data(), "x.bmp");
    // Depth and raw pixel values must survive, not just the colours they map to.
    ASSERT_EQ(back.BitCount(), bits);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(back.GetPixel(x, y), s.GetPixel(x, y));
  }
}

TEST(TgaReader, ReadsEveryTypeDepthAndOrigin) {
  // type is the TGA image type (1 and 9 colour-mapped, 2 and 10 true colour, 3 and 11 grey, the
  // higher ones run-length), depth the pixel size, mapBits the colour map entry size and bits the
  // expected surface depth.
  struct Case { int type, depth, mapBits, bits; };
  const Case cases[] = {{1, 8, 24, 8}, {1, 8, 16, 8}, {1, 8, 32, 8}, {9, 8, 24, 8}, {2, 16, 0, 15}, {2, 24, 0, 24},
                        {2, 32, 0, 32}, {10, 16, 0, 15}, {10, 24, 0, 24}, {10, 32, 0, 32}, {3, 8, 0, 8}, {11, 8, 0, 8}};
  for (const Case& c : cases)
    for (uint8_t desc : {uint8_t{0}, uint8_t{0x10}, uint8_t{0x20}, uint8_t{0x30}}) {
      SCOPED_TRACE("type " + std::to_string(c.type) + " depth " + std::to_string(c.depth) + " desc " + std::to_string(desc));
      testing::PictureFn pic = testing::IndexedPicture(16);
      // Grey files get equal channels; the largest value, 10 * 16 + 5 = 165, fits one byte.
      if (c.type == 3 || c.type == 11) pic = [](int x, int y) { return uint32_t(x * 16 + y) * 0x010101; };
      auto data = testing::MakeTga({c.type, c.depth, c.mapBits, desc, -1}, 11, 6, pic);
      TDIBSurface s;
      // The upper-case name is still expected to pick the TGA reader.
      EXPECT_EQ(Load(s, data, "A.TGA"), -1);
      EXPECT_EQ(s.BitCount(), c.bits);
      ExpectPicture(s, 11, 6, pic, c.mapBits == 16 ? 15 : c.bits);  // 16-bit map entries keep 5 bits
      if (desc == 0) ExpectTruncationsSafe(data, "a.tga");
    }
}

TEST(TgaReader, FooterKeyColourBecomesAPixelValue) {
  auto pic = testing::IndexedPicture(16);
  TDIBSurface s;
  EXPECT_EQ(Load(s, testing::MakeTga({2, 24, 0, 0, 0x00FF00}, 4, 4, pic), "k.tga"), 0x00FF00);
  // A 16-bit key comes back as a 5-5-5 pixel value: pure red is 31 << 10 = 0x7C00.
  EXPECT_EQ(Load(s, testing::MakeTga({2, 16, 0, 0, 0xFF0000}, 4, 4, pic), "k.tga"), 0x7C00);
  // At palette depths the key is the nearest palette index (index 4 is pure blue).
  EXPECT_EQ(Load(s, testing::MakeTga({1, 8, 24, 0, 0x0000FE}, 4, 4, pic), "k.tga"), 4);
}

TEST(TgaReader, WriterRoundTripsWithRuns) {
  for (int bits : {8, 15, 16, 24, 32}) {
    TDIBSurface s;
    s.SetSize(300, 3, bits);  // rows longer than one 128-pixel packet
    for (int i = 0; i < 16; ++i) s.Palette()[static_cast<size_t>(i)] = testing::TestPaletteColour(i);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 300; ++x) s.SetPixel(x, y, x < 200 ? 5u : static_cast<uint32_t>(x % 7));
    MemoryStream out;
    SavePicture(s, out, "x.tga");
    TDIBSurface back;
    EXPECT_EQ(Load(back, out.Data(), "x.tga"), -1);
    ASSERT_EQ(back.Width(), 300);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 300; ++x) {
        uint8_t r1, g1, b1, r2, g2, b2;
        s.SplitPixel(s.GetPixel(x, y), r1, g1, b1);
        back.SplitPixel(back.GetPixel(x, y), r2, g2, b2);
        // Green is compared on its top five bits only: a 16-bit surface is written at depth 16 and
        // read back as 5-5-5, losing green's lowest bit.
        ASSERT_EQ(r1, r2); ASSERT_EQ(g1 & 0xF8, g2 & 0xF8); ASSERT_EQ(b1, b2);
      }
  }
}

TEST(TgaReader, RejectsDamage) {
  auto data = testing::MakeTga({10, 24, 0, 0, -1}, 8, 8, testing::IndexedPicture(16));
  TDIBSurface s;
  auto bad = data;
  // Byte 2 is the image type, and 4 is none of the types read.
  bad[2] = 4;
  EXPECT_THROW(Load(s, bad, "x.tga"), EFormatError);
  bad = data;
  bad[18 + 3] = 0xFF;  // first packet: a run of 128 in a 64-pixel picture
  try {
    Load(s, bad, "x.tga");
    FAIL();
  } catch (const EFormatError& e) {
    // The message is expected to name the packet as the cause.
    EXPECT_NE(std::string(e.what()).find("packet"), std::string::npos) << e.what();
  }
  bad = testing::MakeTga({1, 8, 24, 0, -1}, 8, 8, testing::IndexedPicture(16));
  bad[3] = 250;  // colour map start + length beyond 256
  EXPECT_THROW(Load(s, bad, "x.tga"), EFormatError);
}

TEST(IconReader, ReadsEveryImageAndItsMask) {
  auto pic = testing::IndexedPicture(2);
  // Five DIB images at depths 1 to 32; pick 5 reaches a sixth image, the PNG one.
  auto data = testing::MakeIcon({1, 4, 8, 24, 32}, true, 16, 8, pic);
  std::vector<std::string> seen;
  for (int pick = 0; pick < 6; ++pick) {
    PictureLoadOptions o;
    // The chooser gets a title and one line per image and returns the index to load.
    o.chooseIcon = [&](const std::string& title, const std::vector<std::string>& lines) {
      EXPECT_EQ(title, "Select One from Multiple Icons");
      seen = lines;
      return pick;
    };
    TDIBSurface s;
    Load(s, data, "a.ico", o);
    // Colours are compared at whatever depth the chosen image gave.
    ExpectPicture(s, 16, 8, pic, s.BitCount());
    ASSERT_NE(s.Alpha(), nullptr);
    if (pick < 5) {
      // The AND mask gives alpha 0 or 255 per pixel.
      EXPECT_EQ(s.Alpha()->GetPixel(0, 3), 0u);
      EXPECT_EQ(s.Alpha()->GetPixel(1, 3), 255u);
    } else {
      EXPECT_EQ(s.Alpha()->GetPixel(15, 0), 255u);  // the PNG's own alpha
    }
  }
  ASSERT_EQ(seen.size(), 6u);
  // Each line is a three-digit index, the size and the depth.
  EXPECT_EQ(seen[0], "000 : 16 x 8  1 bpp");
  EXPECT_EQ(seen[4], "004 : 16 x 8  32 bpp");
  // A one-image icon is also read under the cursor name.
  ExpectTruncationsSafe(testing::MakeIcon({4}, false, 8, 8, pic), "a.cur");
}

TEST(IconReader, WriterRoundTripsWithMask) {
  TDIBSurface s;
  s.SetSize(5, 4, 24);
  s.FillRect(s.Bounds(), 0x123456);
  s.EnsureAlpha();
  // The plane is reset to 255 everywhere, as the check at (3, 1) expects, before one pixel is
  // cleared.
  s.ResetAlpha();
  s.Alpha()->SetPixel(2, 1, 0);
  MemoryStream out;
  SavePicture(s, out, "x.cur");
  TDIBSurface back;
  Load(back, out.Data(), "x.cur");
  EXPECT_EQ(back.GetPixel(4, 3), 0x123456u);
  // The cleared pixel must come back transparent through the cursor's mask.
  EXPECT_EQ(back.Alpha()->GetPixel(2, 1), 0u);
  EXPECT_EQ(back.Alpha()->GetPixel(3, 1), 255u);
}

TEST(IconReader, RejectsOffsetsOutsideTheFile) {
  auto data = testing::MakeIcon({8}, false, 8, 8, testing::IndexedPicture(16));
  // Offset 12 of the one directory entry holds the image's offset, so this changes where the image
  // is taken to start.
  data[6 + 12] = 0xF0;  // image size far beyond the file
  TDIBSurface s;
  EXPECT_THROW(Load(s, data, "a.ico"), EFormatError);
}

TEST(LibraryReaders, PngJpegGif) {
  auto pic = testing::IndexedPicture(16);
  TDIBSurface s;
  Load(s, testing::MakePng(10, 9, pic, false), "p.png");
  // PNG without alpha loads at 24 bits.
  EXPECT_EQ(s.BitCount(), 24);
  ExpectPicture(s, 10, 9, pic, 24);
  // With alpha and keepAlpha: 24 bits and the alpha in the plane.
  PictureLoadOptions keep;
  keep.keepAlpha = true;
  // With keepAlpha the colour stays 24-bit and alpha goes to the separate plane, transparent at x
  // 0 and opaque at x 9.
  Load(s, testing::MakePng(10, 9, pic, true), "p.png", keep);
  EXPECT_EQ(s.BitCount(), 24);
  ExpectPicture(s, 10, 9, pic, 24);
  EXPECT_EQ(s.Alpha()->GetPixel(9, 0), 255u);
  EXPECT_EQ(s.Alpha()->GetPixel(0, 0), 0u);
  for (bool interlace : {false, true}) {
    // Load returns the GIF's transparent index, 3 here, for plain and interlaced files alike.
    EXPECT_EQ(Load(s, testing::MakeGif(10, 9, pic, 3, interlace), "g.gif"), 3);
    ExpectPicture(s, 10, 9, pic, 8);
  }
  auto flat = [](int, int) { return 0x4080C0u; };
  Load(s, testing::MakeJpeg(16, 16, flat), "j.jpg");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t c = Rgb(s, x, y);
      // Only red and blue are checked, each within 3 of the flat colour.
      EXPECT_NEAR(int(c >> 16), 0x40, 3);
      EXPECT_NEAR(int(c & 0xFF), 0xC0, 3);
    }
  ExpectTruncationsSafe(testing::MakePng(6, 5, pic, true), "p.png");
  ExpectTruncationsSafe(testing::MakeGif(6, 5, pic, -1, true), "g.gif");
  ExpectTruncationsSafe(testing::MakeJpeg(8, 8, flat), "j.jpg");
}

// PNG samples are taken as stored: 16-bit samples scale to their high byte's value (the
// writer stores v * 257), and a gamma chunk changes nothing.
TEST(PngReader, StoredSamplesPassUnchanged) {
  auto pic = testing::IndexedPicture(16);
  struct Case {
    const char* what;
    testing::PngVariant v;
  } cases[] = {
      {"8-bit RGB", {8, false, false, false, 0, false}},
      {"8-bit RGBA", {8, false, false, true, 0, false}},
      {"16-bit RGB", {16, false, false, false, 0, false}},
      {"16-bit RGBA", {16, false, false, true, 0, false}},
      {"16-bit RGBA interlaced", {16, false, false, true, 0, true}},
      {"8-bit grey", {8, true, false, false, 0, false}},
      {"16-bit grey with alpha", {16, true, false, true, 0, false}},
      {"palette", {8, false, true, false, 0, false}},
      {"palette with transparency", {8, false, true, true, 0, false}},
      {"gamma 1.0", {8, false, false, false, 1.0, false}},
      {"gamma 1/2.2 with alpha", {8, false, false, true, 0.45455, false}},
      {"16-bit gamma 1.0", {16, false, false, false, 1.0, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TDIBSurface s;
    Load(s, testing::MakePng(k.v, 10, 9, pic), "p.png");
    ASSERT_EQ(s.BitCount(), k.v.alpha ? 32 : 24);
    ASSERT_EQ(s.Width(), 10);
    ASSERT_EQ(s.Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x) {
        uint32_t want = pic(x, y);
        // Grey samples take the red channel in all three places.
        if (k.v.grey) want = (want >> 16) * 0x010101u;
        ASSERT_EQ(Rgb(s, x, y), want) << x << "," << y;
        if (!k.v.alpha) continue;
        // Palette alpha is the entry's index times 16; otherwise it ramps as x * 255 / 9, so x 4
        // gives 113.
        uint32_t alpha = k.v.palette ? uint32_t(testing::TestPaletteIndex(want, 16) * 16) : uint32_t(x * 255 / 9);
        ASSERT_EQ(s.GetPixel(x, y) >> 24, alpha) << x << "," << y;
      }
  }
}

// Four-component JPEGs come out as the colours their inks make: each channel is
// (255 - ink) x (255 - black) / 255, whether the file stores the inks inverted (Adobe), as
// they are, or as YCCK.
TEST(JpegReader, CmykPicturesAreConverted) {
  // The first block works out to about 167, 95, 47: red (255 - 32) * (255 - 64) / 255 = 167; the
  // others give white and cyan.
  const uint32_t inks[3] = {0x2080C040, 0x00000000, 0xFF000000};  // CCMMYYKK
  // Each ink fills one 16-pixel column block.
  auto inkAt = [&](int x, int) { return inks[x / 16]; };
  for (auto kind : {testing::CmykKind::Adobe, testing::CmykKind::Plain, testing::CmykKind::Ycck}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TDIBSurface s;
    Load(s, testing::MakeCmykJpeg(48, 16, inkAt, kind), "c.jpg");
    ASSERT_EQ(s.BitCount(), 24);
    ASSERT_EQ(s.Width(), 48);
    for (int block = 0; block < 3; ++block) {
      const uint32_t v = inks[block];
      const int c = int(v >> 24), m = int(v >> 16) & 0xFF, yel = int(v >> 8) & 0xFF, k = int(v) & 0xFF;
      const int want[3] = {(255 - c) * (255 - k) / 255, (255 - m) * (255 - k) / 255, (255 - yel) * (255 - k) / 255};
      // Samples sit 4 and 11 pixels into each block, on row 8, away from block edges.
      for (int x : {block * 16 + 4, block * 16 + 11}) {
        uint32_t got = Rgb(s, x, 8);
        EXPECT_NEAR(int(got >> 16), want[0], 4) << x;
        EXPECT_NEAR(int(got >> 8) & 0xFF, want[1], 4) << x;
        EXPECT_NEAR(int(got) & 0xFF, want[2], 4) << x;
      }
    }
  }
}

// The TGA writer declares alpha bits only for the alpha plane it writes; without a plane the
// top byte of a 32-bit pixel (or the top bit of a 5-5-5 one) is not claimed as transparency.
TEST(TgaWriter, WritesTheAlphaItDeclares) {
  struct Case {
    // depth and alphaBits are the expected header byte 16 and the low nibble of the descriptor
    // byte 17.
    int bits;
    bool plane;
    int depth, alphaBits;
  } cases[] = {{32, true, 32, 8}, {24, true, 32, 8}, {15, true, 32, 8}, {32, false, 32, 0},
               {24, false, 24, 0}, {16, false, 16, 0}, {15, false, 16, 0}, {8, true, 8, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.bits) + (k.plane ? " with alpha" : ""));
    TDIBSurface s;
    s.SetSize(6, 3, k.bits);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) s.SetPixel(x, y, k.bits == 8 ? uint32_t(x) : s.MakePixel(0xF8, uint8_t(x * 40), 0x10));
    if (k.plane) {
      s.EnsureAlpha();
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) s.Alpha()->SetPixel(x, y, uint32_t(x * 50 + y));
    }
    MemoryStream out;
    SavePicture(s, out, "a.tga");
    ASSERT_GE(out.Data().size(), 18u);
    EXPECT_EQ(out.Data()[16], k.depth);
    EXPECT_EQ(out.Data()[17] & 0x0F, k.alphaBits);
    TDIBSurface back;
    Load(back, out.Data(), "a.tga");
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(Rgb(back, x, y), Rgb(s, x, y)) << x << "," << y;
        if (k.alphaBits) {
          // Written alpha x * 50 + y (at most 252) comes back in the pixel's top byte.
          EXPECT_EQ(back.GetPixel(x, y) >> 24, uint32_t(x * 50 + y)) << x << "," << y;
        }
      }
  }
}

// The first frame sits at its offset on the logical screen; the screen around it is the
// transparent index when the frame has one, else the background colour.
TEST(GifReader, FirstFrameKeepsItsPlaceOnTheScreen) {
  auto pic = testing::IndexedPicture(16);
  struct Case {
    const char* what;
    // Screen fields are read as width, height, frame left, frame top and background index.
    testing::GifScreen screen;
    int transparent;
    int width, height;  // of the picture
    int fill;
  } cases[] = {
      {"inside, transparent", {20, 12, 5, 3, 7}, 2, 20, 12, 2},
      {"inside, background", {20, 12, 5, 3, 7}, -1, 20, 12, 7},
      {"at the origin", {20, 12, 0, 0, 7}, -1, 20, 12, 7},
      {"reaching beyond the screen", {8, 8, 5, 6, 9}, -1, 11, 10, 9},
  };
  for (const Case& k : cases) {
    for (bool interlace : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (interlace ? " interlaced" : ""));
      TDIBSurface s;
      EXPECT_EQ(Load(s, testing::MakeGif(6, 4, pic, k.transparent, interlace, k.screen), "g.gif"), k.transparent);
      ASSERT_EQ(s.Width(), k.width);
      ASSERT_EQ(s.Height(), k.height);
      for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x) {
          const int fx = x - k.screen.left, fy = y - k.screen.top;
          const bool inFrame = fx >= 0 && fx < 6 && fy >= 0 && fy < 4;
          if (inFrame) ASSERT_EQ(Rgb(s, x, y), pic(fx, fy)) << x << "," << y;
          else ASSERT_EQ(s.GetPixel(x, y), uint32_t(k.fill)) << x << "," << y;
        }
    }
  }
}

// SaveAsJpeg from every depth: the left half and the right half keep their colours within
// the error of the compression; the file reads back through the JPEG reader.
TEST(JpegWriter, SavesEveryDepth) {
  // Every channel byte is a multiple of 8, and green 0x40 a multiple of 4, so neither 16-bit
  // layout changes them.
  const uint32_t left = 0xF00000, right = 0x2040F8;  // exact in 5-5-5 and 5-6-5 as well
  for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    TDIBSurface s;
    s.SetSize(32, 16, bits);
    // Palette depths use index 0 for the left half and 1 for the right.
    s.Palette()[0] = left, s.Palette()[1] = right;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        uint32_t c = x < 16 ? left : right;
        s.SetPixel(x, y, bits <= 8 ? (x < 16 ? 0 : 1) : s.MakePixel(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
      }
    MemoryStream out;
    s.SaveAsJpeg(out, 95);
    TDIBSurface back;
    Load(back, out.Data(), "saved.jpg");
    ASSERT_EQ(back.Width(), 32);
    ASSERT_EQ(back.Height(), 16);
    for (int x : {2, 12, 20, 29}) {
      // Columns 2, 12, 20 and 29 stay clear of the colour edge at 16; each channel may differ by
      // 6.
      uint32_t want = x < 16 ? left : right, got = Rgb(back, x, 8);
      for (int sh = 0; sh < 24; sh += 8) EXPECT_NEAR(int((got >> sh) & 0xFF), int((want >> sh) & 0xFF), 6) << x;
    }
  }
  TDIBSurface empty;
  MemoryStream out;
  // A surface never sized cannot be saved as JPEG.
  EXPECT_THROW(empty.SaveAsJpeg(out), EVornError);
}

TEST(PictureReaders, ClearErrorsNameTheField) {
  TDIBSurface s;
  auto bmp = testing::MakeBmp({40, 24, 0, {0, 0, 0}, false}, 4, 4, testing::IndexedPicture(16));
  // Bytes 18 to 21 are the info header's width, just after the 14-byte file header.
  bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0xFF, bmp[21] = 0x7F;  // width 2^31 - 1
  try {
    Load(s, bmp, "x.bmp");
    FAIL();
  } catch (const EFormatError& e) {
    // rfind at position 0 returning 0 means the message starts with that prefix.
    EXPECT_EQ(std::string(e.what()).rfind("bitmap: width:", 0), 0u) << e.what();
  }
  std::vector<uint8_t> junk = {'X', 'Y', 'Z', 0, 1, 2};
  // Content that matches no reader, under an unknown extension, is still a format error.
  EXPECT_THROW(Load(s, junk, "x.dat"), EFormatError);
}

}  // namespace
}  // namespace vorn
