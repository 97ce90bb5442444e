// Fixture writers for pictures; each writes the format directly (BMP, TGA, icon) or through
// the format's library (PNG, JPEG, GIF).
#include "picture_writers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>

namespace vorn::testing {

namespace {

// Little-endian byte buffer: U16 and U32 write the low byte first, and Put32At overwrites four
// bytes already written, so header fields can be filled in once the final size or offset is known.
struct Bytes {
  std::vector<uint8_t> d;
  void U8(uint32_t v) { d.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
  void Put32At(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i)); }
};

// The fixed palette, as 0x00RRGGBB, behind every indexed format here; palette entries, indices and
// IndexedPicture all refer to this order.
const uint32_t kColours[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                               0x808080, 0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0xC0C0C0};

// Linear search of the first n palette entries only, so a colour beyond n throws even if it
// appears later in the list; for example, IndexOf(0x808080, 8) throws although the colour is entry
// 8.
int IndexOf(uint32_t c, int n) {
  for (int i = 0; i < n; ++i) if (kColours[i] == c) return i;
  throw std::runtime_error("colour not in the test palette");
}

// Scales each 8-bit channel down to its mask's width by dropping low bits, then shifts it to the
// mask's lowest set bit; for mask 0x7C00, lo is 10 and width is 5, so red 0xFF becomes 0x1F << 10
// = 0x7C00. A zero mask drops that channel.
uint32_t Pack(uint32_t c, const uint32_t masks[3]) {
  uint32_t out = 0;
  int shifts[3] = {16, 8, 0};
  for (int k = 0; k < 3; ++k) {
    uint32_t m = masks[k];
    if (!m) continue;
    int lo = __builtin_ctz(m), width = __builtin_popcount(m);
    uint32_t v = (c >> shifts[k]) & 0xFF;
    out |= ((v >> (8 - width)) << lo) & m;
  }
  return out;
}

// Emits one row in BMP RLE8 or RLE4 form and ends it with the 0,0 end-of-line code. Runs are
// capped at 254 pixels, and absolute runs are always exactly three pixels, which is the minimum an
// absolute code can hold.
void RowRle(Bytes& b, const std::vector<int>& idx, bool four) {
  // Runs of equal values as encoded runs; everything else as absolute runs of >= 3 or short runs.
  size_t i = 0;
  while (i < idx.size()) {
    size_t j = i;
    while (j < idx.size() && idx[j] == idx[i] && j - i < 254) ++j;
    // Encoded runs are used for two or more equal pixels, and for any pixel in the last two of a
    // row, where there are too few left for an absolute run; for four bits the index goes in both
    // nibbles.
    if (j - i >= 2 || idx.size() - i < 3) {
      size_t n = std::max<size_t>(j - i, 1);
      b.U8(static_cast<uint32_t>(n));
      b.U8(four ? static_cast<uint32_t>((idx[i] << 4) | idx[i]) : static_cast<uint32_t>(idx[i]));
      i += n;
      continue;
    }
    // Absolute run: a 0 byte, then the count, then the indices packed two per byte for four bits;
    // the data is padded to an even byte count, so three 8-bit indices take a fourth, zero byte.
    size_t n = std::min<size_t>(idx.size() - i, 3);
    b.U8(0), b.U8(static_cast<uint32_t>(n));
    size_t bytes = four ? (n + 1) / 2 : n;
    for (size_t k = 0; k < bytes; ++k) {
      if (four) b.U8(static_cast<uint32_t>((idx[i + 2 * k] << 4) | (i + 2 * k + 1 < i + n ? idx[i + 2 * k + 1] : 0)));
      else b.U8(static_cast<uint32_t>(idx[i + k]));
    }
    if (bytes & 1) b.U8(0);
    i += n;
  }
  b.U8(0), b.U8(0);
}

// Uncompressed DIB rows, each padded to a multiple of 4 bytes; for example, width 5 at 24 bits
// gives (120 + 31) / 32 * 4 = 16 bytes. Rows go bottom row first unless topDown is set; palette
// formats store indices into the first `colours` entries.
void DibPixels(Bytes& b, int bits, int width, int height, const PictureFn& pic, bool topDown, const uint32_t masks[3],
               int colours) {
  int rowBytes = (width * bits + 31) / 32 * 4;
  for (int r = 0; r < height; ++r) {
    int y = topDown ? r : height - 1 - r;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int x = 0; x < width; ++x) {
      uint32_t c = pic(x, y);
      switch (bits) {
        // At one bit, only the lowest bit of the index is kept, with the leftmost pixel in the
        // high bit.
        case 1: if (IndexOf(c, colours) & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); break;
        case 4: row[x >> 1] |= static_cast<uint8_t>(IndexOf(c, colours) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = static_cast<uint8_t>(IndexOf(c, colours)); break;
        case 16: { uint32_t v = Pack(c, masks); row[2 * x] = static_cast<uint8_t>(v); row[2 * x + 1] = static_cast<uint8_t>(v >> 8); break; }
        // 24-bit pixels are stored in blue, green, red order.
        case 24: row[3 * x] = static_cast<uint8_t>(c), row[3 * x + 1] = static_cast<uint8_t>(c >> 8), row[3 * x + 2] = static_cast<uint8_t>(c >> 16); break;
        // 32 bits: the packed value is copied in the host's byte order.
        default: { uint32_t v = Pack(c, masks); std::memcpy(&row[4 * static_cast<size_t>(x)], &v, 4); break; }
      }
    }
    b.d.insert(b.d.end(), row.begin(), row.end());
  }
}

}  // namespace

