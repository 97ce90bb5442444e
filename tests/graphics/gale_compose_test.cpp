// How a Gale frame is composed from its layers, what a converting load does to frames, and
// the per-frame helpers: alpha from the key, copies into compositing surfaces, trimming;
// the PNG and bitmap entries and the extension dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/dibx.h"
#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "graphics/picture_io.h"
#include "resources/error.h"
#include "support/gale_fixtures.h"
#include "support/picture_writers.h"

namespace vorn {
namespace {

// The 32-bit translucent mix of the pixel surfaces (divisor 256, red and blue together).
uint32_t Mix32(uint32_t s, uint32_t d, uint32_t a) {
  // Red and blue share one multiply because the 8-bit gap between them absorbs the carry. For s =
  // 0xFF8000, d = 0x102030 and a = 128 this gives red 0x87, green 0x4F and blue 0x17, that is
  // 0x874F17.
  const uint32_t ia = 255 - a;
  return ((((d & 0xFF00FF) * ia + a * (s & 0xFF00FF)) >> 8) & 0xFF00FF) | ((((d & 0xFF00) * ia + (s & 0xFF00) * a) >> 8) & 0xFF00);
}

// A 2 x 1 32-bit layer of the two given pixels.
TGaleLayer& AddLayer(TGaleFrame& f, uint32_t p0, uint32_t p1) {
  // The layer is returned so that a case can set its opacity or key inline.
  TGaleLayer& l = f.AddLayer();
  l.picture.SetSize(2, 1, 32);
  l.picture.SetPixel(0, 0, p0);
  l.picture.SetPixel(1, 0, p1);
  return l;
}

void SetAlpha(TGaleLayer& l, uint8_t a0, uint8_t a1, bool inUse) {
  // The plane is created before it is written. alphaInUse decides whether composing uses it.
  l.picture.EnsureAlpha();
  l.picture.Alpha()->SetPixel(0, 0, a0);
  l.picture.Alpha()->SetPixel(1, 0, a1);
  l.alphaInUse = inUse;
}

TEST(GaleCompose, LayerRules) {
  const uint32_t bg = 0x102030;  // 0x00RRGGBB of background colour 0x302010
  const uint32_t a = 0xFF8000, b = 0x00FF40, c = 0x4000C0;
  struct Case {
    const char* what;
    std::function<void(TGaleFrame&, TGaleFrameList&)> build;
    uint32_t want0, want1;
    int alpha0 = -1, alpha1 = -1;  // the frame's alpha plane, -1: none
  };
  // Each case builds one 2 x 1 frame, composes it, and checks both pixels and the frame's alpha
  // plane.
  const Case cases[] = {
      {"opaque layer is copied", [&](TGaleFrame& f, TGaleFrameList&) { AddLayer(f, a, b); }, a, b},
      {"opacity 128 blends", [&](TGaleFrame& f, TGaleFrameList&) { AddLayer(f, a, b).opacity = 128; },
       Mix32(a, bg, 128), Mix32(b, bg, 128)},
      {"opacity 0 leaves the background", [&](TGaleFrame& f, TGaleFrameList&) { AddLayer(f, a, b).opacity = 0; }, bg, bg},
      {"a key leaves its pixels", [&](TGaleFrame& f, TGaleFrameList&) { AddLayer(f, a, b).colorKey = a; }, bg, b},
      {"a keyed translucent layer", [&](TGaleFrame& f, TGaleFrameList&) {
         TGaleLayer& l = AddLayer(f, a, b);
         // Pixel 1 carries the key and shows the background. Pixel 0 blends at 64.
         l.colorKey = b;
         l.opacity = 64;
       }, Mix32(a, bg, 64), bg},
      {"first layer opaque ignores the first visible layer's key", [&](TGaleFrame& f, TGaleFrameList& list) {
         // Layer 0 is invisible, so the first visible layer is the second one: its key a is
         // ignored and a, b are copied. The third layer is all c with key c, so it draws nothing.
         list.firstLayerOpaque = true;
         f.AddLayer() = TGaleLayer{};
         f.layers[0]->picture.SetSize(2, 1, 32);
         f.layers[0]->visible = false;
         AddLayer(f, a, b).colorKey = a;
         AddLayer(f, c, c).colorKey = c;  // not the first visible one: keyed
       }, a, b},
      {"invisible layers are not drawn", [&](TGaleFrame& f, TGaleFrameList&) { AddLayer(f, a, b).visible = false; }, bg, bg},
      {"a later layer with alpha in use blends through its plane", [&](TGaleFrame& f, TGaleFrameList&) {
         AddLayer(f, a, b);
         // Alpha 0 keeps a, and alpha 100 blends c over b. The frame takes the plane 0, 100.
         SetAlpha(AddLayer(f, c, c), 0, 100, true);
       }, a, Mix32(c, b, 100), 0, 100},
      {"the first layer's plane goes to the frame, its pixels copied", [&](TGaleFrame& f, TGaleFrameList&) {
         SetAlpha(AddLayer(f, a, b), 7, 200, true);
         // The first layer is not blended against the background. The second layer then blends at
         // 128 over a and b.
         AddLayer(f, c, c).opacity = 128;
       }, Mix32(c, a, 128), Mix32(c, b, 128), 7, 200},
      {"only the first plane in use reaches the frame", [&](TGaleFrame& f, TGaleFrameList&) {
         // The second layer is the first whose plane is in use, so its 30, 255 reaches the frame.
         // The third layer's alpha of 0 changes no pixel.
         SetAlpha(AddLayer(f, a, b), 1, 2, false);  // not in use: an ordinary opaque layer
         SetAlpha(AddLayer(f, c, c), 30, 255, true);
         SetAlpha(AddLayer(f, b, b), 0, 0, true);
       }, Mix32(c, a, 30), c, 30, 255},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TGaleFrameList list;
    // The colour is stored as 0x00BBGGRR, which is why the pixels expect 0x102030.
    list.backgroundColor = 0x302010;
    TGaleFrame f;
    k.build(f, list);
    list.ComposeFrame(f);
    EXPECT_EQ(f.picture.GetPixel(0, 0), k.want0);
    EXPECT_EQ(f.picture.GetPixel(1, 0), k.want1);
    if (k.alpha0 < 0) {
      EXPECT_EQ(f.picture.Alpha(), nullptr);
    } else {
      ASSERT_NE(f.picture.Alpha(), nullptr);
      EXPECT_EQ(f.picture.Alpha()->GetPixel(0, 0), static_cast<uint32_t>(k.alpha0));
      EXPECT_EQ(f.picture.Alpha()->GetPixel(1, 0), static_cast<uint32_t>(k.alpha1));
    }
  }
}

TEST(GaleCompose, PaletteBackgroundIsTheNearestEntry) {
  TGaleFrameList list;
  // In 0x00BBGGRR order this is nearly pure red, so palette entry 3 (0xFF0000) is nearer than
  // entry 5. The frame stays 4 bits and holds index 3.
  list.backgroundColor = 0x0000F0;  // nearly pure red
  TGaleFrame f;
  TGaleLayer& l = f.AddLayer();
  l.picture.SetSize(2, 2, 4);
  l.picture.Palette()[3] = 0xFF0000;
  l.picture.Palette()[5] = 0x00FF00;
  l.visible = false;
  list.ComposeFrame(f);
  EXPECT_EQ(f.picture.BitCount(), 4);
  EXPECT_EQ(f.picture.GetPixel(1, 1), 3u);
}

// A frame of 8 bits with a transparent index, loaded with and without conversion.
std::vector<uint8_t> KeyedPaletteGale() {
  TGaleFrameList list;
  TGaleFrame& f = list.AddFrame();
  TGaleLayer& l = f.AddLayer();
  l.picture = testing::GalePicture(4, 3, 8, 9);
  l.picture.SetPixel(2, 1, 200);
  l.picture.Palette()[200] = 0x123456;
  l.opacity = 255;  // no key: the transparent pixels reach the frame
  f.transparentPixel = 200;
  list.ComposeFrame(f);
  return testing::GaleBytes(list);
}

TEST(GaleCompose, ConvertingLoadWidensPaletteFramesAndCarriesTheKey) {
  const std::vector<uint8_t> bytes = KeyedPaletteGale();
  {
    MemoryView view(bytes);
    TGaleFrameList list;
    // With the last flag false, the frame keeps 8 bits and its index key, and gets no plane.
    list.LoadFromStream(view, false, true, false);
    const TGaleFrame& f = list.Frame(0);
    EXPECT_EQ(f.BitCount(), 8);
    EXPECT_EQ(f.transparentPixel, 200);
    EXPECT_EQ(f.transparentColor, 0x563412);  // 0x00BBGGRR
    EXPECT_EQ(f.picture.Alpha(), nullptr);
  }
  MemoryView view(bytes);
  TGaleFrameList list;
  // With the last flag true, the frame and its layer widen to 24 bits. The key becomes the colour
  // 0x123456 and turns into alpha 0 at (2, 1). The layer loses its key (-1) but keeps the matching
  // plane.
  list.LoadFromStream(view, false, true, true);
  const TGaleFrame& f = list.Frame(0);
  EXPECT_EQ(f.BitCount(), 24);
  EXPECT_EQ(f.transparentPixel, 0x123456);
  EXPECT_EQ(f.transparentColor, 0x563412);
  ASSERT_NE(f.picture.Alpha(), nullptr);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(2, 1), 0u);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(0, 0), 255u);
  ASSERT_EQ(f.LayerCount(), 1);
  EXPECT_EQ(f.layers[0]->picture.BitCount(), 24);
  EXPECT_EQ(f.layers[0]->colorKey, -1);
  ASSERT_NE(f.layers[0]->picture.Alpha(), nullptr);
  EXPECT_EQ(f.layers[0]->picture.Alpha()->GetPixel(2, 1), 0u);
}

