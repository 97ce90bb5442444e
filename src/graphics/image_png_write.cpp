// PNG encoding through libpng: 8-bit RGB or RGBA rows, encoded into memory so that a file on
// disk only ever receives a complete picture. libpng reports errors by a long jump; the
// function that calls it holds no object with a destructor across it.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "graphics/picture_io.h"
#include "resources/error.h"

namespace vorn {

namespace {

struct PngSink {
  std::vector<uint8_t>* out;
  char message[200];
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}
void Flush(png_structp) {}
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "cannot encode");
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Returns nullptr on success or the error text.
const char* Encode(int width, int height, int channels, const PngRowSource& rows, uint8_t* row, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
  if (!png) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return sink->message[0] ? sink->message : "libpng cannot start";
  }
  png_set_write_fn(png, sink, WriteBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    rows(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, int channels, const PngRowSource& rows) {
  if (width <= 0 || height <= 0) throw EVornError("PNG: cannot encode an empty picture");
  if (channels != 3 && channels != 4) throw EVornError("PNG: 3 or 4 channels");
  std::vector<uint8_t> out;
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(channels));
  PngSink sink{&out, {}};
  if (const char* message = Encode(width, height, channels, rows, row.data(), &sink))
    throw EVornError(std::string("PNG: ") + message);
  return out;
}

}  // namespace vorn