// The index wraps modulo 16, so any int selects an entry.
uint32_t TestPaletteColour(int index) { return kColours[index & 15]; }

int TestPaletteIndex(uint32_t colour, int colours) { return IndexOf(colour, colours); }

PictureFn IndexedPicture(int colours) {
  // For colours = 4, pixel (3, 1) gives (3 + 2) % 4 = 1, which is white.
  return [colours](int x, int y) { return kColours[(x + 2 * y) % colours]; };
}

std::vector<uint8_t> MakeBmp(const BmpVariant& v, int width, int height, const PictureFn& pic) {
  Bytes b;
  // 0x4D42 written little-endian gives the "BM" signature; the file size and pixel offset are zero
  // placeholders, patched at bytes 2 and 10 at the end.
  b.U16(0x4D42), b.U32(0), b.U32(0), b.U32(0);
  // Palette size is 2^bits capped at 16: 2 for one bit, 16 for four and eight bits, and 0 (no
  // table) above eight bits.
  int colours = v.bits <= 8 ? std::min(1 << v.bits, 16) : 0;
  uint32_t masks[3] = {v.masks[0], v.masks[1], v.masks[2]};
  // Unless bit fields are requested, 16 and 32 bits use the fixed 5-5-5 and 8-8-8 layouts, so Pack
  // still knows where each channel goes.
  if (v.compression != 3) {
    if (v.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x1F;
    if (v.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  b.U32(static_cast<uint32_t>(v.headerSize));
  // The 12-byte core header has 16-bit width and height and no sign for orientation, so topDown
  // has no effect there.
  if (v.headerSize == 12) {
    b.U16(static_cast<uint32_t>(width)), b.U16(static_cast<uint32_t>(height)), b.U16(1), b.U16(static_cast<uint32_t>(v.bits));
  } else {
    // A negative height marks a top-down bitmap.
    b.U32(static_cast<uint32_t>(width)), b.U32(static_cast<uint32_t>(v.topDown ? -height : height));
    b.U16(1), b.U16(static_cast<uint32_t>(v.bits)), b.U32(static_cast<uint32_t>(v.compression));
    b.U32(0), b.U32(0), b.U32(0), b.U32(static_cast<uint32_t>(colours)), b.U32(0);
    // The larger headers carry the red, green, blue and a zero alpha mask, then are zero-filled up
    // to the declared size, counted from after the 14-byte file header.
    if (v.headerSize > 40) {
      b.U32(masks[0]), b.U32(masks[1]), b.U32(masks[2]), b.U32(0);
      while (b.d.size() < 14 + static_cast<size_t>(v.headerSize)) b.U8(0);
    } else if (v.compression == 3) {
      // With the 40-byte header, bit-field masks follow the header as three extra dwords.
      b.U32(masks[0]), b.U32(masks[1]), b.U32(masks[2]);
    }
  }
  // The core header has no colour count: its table always has 2^bits entries.
  int entries = v.headerSize == 12 && v.bits <= 8 ? 1 << v.bits : colours;
  // Table entries are blue, green, red, plus a reserved byte except in the core format; entries
  // past 16 are black.
  for (int i = 0; i < entries; ++i) {
    uint32_t c = i < 16 ? kColours[i] : 0;
    b.U8(c), b.U8(c >> 8), b.U8(c >> 16);
    if (v.headerSize != 12) b.U8(0);
  }
  // The pixel data starts here, so this is the offset field.
  b.Put32At(10, static_cast<uint32_t>(b.d.size()));
  if (v.compression == 1 || v.compression == 2) {
    // RLE rows are always written bottom row first, whatever topDown says, and the bitmap ends
    // with the 0,1 end-of-bitmap code.
    for (int y = height - 1; y >= 0; --y) {
      std::vector<int> idx;
      for (int x = 0; x < width; ++x) idx.push_back(IndexOf(pic(x, y), colours));
      RowRle(b, idx, v.compression == 2);
    }
    b.U8(0), b.U8(1);
  } else {
    DibPixels(b, v.bits, width, height, pic, v.topDown, masks, colours);
  }
  b.Put32At(2, static_cast<uint32_t>(b.d.size()));
  return b.d;
}

std::vector<uint8_t> MakeTga(const TgaVariant& v, int width, int height, const PictureFn& pic) {
  Bytes b;
  // Types 9 to 11 are the run-length forms of 1 to 3, so base 1 is colour-mapped, 2 true colour
  // and 3 grey.
  int base = v.type >= 9 ? v.type - 8 : v.type;
  bool mapped = base == 1;
  b.U8(3);  // a three-byte image id
  b.U8(mapped ? 1 : 0), b.U8(static_cast<uint32_t>(v.type));
  // Map starts at index 0 with 16 entries; the 18-byte header then gives origin 0,0, the size,
  // pixel depth and descriptor.
  b.U16(0), b.U16(mapped ? 16 : 0), b.U8(mapped ? static_cast<uint32_t>(v.mapBits) : 0);
  b.U16(0), b.U16(0), b.U16(static_cast<uint32_t>(width)), b.U16(static_cast<uint32_t>(height));
  b.U8(static_cast<uint32_t>(v.depth)), b.U8(v.descriptor);
  b.U8('i'), b.U8('d'), b.U8('!');
  if (mapped)
    for (int i = 0; i < 16; ++i) {
      uint32_t c = kColours[i];
      // 15- and 16-bit map entries pack 5 bits per channel, red highest; 0xFF0000 becomes 31 << 10
      // = 0x7C00. Other sizes are blue, green, red, with an opaque alpha byte at 32 bits.
      if (v.mapBits == 16 || v.mapBits == 15) b.U16(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
      else { b.U8(c), b.U8(c >> 8), b.U8(c >> 16); if (v.mapBits == 32) b.U8(0xFF); }
    }
  // Writes one pixel's bytes into out and returns how many it wrote: one index, one grey byte (the
  // blue channel's byte), two bytes in 5-5-5 form, or blue, green, red with alpha 0x80 at 32 bits.
  auto value = [&](int x, int y, uint8_t* out) {
    uint32_t c = pic(x, y);
    if (base == 1) { out[0] = static_cast<uint8_t>(IndexOf(c, 16)); return 1; }
    if (base == 3) { out[0] = static_cast<uint8_t>(c); return 1; }
    if (v.depth == 16) {
      uint32_t w = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
      out[0] = static_cast<uint8_t>(w), out[1] = static_cast<uint8_t>(w >> 8);
      return 2;
    }
    out[0] = static_cast<uint8_t>(c), out[1] = static_cast<uint8_t>(c >> 8), out[2] = static_cast<uint8_t>(c >> 16);
    if (v.depth == 32) { out[3] = 0x80; return 4; }
    return 3;
  };
  for (int r = 0; r < height; ++r) {
    // Rows run bottom to top unless descriptor bit 0x20 is set, and columns run right to left when
    // 0x10 is set.
    int y = (v.descriptor & 0x20) ? r : height - 1 - r;
    std::vector<std::vector<uint8_t>> px;
    for (int i = 0; i < width; ++i) {
      int x = (v.descriptor & 0x10) ? width - 1 - i : i;
      uint8_t buf[4];
      int n = value(x, y, buf);
      px.emplace_back(buf, buf + n);
    }
    if (v.type < 9) {
      for (auto& p : px) b.d.insert(b.d.end(), p.begin(), p.end());
      continue;
    }
    size_t i = 0;
    // Packets never span rows. A repeat packet is 0x80 | (count - 1) followed by one pixel; a raw
    // packet is count - 1 followed by its pixels. Both hold at most 128 pixels.
    while (i < px.size()) {
      size_t j = i + 1;
      while (j < px.size() && px[j] == px[i] && j - i < 128) ++j;
      if (j - i >= 2) {
        b.U8(0x80 | static_cast<uint32_t>(j - i - 1));
        b.d.insert(b.d.end(), px[i].begin(), px[i].end());
      } else {
        j = i + 1;
        while (j < px.size() && j - i < 128 && !(j + 1 < px.size() && px[j + 1] == px[j])) ++j;
        b.U8(static_cast<uint32_t>(j - i - 1));
        for (size_t k = i; k < j; ++k) b.d.insert(b.d.end(), px[k].begin(), px[k].end());
      }
      i = j;
    }
  }
  // Extension area of 495 bytes: its size field comes first, and the key colour sits at offset 470
  // with its top byte forced to 0xFF. Then comes the 26-byte footer, which holds the area's
  // offset, a zero developer-directory offset and the signature with its terminating NUL.
  if (v.keyColour >= 0) {
    size_t ext = b.d.size();
    b.U16(495);
    while (b.d.size() < ext + 470) b.U8(0);
    b.U32(static_cast<uint32_t>(v.keyColour) | 0xFF000000u);
    while (b.d.size() < ext + 495) b.U8(0);
    b.U32(static_cast<uint32_t>(ext)), b.U32(0);
    for (const char* s = "TRUEVISION-XFILE."; *s; ++s) b.U8(static_cast<uint8_t>(*s));
    b.U8(0);
  }
  return b.d;
}

std::vector<uint8_t> MakeIcon(const std::vector<int>& bitsList, bool png, int width, int height, const PictureFn& pic,
                              bool cursor) {
  std::vector<std::vector<uint8_t>> images;
  for (int bits : bitsList) {
    Bytes b;
    // The DIB's table has the full 2^bits entries (black beyond 16), but its pixels only use the
    // first 16.
    int colours = bits <= 8 ? std::min(1 << bits, 16) : 0;
    // The height is doubled because an icon's DIB covers the colour image plus the one-bit AND
    // mask below it; the six zero dwords complete the 40-byte header.
    b.U32(40), b.U32(static_cast<uint32_t>(width)), b.U32(static_cast<uint32_t>(height * 2)), b.U16(1), b.U16(static_cast<uint32_t>(bits));
    for (int i = 0; i < 6; ++i) b.U32(0);
    for (int i = 0; i < (bits <= 8 ? 1 << bits : 0); ++i) {
      uint32_t c = i < 16 ? kColours[i] : 0;
      b.U8(c), b.U8(c >> 8), b.U8(c >> 16), b.U8(0);
    }
    uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    DibPixels(b, bits, width, height, pic, false, masks, colours);
    // The mask rows are one bit per pixel padded to 4 bytes; 0x80 in each row's first byte sets
    // the leftmost pixel only.
    int maskRow = (width + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y)
      for (int k = 0; k < maskRow; ++k) b.U8(k == 0 ? 0x80 : 0);  // column 0 transparent
    images.push_back(b.d);
  }
  if (png) images.push_back(MakePng(width, height, pic, true));
  Bytes f;
  // Directory header: reserved 0, type 1 for an icon or 2 for a cursor, and the image count. Each
  // 16-byte entry follows, then the images in the same order.
  f.U16(0), f.U16(cursor ? 2 : 1), f.U16(static_cast<uint32_t>(images.size()));
  // Image data starts after the directory; with two images, the first is at 6 + 32 = 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // Width and height are kept to their low byte, so 256 is stored as 0.
    f.U8(static_cast<uint32_t>(width)), f.U8(static_cast<uint32_t>(height)), f.U8(0), f.U8(0);
    // A PNG image is listed at 32 bits.
    f.U16(1), f.U16(i < bitsList.size() ? static_cast<uint32_t>(bitsList[i]) : 32);
    f.U32(static_cast<uint32_t>(images[i].size())), f.U32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (auto& img : images) f.d.insert(f.d.end(), img.begin(), img.end());
  return f.d;
}

// Writes through libpng's simplified API. The alpha ramp runs from 0 at x = 0 to 255 in the last
// column; with width 5, x = 2 gives 2 * 255 / 4 = 127. max(width - 1, 1) avoids dividing by zero
// for width 1.
std::vector<uint8_t> MakePng(int width, int height, const PictureFn& pic, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  int ch = alpha ? 4 : 3;
  std::vector<uint8_t> px(static_cast<size_t>(width * height * ch));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = pic(x, y);
      uint8_t* p = &px[static_cast<size_t>((y * width + x) * ch)];
      p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
      if (alpha) p[3] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
    }
  png_alloc_size_t size = 0;
  // With a null buffer, this call only reports the size needed, so the output can be allocated
  // before the real write.
  png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) throw std::runtime_error(image.message);
  out.resize(size);
  return out;
}

namespace {
// libpng's write callback: appends each block to the vector given to png_set_write_fn.
void PngWriteBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// No flush is needed when the output is memory.
void PngFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> MakePng(const PngVariant& v, int width, int height, const PictureFn& pic) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp to here; the structures are freed and the error becomes an
  // exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("fixture: PNG writer failed");
  }
  png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
  const int type = v.palette ? PNG_COLOR_TYPE_PALETTE
                             : (v.grey ? (v.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                       : (v.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB));
  // Palette images always use 8-bit indices, whatever v.depth says.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), v.palette ? 8 : v.depth,
               type, v.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (v.palette) {
    png_color pal[16];
    png_byte trns[16];
    for (int i = 0; i < 16; ++i) {
      pal[i] = {static_cast<png_byte>(kColours[i] >> 16), static_cast<png_byte>(kColours[i] >> 8), static_cast<png_byte>(kColours[i])};
      // When alpha is requested, tRNS gives index i the alpha i * 16, so from 0 up to 240.
      trns[i] = static_cast<png_byte>(i * 16);
    }
    png_set_PLTE(png, info, pal, 16);
    if (v.alpha) png_set_tRNS(png, info, trns, 16, nullptr);
  }
  if (v.gamma > 0) png_set_gAMA(png, info, v.gamma);
  png_write_info(png, info);
  // This is set after the header is written, so png_write_image can expand the full rows into the
  // seven Adam7 passes itself.
  if (v.interlace) png_set_interlace_handling(png);
  const int channels = v.palette ? 1 : (v.grey ? 1 : 3) + (v.alpha ? 1 : 0);
  const int sampleBytes = v.palette ? 1 : v.depth / 8;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                         std::vector<uint8_t>(static_cast<size_t>(width * channels * sampleBytes)));
  for (int y = 0; y < height; ++y) {
    uint8_t* p = rows[static_cast<size_t>(y)].data();
    for (int x = 0; x < width; ++x) {
      uint32_t c = pic(x, y);
      std::vector<int> samples;
      if (v.palette) samples = {IndexOf(c, 16)};
      else if (v.grey) samples = {static_cast<int>(c >> 16) & 0xFF};
      else samples = {static_cast<int>(c >> 16) & 0xFF, static_cast<int>(c >> 8) & 0xFF, static_cast<int>(c) & 0xFF};
      // With a palette, alpha comes from tRNS, so no alpha sample is added to the row.
      if (v.alpha && !v.palette) samples.push_back(x * 255 / std::max(width - 1, 1));
      for (int sv : samples) {
        if (sampleBytes == 2) {
          // Times 257 maps 0xFF to 0xFFFF and 0x80 to 0x8080; it is stored big-endian.
          int w = sv * 257;
          *p++ = static_cast<uint8_t>(w >> 8), *p++ = static_cast<uint8_t>(w);
        } else {
          *p++ = static_cast<uint8_t>(sv);
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// zlib's crc32 starting from its initial value; PNG chunk CRCs cover the type and data but not the
// length.
uint32_t PngChunkCrc(const uint8_t* typeAndData, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), typeAndData, static_cast<uInt>(n)));
}

namespace {
// Compresses rows of `components` bytes a pixel that fill(row, y) writes; `configure` adjusts
// the defaults (quality 100) before the compression starts.
std::vector<uint8_t> CompressJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                  const std::function<void(jpeg_compress_struct&)>& configure,
                                  const std::function<void(uint8_t* row, int y)>& fill) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // With libjpeg's standard error manager, a fatal error ends the process rather than returning.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  // The size, component count and colour space must be set before jpeg_set_defaults, which chooses
  // its defaults from in_color_space. configure runs after it so its changes are not overwritten.
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  // Quality 100, with the quantization values limited to what baseline allows.
  jpeg_set_quality(&c, 100, TRUE);
  configure(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width * components));
  // One scanline at a time: fill writes row y into the shared buffer, which is then passed on.
  while (c.next_scanline < c.image_height) {
    fill(row.data(), static_cast<int>(c.next_scanline));
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // jpeg_mem_dest allocated the buffer; it is copied out and freed once compression is destroyed.
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}
}  // namespace

std::vector<uint8_t> MakeJpeg(int width, int height, const PictureFn& pic, const JpegVariant& v) {
  auto configure = [&](jpeg_compress_struct& c) {
    c.arith_code = v.arithmetic ? TRUE : FALSE;
    if (v.progressive) jpeg_simple_progression(&c);
  };
  return CompressJpeg(width, height, 3, JCS_RGB, configure, [&](uint8_t* row, int y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = pic(x, y);
      row[3 * x] = static_cast<uint8_t>(c >> 16), row[3 * x + 1] = static_cast<uint8_t>(c >> 8), row[3 * x + 2] = static_cast<uint8_t>(c);
    }
  });
}