TEST(GaleCompose, ConversionDepthConvertsFramesThatAreNotKeyed) {
  testing::GaleAnimation a;
  a.frames = 1;
  a.alpha = true;
  const std::vector<uint8_t> plain = testing::MakeGale(a);
  const std::vector<uint8_t> keyed = KeyedPaletteGale();
  for (const auto* bytes : {&plain, &keyed}) {
    MemoryView view(*bytes);
    TGaleFrameList list;
    list.conversionDepth = 16;
    list.LoadFromStream(view, false, false, true);
    const TGaleFrame& f = list.Frame(0);
    // The unkeyed frame converts to 16 bits while the keyed one stays at 8. Neither keeps its
    // layers.
    EXPECT_EQ(f.BitCount(), bytes == &plain ? 16 : 8);
    EXPECT_EQ(f.LayerCount(), 0);
  }
}

TEST(GaleCompose, MakeAlphaFromKeyForFrameAndLayers) {
  TGaleFrameList list;
  TGaleFrame& f = list.AddFrame();
  // Layer 0 is keyed by its own colour 2. Layer 1 has no key and falls back on the frame's key 4,
  // so its pixel 1 also becomes 0.
  AddLayer(f, 1, 2).colorKey = 2;
  AddLayer(f, 3, 4);  // no key: the frame's colour
  SetAlpha(AddLayer(f, 5, 6), 9, 9, true);
  f.picture.SetSize(2, 1, 32);
  f.picture.SetPixel(0, 0, 3);
  f.picture.SetPixel(1, 0, 4);
  f.transparentPixel = 4;
  list.MakeAlphaFromKey(0, true);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(0, 0), 255u);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(1, 0), 0u);
  EXPECT_EQ(f.layers[0]->picture.Alpha()->GetPixel(1, 0), 0u);
  EXPECT_EQ(f.layers[0]->picture.Alpha()->GetPixel(0, 0), 255u);
  EXPECT_EQ(f.layers[1]->picture.Alpha()->GetPixel(1, 0), 0u);
  EXPECT_EQ(f.layers[2]->picture.Alpha()->GetPixel(1, 0), 9u);  // had one: unchanged
  // A plane already there is kept.
  f.picture.Alpha()->SetPixel(0, 0, 17);
  list.MakeAlphaFromKey(0, false);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(0, 0), 17u);
  // The list holds only frame 0, so index 1 throws with this message.
  try {
    list.MakeAlphaFromKey(1, false);
    FAIL();
  } catch (const EVornError& e) {
    EXPECT_STREQ(e.what(), "Error:TGaleFrameList.GetFrame");
  }
}

