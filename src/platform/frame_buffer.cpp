// Frame buffer storage, frame conversion and the screenshot writer.
#include "platform/frame_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics/picture_io.h"
#include "platform/display.h"
#include "platform/native.h"
#include "resources/error.h"

namespace vorn {

void FrameBuffer::Resize(int width, int height, uint32_t colour) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // assign replaces every pixel, so a resize to the same size still refills with colour.
  pixels_.assign(static_cast<size_t>(width_) * height_, colour);
}

void FrameBuffer::Fill(uint32_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void FrameBuffer::FillRect(int x, int y, int w, int h, uint32_t colour) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  // Clipping can leave x1 below x0: x = 10, w = 3 on a width of 8 gives x0 = 10 and x1 = 8, and
  // taking the larger keeps the fill range empty.
  for (int row = y0; row < y1; ++row) std::fill(Row(row) + x0, Row(row) + std::max(x0, x1), colour);
}

void FrameBuffer::CopyFrom(const FrameView& frame, int x, int y, int w, int h) {
  const int x0 = std::max({x, 0}), y0 = std::max({y, 0});
  // The rectangle is clipped to both this buffer and the frame, so a smaller frame is never read
  // past its own width or height.
  const int x1 = std::min({x + w, width_, frame.width}), y1 = std::min({y + h, height_, frame.height});
  if (x0 >= x1 || y0 >= y1 || !frame.pixels) return;
  const size_t n = static_cast<size_t>(x1 - x0);
  for (int row = y0; row < y1; ++row) {
    const uint8_t* src = frame.pixels + static_cast<ptrdiff_t>(row) * frame.pitch;
    uint32_t* dst = Row(row) + x0;
    if (frame.bitCount == 32) {
      // 32-bit frames already hold 0x00RRGGBB, so rows are copied byte for byte.
      std::memcpy(dst, src + static_cast<size_t>(x0) * 4, n * 4);
      continue;
    }
    const uint8_t* p = src + static_cast<size_t>(x0) * 2;
    // Pixels are little-endian 16-bit words; any depth other than 32 and 15 is read as 5-6-5.
    if (frame.bitCount == 15) {
      for (size_t i = 0; i < n; ++i, p += 2) {
        const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
        // Each 5-bit channel is shifted to the top of its byte: 0x7FFF gives 0xF8F8F8.
        dst[i] = ((v & 0x7C00) << 9) | ((v & 0x03E0) << 6) | ((v & 0x001F) << 3);
      }
    } else {
      for (size_t i = 0; i < n; ++i, p += 2) {
        const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
        // Green has 6 bits here, so 0xFFFF gives 0xF8FCF8.
        dst[i] = ((v & 0xF800) << 8) | ((v & 0x07E0) << 5) | ((v & 0x001F) << 3);
      }
    }
  }
}

void FrameBuffer::WritePng(const std::string& path) const {
  if (width_ <= 0 || height_ <= 0) throw EVornError("screenshot " + path + ": the screen is empty");
  std::vector<uint8_t> encoded;
  try {
    encoded = EncodePng(width_, height_, 3, [this](int y, uint8_t* row) {
      const uint32_t* src = Row(y);
      for (int x = 0; x < width_; ++x) {
        row[x * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
      }
    });
  } catch (const EVornError& e) {
    // The encoder's message is kept and prefixed with the path, like the empty-screen error above.
    throw EVornError("screenshot " + path + ": " + e.what());
  }
  WriteFileAtomic(path, encoded.data(), encoded.size());
}

}  // namespace vorn