std::vector<uint8_t> MakeCmykJpeg(int width, int height, const std::function<uint32_t(int x, int y)>& inks,
                                  CmykKind kind) {
  auto configure = [&](jpeg_compress_struct& c) {
    // In YCCK mode, the library converts the CMYK input as it writes.
    if (kind == CmykKind::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    if (kind == CmykKind::Plain) c.write_Adobe_marker = FALSE;
  };
  return CompressJpeg(width, height, 4, JCS_CMYK, configure, [&](uint8_t* row, int y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = inks(x, y);
      for (int k = 0; k < 4; ++k) {
        // k = 0 takes the top byte, cyan, and k = 3 the lowest, black. Except for Plain, each ink
        // is stored inverted, so 0x40 becomes 0xBF.
        uint8_t ink = static_cast<uint8_t>(v >> (24 - 8 * k));
        row[4 * x + k] = kind == CmykKind::Plain ? ink : static_cast<uint8_t>(255 - ink);
      }
    }
  });
}

namespace {
// giflib output callback: appends to the vector passed to EGifOpen and reports every byte as
// written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}
}  // namespace

std::vector<uint8_t> MakeGif(int width, int height, const PictureFn& pic, int transparentIndex, bool interlace) {
  return MakeGif(width, height, pic, transparentIndex, interlace, GifScreen{});
}