TEST(GaleCompose, CopyToSurfaceAtTheSurfacesDepth) {
  TGaleFrameList list;
  TGaleFrame& f = list.AddFrame();
  f.picture.SetSize(3, 2, 24);
  f.picture.SetPixel(0, 0, 0xABCDEF);
  f.picture.SetPixel(2, 1, 0x102030);
  f.rects1 = {{0, 0, 1, 1}};
  f.rects2 = {{1, 1, 2, 2}, {0, 0, 3, 2}};
  TDIBX d32;
  d32.SetSize(1, 1, 32);
  // The surface takes the frame's 3 x 2 size and both rectangle lists but keeps its own 32-bit
  // depth.
  list.CopyToSurface(0, d32);
  EXPECT_EQ(d32.Width(), 3);
  EXPECT_EQ(d32.GetPixel(0, 0), 0xABCDEFu);
  EXPECT_EQ(d32.GetPixel(2, 1), 0x102030u);
  EXPECT_EQ(d32.rects1, f.rects1);
  EXPECT_EQ(d32.rects2, f.rects2);
  TDIBX d15;
  d15.SetSize(1, 1, 15);
  list.CopyToSurface(0, d15);
  EXPECT_EQ(d15.BitCount(), 15);
  // At 15 bits each channel keeps its top 5 bits: 0xAB >> 3 = 21, 0xCD >> 3 = 25, 0xEF >> 3 = 29.
  EXPECT_EQ(d15.GetPixel(0, 0), ((0xABu >> 3) << 10) | ((0xCDu >> 3) << 5) | (0xEFu >> 3));
  // 32-bit pictures lose their top byte.
  f.picture.SetSize(1, 1, 32);
  f.picture.SetPixel(0, 0, 0xFF112233);
  list.CopyToSurface(0, d32);
  EXPECT_EQ(d32.GetPixel(0, 0), 0x112233u);
  // The alpha plane into an 8-bit surface; nothing without one.
  TDIBX mask;
  list.CopyAlphaToSurface(0, mask);
  EXPECT_EQ(mask.BitCount(), 15);  // untouched
  f.picture.EnsureAlpha();
  f.picture.Alpha()->SetPixel(0, 0, 99);
  list.CopyAlphaToSurface(0, mask);
  // With a plane present, the surface becomes 8 bits holding the plane's values.
  EXPECT_EQ(mask.BitCount(), 8);
  EXPECT_EQ(mask.GetPixel(0, 0), 99u);
}

