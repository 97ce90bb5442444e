// Hostile picture headers: every reader refuses a picture above the one pixel limit before
// its decoder sets up buffers, and run-length bitmaps and icons are checked against their
// data before the surface is made. Files are a few dozen bytes, made here.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/picture_io.h"
#include "resources/error.h"
#include "support/picture_writers.h"

namespace vorn {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PutBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8), b[at + 1] = static_cast<uint8_t>(v);
}
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A DIB (info header, two palette entries, then `data`) of an RLE8 picture; for icons the
// header height counts the AND mask too.
std::vector<uint8_t> RleDib(int32_t width, int32_t height, bool icon, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b(40 + 8);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(width));
  Put32(b, 8, static_cast<uint32_t>(icon ? height * 2 : height));
  Put16(b, 12, 1);
  Put16(b, 14, 8);
  Put32(b, 16, 1);  // RLE8
  Put32(b, 20, static_cast<uint32_t>(data.size()));
  Put32(b, 32, 2);  // colours used
  Put32(b, 44, 0xFFFFFF);
  for (uint8_t d : data) b.push_back(d);
  return b;
}

std::vector<uint8_t> RleBmp(int32_t width, int32_t height, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> dib = RleDib(width, height, false, data);
  std::vector<uint8_t> b(14);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(14 + dib.size()));
  Put32(b, 10, 14 + 48);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

std::vector<uint8_t> RleIcon(int32_t width, int32_t height, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> dib = RleDib(width, height, true, data);
  std::vector<uint8_t> b(6 + 16);
  Put16(b, 2, 1);
  Put16(b, 4, 1);
  Put16(b, 6 + 6, 8);
  Put32(b, 6 + 8, static_cast<uint32_t>(dib.size()));
  Put32(b, 6 + 12, 22);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  PutBe32(png, 16, width);
  PutBe32(png, 20, height);
  PutBe32(png, 29, testing::PngChunkCrc(&png[12], 17));
  return png;
}

