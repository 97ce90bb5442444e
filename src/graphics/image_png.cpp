// PNG through libpng: pictures with alpha (an alpha channel or a transparency chunk) become
// 32-bit surfaces with the alpha in byte 3, others 24-bit. Samples are taken as stored: no
// gamma or colour-space chunk changes them, and 16-bit samples are scaled to 8 bits. libpng
// reports errors by a long jump; the functions that call it hold no object with a destructor.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/picture_io.h"
#include "resources/error.h"

namespace vorn {

namespace {

struct PngSource {
  const uint8_t* data;
  size_t size, pos;
  char message[200];
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "file ends early");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

void OnPngError(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->message, sizeof src->message, "%s", message ? message : "unreadable");
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// What the header says, read before any decoding buffer exists.
struct PngHeader {
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0;
  bool alpha = false;  // an alpha channel or a transparency chunk
};

png_structp CreateReader(PngSource* src) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, OnPngError, OnPngWarning);
  if (png) png_set_read_fn(png, src, ReadPngBytes);
  return png;
}

// Reads the chunks up to the first image data. Returns nullptr on success or the error text.
const char* ReadHeader(PngSource* src, PngHeader* header) {
  png_structp png = CreateReader(src);
  if (!png) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return src->message[0] ? src->message : "libpng cannot start";
  }
  // A picture beyond the surface limits is refused by the caller; libpng's own limit only
  // keeps it from allocating for a header row it would read first.
  png_set_user_limits(png, kMaxSurfaceDimension, kMaxSurfaceDimension);
  png_read_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->depth = png_get_bit_depth(png, info);
  header->colourType = png_get_color_type(png, info);
  header->alpha = (header->colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  png_destroy_read_struct(&png, &info, nullptr);
  return nullptr;
}

// Decodes into `out`, already sized width x height at 24 or 32 bits. `rows` holds one
// pointer per row. Returns nullptr on success or the error text.
const char* Decode(PngSource* src, TDIBSurface* out, png_bytep* rows) {
  png_structp png = CreateReader(src);
  if (!png) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return src->message[0] ? src->message : "libpng cannot start";
  }
  png_set_user_limits(png, kMaxSurfaceDimension, kMaxSurfaceDimension);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  const bool alpha = out->BitCount() == 32;
  // Every form becomes 8-bit blue, green, red (and alpha); nothing asks for gamma handling,
  // so the stored samples pass unchanged.
  png_set_scale_16(png);
  png_set_packing(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!alpha) png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(out->Width()) * (alpha ? 4 : 3)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "unexpected row layout";
  }
  for (int32_t y = 0; y < out->Height(); ++y) rows[y] = out->Row(y);
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return nullptr;
}

}  // namespace

void ReadPng(TDIBSurface& s, Stream& stream) {
  std::vector<uint8_t> data = ReadAllBytes(stream, "PNG");
  BinaryReader check(stream, "PNG");
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data.size() < 8 || std::memcmp(data.data(), sig, 8) != 0) check.Fail("signature", "not a PNG file");
  PngSource src{data.data(), data.size(), 0, {}};
  PngHeader header;
  if (const char* message = ReadHeader(&src, &header)) check.Fail("header", message);
  const int bits = header.alpha ? 32 : 24;
  CheckPictureSize(check, header.width, header.height, bits);
  // The filtered rows are deflated, which packs at most 1032 bytes into one, so the file size
  // bounds the rows a real picture can have; a tiny file cannot demand a huge surface.
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const int channels = header.colourType <= 6 ? std::max(kChannels[header.colourType], 1) : 1;
  const uint64_t rowBytes = 1 + (uint64_t{header.width} * static_cast<uint64_t>(header.depth * channels) + 7) / 8;
  if (rowBytes * header.height > (uint64_t{data.size()} + 1) * 1032)
    check.Fail("size", std::to_string(header.width) + " x " + std::to_string(header.height) +
                           " pixels cannot come from a file of " + std::to_string(data.size()) + " bytes");
  TDIBSurface out;
  out.SetSize(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), bits);
  std::vector<png_bytep> rows(header.height);
  src = PngSource{data.data(), data.size(), 0, {}};
  if (const char* message = Decode(&src, &out, rows.data())) check.Fail("pixels", message);
  s.FreeAlpha();
  s = std::move(out);
}

}  // namespace vorn