TEST(GaleCompose, TrimFrameKeepsTheVisiblePixelsAndTheirRectangles) {
  TGaleFrameList list;
  TGaleFrame& f = list.AddFrame();
  f.picture.SetSize(10, 8, 24);
  // Everything is the key colour except a 3 x 4 block at (2, 3).
  f.picture.FillRect(f.picture.Bounds(), 0x00FF00);
  f.picture.FillRect({2, 3, 5, 7}, 0x123456);
  f.transparentPixel = 0x00FF00;
  f.rects1 = {{0, 0, 3, 4}, {6, 0, 9, 2}};
  f.rects2 = {{2, 3, 5, 7}};
  // Trimming moves everything by (-2, -3). {0, 0, 3, 4} becomes {0, 0, 1, 1} after clipping, {6,
  // 0, 9, 2} falls outside and is dropped, and rects2 becomes {0, 0, 3, 4}.
  list.TrimFrame(0);
  EXPECT_EQ(f.Width(), 3);
  EXPECT_EQ(f.Height(), 4);
  EXPECT_EQ(f.picture.GetPixel(0, 0), 0x123456u);
  EXPECT_EQ(f.rects1, (std::vector<TRect>{{0, 0, 1, 1}}));
  EXPECT_EQ(f.rects2, (std::vector<TRect>{{0, 0, 3, 4}}));
  // With an alpha plane, the plane decides.
  TGaleFrame& g = list.AddFrame();
  g.picture.SetSize(6, 6, 32);
  g.picture.EnsureAlpha();
  // The nonzero alpha at (4, 1) and (5, 2) spans a 2 x 2 box. A value as small as 1 still counts
  // as visible.
  g.picture.Alpha()->SetPixel(4, 1, 1);
  g.picture.Alpha()->SetPixel(5, 2, 255);
  list.TrimFrame(1);
  EXPECT_EQ(g.Width(), 2);
  EXPECT_EQ(g.Height(), 2);
  EXPECT_EQ(g.picture.Alpha()->GetPixel(0, 0), 1u);
  // Nothing transparent: nothing to trim.
  TGaleFrame& h = list.AddFrame();
  h.picture.SetSize(4, 4, 24);
  list.TrimFrame(2);
  EXPECT_EQ(h.Width(), 4);
}

