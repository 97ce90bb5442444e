// JPEG through libjpeg: decoded to 24-bit surfaces, encoded from a surface of any depth. libjpeg reports errors by a long jump;
// the decoding function therefore holds no object with a destructor across it.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "graphics/picture_io.h"
#include "resources/error.h"

namespace vorn {

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo) {
  JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

jpeg_error_mgr* StartErrors(JpegError* err) {
  jpeg_error_mgr* mgr = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = OnJpegError;
  err->mgr.emit_message = OnJpegMessage;
  return mgr;
}

// What the frame header says, read before any decoding buffer exists.
struct JpegHeader {
  uint32_t width = 0, height = 0;
  bool arithmetic = false;
};

// Reads the markers up to the first frame header. Returns nullptr on success or the error text.
const char* ReadHeader(const uint8_t* data, size_t size, JpegHeader* header, JpegError* err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = StartErrors(err);
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err->message;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  header->width = cinfo.image_width;
  header->height = cinfo.image_height;
  header->arithmetic = cinfo.arith_code;
  jpeg_destroy_decompress(&cinfo);
  return nullptr;
}

// Four CMYK bytes to BGR. Adobe's files store the inks inverted (255 = no ink), others as
// they are; either way each channel is (255 - ink) scaled by (255 - black).
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// Decodes into `out`, whose size the header check has allowed. `cmykRow` is a buffer of
// 4 x width bytes, used for CMYK and YCCK pictures. Returns nullptr on success or the error
// text; no object with a destructor lives in this frame across the long jump.
const char* Decode(const uint8_t* data, size_t size, TDIBSurface* out, uint8_t* cmykRow, JpegError* err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = StartErrors(err);
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err->message;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg turns YCCK into CMYK but not either into RGB: the inks are converted here.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  out->SetSize(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height), 24);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int32_t y = static_cast<int32_t>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? cmykRow : out->Row(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    if (cmyk) CmykRowToBgr(cmykRow, out->Row(y), cinfo.output_width, cinfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return nullptr;
}

// Compresses height rows of BGR bytes (rowBytes apart) into a libjpeg-owned buffer that the
// caller frees. Returns nullptr on success or the error text.
const char* Encode(const uint8_t* bgr, size_t rowBytes, int32_t width, int32_t height, int quality, JpegError* err,
                   unsigned char** mem, unsigned long* size) {
  jpeg_compress_struct cinfo;
  cinfo.err = StartErrors(err);
  if (setjmp(err->jump)) {
    jpeg_destroy_compress(&cinfo);
    return err->message;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, mem, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bgr + cinfo.next_scanline * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return nullptr;
}

}  // namespace

void TDIBSurface::SaveAsJpeg(Stream& stream, int quality) const {
  if (IsEmpty()) throw EVornError("JPEG: cannot save an empty picture");
  // The picture in 8-8-8 colour first (palette and 15/16-bit pixels widened by SplitPixel).
  size_t rowBytes = static_cast<size_t>(width_) * 3;
  std::vector<uint8_t> bgr(rowBytes * static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* out = bgr.data() + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < width_; ++x, out += 3) SplitPixel(GetPixel(x, y), out[2], out[1], out[0]);
  }
  JpegError err{};
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  const char* message = Encode(bgr.data(), rowBytes, width_, height_, std::clamp(quality, 1, 100), &err, &mem, &size);
  std::unique_ptr<unsigned char, decltype(&std::free)> owned(mem, &std::free);
  if (message) throw EVornError(std::string("JPEG: ") + message);
  stream.Write(mem, size);
}

void ReadJpeg(TDIBSurface& s, Stream& stream) {
  std::vector<uint8_t> data = ReadAllBytes(stream, "JPEG");
  BinaryReader check(stream, "JPEG");
  if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) check.Fail("signature", "not a JPEG file");
  JpegError err{};
  JpegHeader header;
  if (const char* message = ReadHeader(data.data(), data.size(), &header, &err)) check.Fail("header", message);
  CheckPictureSize(check, header.width, header.height, 24);
  // Every 8 x 8 block of a component costs at least one bit of Huffman-coded data, so the
  // file size bounds the pixels a real picture can have; a tiny file cannot demand a huge
  // surface (a truncated picture, shown in part, stays far inside this bound). Arithmetic
  // coding can go below a bit per block and is left to the picture limit alone.
  if (!header.arithmetic && uint64_t{header.width} * header.height > (uint64_t{data.size()} + 1) * 8 * 64)
    check.Fail("size", "more pixels than the file's data can hold");
  std::vector<uint8_t> cmykRow(size_t{header.width} * 4);
  TDIBSurface out;
  if (const char* message = Decode(data.data(), data.size(), &out, cmykRow.data(), &err)) check.Fail("pixels", message);
  s.FreeAlpha();
  s = std::move(out);
}

}  // namespace vorn