std::vector<uint8_t> MakeGif(int width, int height, const PictureFn& pic, int transparentIndex, bool interlace,
                             const GifScreen& screen) {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &err);
  GifColorType cols[16];
  for (int i = 0; i < 16; ++i)
    cols[i] = {static_cast<GifByteType>(kColours[i] >> 16), static_cast<GifByteType>(kColours[i] >> 8), static_cast<GifByteType>(kColours[i])};
  ColorMapObject* map = GifMakeMapObject(16, cols);
  // Selects the GIF89 header, which the graphics-control extension needs.
  EGifSetGifVersion(gif, true);
  // A zero screen size means the frame's own size. The colour resolution is 4 bits, matching the
  // 16-entry global map.
  EGifPutScreenDesc(gif, screen.width ? screen.width : width, screen.height ? screen.height : height, 4,
                    screen.background, map);
  // A negative index writes no graphics-control block, so the image has no transparency.
  if (transparentIndex >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparentIndex;
    GifByteType ext[4];
    size_t n = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  }
  // No local colour map, so the frame uses the global one.
  EGifPutImageDesc(gif, screen.left, screen.top, width, height, interlace, nullptr);
  std::vector<int> order;
  if (interlace) {
    // Rows go in the order of the four interlace passes; height 10 gives 0, 8, 4, 2, 6, 1, 3, 5,
    // 7, 9.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p) for (int y = starts[p]; y < height; y += steps[p]) order.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y : order) {
    for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>(IndexOf(pic(x, y), 16));
    EGifPutLine(gif, line.data(), width);
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

}  // namespace vorn::testing