TEST(GaleEntry, PngAlphaChannelAndTransparentColour) {
  // Red is x * 40, green is y * 30 and blue is always 7, so each pixel is distinct.
  auto picture = [](int x, int y) { return static_cast<uint32_t>((x * 40) << 16 | (y * 30) << 8 | 7); };
  std::vector<uint8_t> png = testing::MakePng(5, 4, picture, true);
  {
    MemoryView view(png);
    TGaleFrameList list;
    // The upper-case extension is accepted. A PNG with an alpha channel gives a 24-bit frame with
    // a plane and no key.
    ASSERT_TRUE(list.LoadFromFile(view, "PIC.PNG"));
    const TGaleFrame& f = list.Frame(0);
    EXPECT_EQ(f.BitCount(), 24);
    ASSERT_NE(f.picture.Alpha(), nullptr);
    EXPECT_EQ(f.picture.GetPixel(2, 1), picture(2, 1));
    EXPECT_EQ(f.transparentPixel, -1);
  }
  // An RGB picture with a tRNS chunk naming one colour: the frame is keyed by it.
  std::vector<uint8_t> rgb = testing::MakePng(5, 4, picture, false);
  const uint32_t key = picture(1, 1);
  // For RGB pictures, tRNS holds three 16-bit big-endian samples, 6 bytes after the length and
  // type, with each high byte 0 here.
  std::vector<uint8_t> chunk = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, static_cast<uint8_t>(key >> 16),
                                0, static_cast<uint8_t>(key >> 8), 0, static_cast<uint8_t>(key)};
  // The PNG chunk CRC covers the type and data but not the length. It is appended big-endian.
  const uint32_t crc = testing::PngChunkCrc(chunk.data() + 4, chunk.size() - 4);
  for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  // The offset skips the 8-byte signature and the 25-byte IHDR chunk (length 4 + type 4 + data 13
  // + CRC 4).
  rgb.insert(rgb.begin() + 8 + 25, chunk.begin(), chunk.end());  // after IHDR
  MemoryView view(rgb);
  TGaleFrameList list;
  ASSERT_TRUE(list.LoadFromFile(view, "pic.png", false, false, true));
  const TGaleFrame& f = list.Frame(0);
  EXPECT_EQ(f.transparentPixel, key);
  ASSERT_NE(f.picture.Alpha(), nullptr);  // the converting load made it from the key
  EXPECT_EQ(f.picture.Alpha()->GetPixel(1, 1), 0u);
  EXPECT_EQ(f.picture.Alpha()->GetPixel(0, 0), 255u);
}