std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint32_t width, uint32_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const uint8_t m = jpeg[i + 1];
    if (jpeg[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      PutBe16(jpeg, i + 5, height);
      PutBe16(jpeg, i + 7, width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

std::vector<uint8_t> WithTgaSize(std::vector<uint8_t> tga, uint32_t width, uint32_t height) {
  Put16(tga, 12, width);
  Put16(tga, 14, height);
  return tga;
}

// The reader's message, or "" when it loaded the file.
std::string LoadError(const std::vector<uint8_t>& data, const std::string& name) {
  TDIBSurface s;
  MemoryView view(data);
  try {
    LoadPicture(s, view, name);
  } catch (const EFormatError& e) {
    return e.what();
  }
  return "";
}

constexpr uint32_t kWide = 8192;
static_assert(int64_t{kWide} * 4096 == kMaxPicturePixels);

TEST(PictureLimit, EveryReaderRefusesMorePixelsBeforeDecoding) {
  auto pic = testing::IndexedPicture(16);
  const std::vector<uint8_t> endOfBitmap = {0, 1};
  testing::JpegVariant arithmetic;
  arithmetic.arithmetic = true;
  arithmetic.progressive = true;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* name;
  } cases[] = {
      {"bitmap", testing::MakeBmp({40, 24, 0, {0, 0, 0}, false}, 4, 4, pic), "a.bmp"},
      {"run-length bitmap", RleBmp(4, 4, {0, 0, 0, 0, 0, 0, 0, 1}), "a.bmp"},
      {"TGA", testing::MakeTga({2, 24, 24, 0, -1}, 4, 4, pic), "a.tga"},
      {"run-length TGA", testing::MakeTga({10, 24, 24, 0, -1}, 4, 4, pic), "a.tga"},
      {"PNG", testing::MakePng(4, 4, pic, false), "a.png"},
      {"JPEG", testing::MakeJpeg(16, 16, pic), "a.jpg"},
      {"arithmetic progressive JPEG", testing::MakeJpeg(16, 16, pic, arithmetic), "a.jpg"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(LoadError(k.file, k.name), "");
    for (uint32_t height : {4097u, 8192u}) {
      std::vector<uint8_t> big;
      if (std::strcmp(k.name, "a.bmp") == 0) big = k.file, Put32(big, 18, kWide), Put32(big, 22, height);
      if (std::strcmp(k.name, "a.tga") == 0) big = WithTgaSize(k.file, kWide, height);
      if (std::strcmp(k.name, "a.png") == 0) big = WithPngSize(k.file, kWide, height);
      if (std::strcmp(k.name, "a.jpg") == 0) big = WithJpegSize(k.file, kWide, height);
      std::string error = LoadError(big, k.name);
      EXPECT_NE(error.find("picture limit"), std::string::npos) << height << ": " << error;
    }
  }
  // A 489-byte arithmetic-coded file claiming 18918 x 18918 (one surface just under 1 GiB,
  // and its coefficients twice that).
  auto huge = WithJpegSize(testing::MakeJpeg(16, 16, pic, arithmetic), 18918, 18918);
  EXPECT_NE(LoadError(huge, "a.jpg").find("picture limit"), std::string::npos);

  // GIF: the logical screen is the picture, however small the frame.
  testing::GifScreen screen;
  screen.width = kWide, screen.height = 4097;
  EXPECT_NE(LoadError(testing::MakeGif(1, 1, pic, -1, false, screen), "a.gif").find("picture limit"),
            std::string::npos);
  screen.height = 8;
  EXPECT_EQ(LoadError(testing::MakeGif(1, 1, pic, -1, false, screen), "a.gif"), "");

  // Icons: the DIB header inside, and a PNG inside.
  EXPECT_NE(LoadError(RleIcon(kWide, 4097, endOfBitmap), "a.ico").find("picture limit"), std::string::npos);
  EXPECT_NE(LoadError(RleIcon(32768, 32768, endOfBitmap), "a.ico").find("picture limit"), std::string::npos);
}

// A run-length picture's data must be able to reach its last row: each end of line moves
// down one row in 2 bytes, each delta up to 255 rows in 4. Within the pixel limit a 60-byte
// file could otherwise still claim 8192 x 4096.
TEST(PictureLimit, RunLengthDataMustReachTheLastRow) {
  struct Case {
    const char* what;
    int32_t width, height;
    std::vector<uint8_t> data;
    bool loads;
  } cases[] = {
      {"end of bitmap at once, 1 row", 8, 1, {0, 1}, true},
      {"end of bitmap at once, 4096 rows", kWide, 4096, {0, 1}, false},
      {"end of bitmap at once, 3 rows", 8, 3, {0, 1}, false},
      {"one delta reaches row 255", 4, 256, {0, 2, 0, 255}, true},
      {"one delta cannot reach row 256", 4, 257, {0, 2, 0, 255}, false},
      {"a line per row", 3, 3, {3, 1, 0, 0, 3, 1, 0, 0, 3, 1, 0, 1}, true},
      // Deltas of 255, 255 and 89 rows reach row 599 of 600.
      {"deltas down 599 rows", 4, 600, {0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 89, 4, 1, 0, 1}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (bool icon : {false, true}) {
      std::vector<uint8_t> file = icon ? RleIcon(k.width, k.height, k.data) : RleBmp(k.width, k.height, k.data);
      std::string error = LoadError(file, icon ? "a.ico" : "a.bmp");
      if (k.loads) {
        EXPECT_EQ(error, "") << icon;
      } else {
        EXPECT_NE(error.find("cannot be reached"), std::string::npos) << icon << ": " << error;
      }
    }
  }
  // The deltas really place the pixels.
  TDIBSurface s;
  auto file = RleBmp(4, 600, {0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 89, 4, 1, 0, 1});
  MemoryView view(file);
  LoadPicture(s, view, "a.bmp");
  EXPECT_EQ(s.GetPixel(0, 0), 1u);  // bottom-up: row 599 of the file is the top row
  EXPECT_EQ(s.GetPixel(3, 0), 1u);
  EXPECT_EQ(s.GetPixel(0, 1), 0u);
}

}  // namespace
}  // namespace vorn
