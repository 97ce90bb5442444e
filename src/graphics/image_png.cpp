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

// Where the picture goes: the caller's surface and row pointers, sized once the header is
// known, or the reason the header was refused.
struct PngTarget {
  TDIBSurface* out = nullptr;
  std::vector<png_bytep> rows;
  size_t fileSize = 0;
  const char* field = nullptr;
  std::string problem;
};

// Checks the header against the picture limit and the file's size, then sizes the surface.
// Runs inside the decoding session, so it raises nothing: a refusal is left in the target.
bool PrepareTarget(const PngHeader& h, PngTarget* t) noexcept {
  try {
    const int bits = h.alpha ? 32 : 24;
    PictureSizeProblem p = CheckPictureSizeQuietly(h.width, h.height, bits);
    if (p.field) {
      t->field = p.field, t->problem = p.what;
      return false;
    }
    // The filtered rows are deflated, which packs at most 1032 bytes into one, so the file
    // size bounds the rows a real picture can have; a tiny file cannot demand a huge surface.
    static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = h.colourType <= 6 ? std::max(kChannels[h.colourType], 1) : 1;
    const uint64_t rowBytes = 1 + (uint64_t{h.width} * static_cast<uint64_t>(h.depth * channels) + 7) / 8;
    if (rowBytes * h.height > (uint64_t{t->fileSize} + 1) * 1032) {
      t->field = "size";
      t->problem = std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels cannot come from a file of " +
                   std::to_string(t->fileSize) + " bytes";
      return false;
    }
    t->out->SetSize(static_cast<int32_t>(h.width), static_cast<int32_t>(h.height), bits);
    t->rows.resize(h.height);
    for (uint32_t y = 0; y < h.height; ++y) t->rows[y] = t->out->Row(static_cast<int32_t>(y));
    return true;
  } catch (const std::exception& e) {
    t->field = "size", t->problem = e.what();
    return false;
  }
}

// Reads the header, lets PrepareTarget size the surface, then decodes into it. Returns
// nullptr on success or the error text (the target's problem when the header was refused).
const char* Decode(PngSource* src, PngTarget* target) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, src, OnPngError, OnPngWarning);
  if (!png) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return src->message[0] ? src->message : "libpng cannot start";
  }
  png_set_read_fn(png, src, ReadPngBytes);
  // A picture beyond the surface limits is refused below; libpng's own limit only keeps it
  // from allocating for a header row it would read first.
  png_set_user_limits(png, kMaxSurfaceDimension, kMaxSurfaceDimension);
  png_read_info(png, info);
  PngHeader h;
  h.width = png_get_image_width(png, info);
  h.height = png_get_image_height(png, info);
  h.depth = png_get_bit_depth(png, info);
  h.colourType = png_get_color_type(png, info);
  h.alpha = (h.colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  if (!PrepareTarget(h, target)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return target->problem.c_str();
  }
  // Every form becomes 8-bit blue, green, red (and alpha); nothing asks for gamma handling,
  // so the stored samples pass unchanged.
  png_set_scale_16(png);
  png_set_packing(png);
  if (h.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (h.colourType == PNG_COLOR_TYPE_GRAY && h.depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (h.colourType == PNG_COLOR_TYPE_GRAY || h.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!h.alpha) png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{h.width} * (h.alpha ? 4 : 3)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "unexpected row layout";
  }
  png_read_image(png, target->rows.data());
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
  TDIBSurface out;
  PngTarget target;
  target.out = &out;
  target.fileSize = data.size();
  if (const char* message = Decode(&src, &target)) {
    check.Fail(target.field ? target.field : (target.rows.empty() ? "header" : "pixels"), message);
  }
  s.FreeAlpha();
  s = std::move(out);
}

}  // namespace vorn