TEST(GaleEntry, BitmapTopBytesBecomeAlphaUnlessAllZero) {
  for (bool withAlpha : {true, false}) {
    SCOPED_TRACE(withAlpha);
    TDIBSurface s;
    s.SetSize(3, 2, 32);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) s.SetPixel(x, y, (withAlpha ? uint32_t(x * 80) << 24 : 0) | 0x405060);
    MemoryStream bmp;
    WriteBmp(s, bmp);
    bmp.Seek(0);
    TGaleFrameList list;
    ASSERT_TRUE(list.LoadFromFile(bmp, "a.dib"));
    const TGaleFrame& f = list.Frame(0);
    EXPECT_EQ(f.BitCount(), 24);
    EXPECT_EQ(f.picture.GetPixel(1, 1), 0x405060u);
    if (withAlpha) {
      ASSERT_NE(f.picture.Alpha(), nullptr);
      EXPECT_EQ(f.picture.Alpha()->GetPixel(2, 0), 160u);
    } else {
      // A bitmap that leaves its top bytes 0 (most do) is opaque, not invisible.
      EXPECT_EQ(f.picture.Alpha(), nullptr);
    }
  }
}

TEST(GaleEntry, ExtensionsChooseTheReader) {
  testing::GaleAnimation a;
  const std::vector<uint8_t> gale = testing::MakeGale(a);
  MemoryView view(gale);
  TGaleFrameList list;
  // The dot in the directory name does not hide the upper-case GAL extension of the file.
  EXPECT_TRUE(list.LoadFromFile(view, "dir.x\\anim.GAL"));
  EXPECT_EQ(list.Count(), 2);
  view.Seek(0);
  // An unknown extension and a missing extension both make the load return false.
  EXPECT_FALSE(list.LoadFromFile(view, "anim.jpg"));
  EXPECT_FALSE(list.LoadFromFile(view, "anim"));
}

TEST(GaleEntry, IsRawGale) {
  testing::GaleAnimation a;
  auto bytesWith = [&](int version, GaleCompression c) {
    GaleWriteOptions o;
    o.version = version;
    o.compression = c;
    return testing::MakeGale(a, o);
  };
  const struct {
    std::vector<uint8_t> bytes;
    bool raw;
  } cases[] = {
      {bytesWith(103, GaleCompression::Raw), true},   {bytesWith(106, GaleCompression::Raw), true},
      {bytesWith(106, GaleCompression::Zlib), false}, {bytesWith(106, GaleCompression::Jpeg), false},
      {bytesWith(102, GaleCompression::Zlib), false}, {bytesWith(0, GaleCompression::Zlib), false},
      {{'G', 'a', 'l', 'e'}, false},                  {{}, false},
  };
  for (const auto& c : cases) {
    MemoryStream s(c.bytes);
    s.Seek(0);
    EXPECT_EQ(TGaleFrameList::IsRawGale(s), c.raw);
    // IsRawGale leaves the stream where it found it.
    EXPECT_EQ(s.Position(), 0);
  }
}

TEST(GaleEntry, CompositingSurfaceLoadsTheFirstFrame) {
  testing::GaleAnimation a;
  a.bits = 32;
  TGaleFrameList list;
  testing::BuildGaleAnimation(list, a);
  const std::vector<uint8_t> bytes = testing::GaleBytes(list);
  MemoryView view(bytes);
  TDIBX d;
  d.SetSize(1, 1, 16);
  // A compositing surface loads the first frame at the frame's width but keeps its own 16-bit
  // depth.
  ASSERT_TRUE(d.LoadFromStream(view));
  EXPECT_EQ(d.Width(), a.width);
  EXPECT_EQ(d.BitCount(), 16);
  uint8_t r, g, b;
  list.Frame(0).picture.SplitPixel(list.Frame(0).picture.GetPixel(3, 4), r, g, b);
  // The expected value packs 5-6-5: red's top 5 bits at bit 11, green's top 6 at bit 5, blue's top
  // 5 at bit 0.
  EXPECT_EQ(d.GetPixel(3, 4), ((r >> 3u) << 11) | ((g >> 2u) << 5) | (b >> 3u));
}

}  // namespace
}  // namespace vorn
