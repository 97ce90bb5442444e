// Writers of picture files for the graphics tests: every BMP and TGA variant the readers
// accept, multi-image icons, and PNG, JPEG and GIF files through their libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vorn::testing {

// The test picture: colour of (x, y) as 0x00RRGGBB.
using PictureFn = std::function<uint32_t(int x, int y)>;
// A picture of at most 16 colours (so every variant, including 1 and 4 bits, can hold it
// through its palette): index (x + 2y) mod n into a fixed colour list.
uint32_t TestPaletteColour(int index);
PictureFn IndexedPicture(int colours);
// The index of a colour of IndexedPicture(colours) in the fixed list.
int TestPaletteIndex(uint32_t colour, int colours);

struct BmpVariant {
  int headerSize = 40;   // 12, 40, 108 or 124
  int bits = 24;         // 1, 4, 8, 16, 24, 32
  int compression = 0;   // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t masks[3] = {0, 0, 0};  // for bit fields
  bool topDown = false;
};
// Pixels of palette variants are indices of IndexedPicture(1 << min(bits, 4)).
std::vector<uint8_t> MakeBmp(const BmpVariant& v, int width, int height, const PictureFn& picture);

struct TgaVariant {
  int type = 2;           // 1, 2, 3, 9, 10, 11
  int depth = 24;         // pixel depth
  int mapBits = 24;       // colour-map entry size for types 1 and 9
  uint8_t descriptor = 0; // origin bits 0x10 (right to left), 0x20 (top down)
  int64_t keyColour = -1; // >= 0: a version 2 footer with an extension area holding it
};
std::vector<uint8_t> MakeTga(const TgaVariant& v, int width, int height, const PictureFn& picture);

// An icon file with one DIB image per entry of `bits` (1, 4, 8, 24, 32) and, when png is
// set, a last PNG image; the AND mask marks the left column transparent.
std::vector<uint8_t> MakeIcon(const std::vector<int>& bits, bool png, int width, int height, const PictureFn& picture,
                              bool cursor = false);

std::vector<uint8_t> MakePng(int width, int height, const PictureFn& picture, bool alpha);

struct PngVariant {
  int depth = 8;          // 8 or 16 (samples of 16 bits are the 8-bit value times 257)
  bool grey = false;      // grey samples: the picture's red channel
  bool palette = false;   // colour type 3 (the picture has at most 16 colours)
  bool alpha = false;     // an alpha channel (x * 255 / (width - 1)); with a palette, tRNS of index * 16
  double gamma = 0;       // > 0: a gAMA chunk with this file gamma
  bool interlace = false;
};
std::vector<uint8_t> MakePng(const PngVariant& v, int width, int height, const PictureFn& picture);

struct JpegVariant {
  bool arithmetic = false;
  bool progressive = false;
};
std::vector<uint8_t> MakeJpeg(int width, int height, const PictureFn& picture, const JpegVariant& v = {});

// A four-component JPEG. `inks` gives the ink amounts (0 = none) of each pixel as
// 0xCCMMYYKK. Adobe stores the inks inverted, with its marker; Plain stores them as they
// are, without it; Ycck transforms them (the Adobe way) as Adobe's YCCK files do.
enum class CmykKind { Adobe, Plain, Ycck };
std::vector<uint8_t> MakeCmykJpeg(int width, int height, const std::function<uint32_t(int x, int y)>& inks,
                                  CmykKind kind);

std::vector<uint8_t> MakeGif(int width, int height, const PictureFn& picture, int transparentIndex, bool interlace);
// The logical screen and the first frame's place on it (0 x 0: the frame's own size).
struct GifScreen {
  int width = 0, height = 0;
  int left = 0, top = 0;
  int background = 0;
};
std::vector<uint8_t> MakeGif(int width, int height, const PictureFn& picture, int transparentIndex, bool interlace,
                             const GifScreen& screen);

// The CRC-32 of a PNG chunk (type and data), for tests that patch a header.
uint32_t PngChunkCrc(const uint8_t* typeAndData, size_t n);

}  // namespace vorn::testing
