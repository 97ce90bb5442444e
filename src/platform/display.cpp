// The display's convenience entry: a whole 32-bit frame.
#include "platform/display.h"

namespace vorn {

void Display::Present(const FrameBuffer& screen) {
  FrameView view;
  view.pixels = reinterpret_cast<const uint8_t*>(screen.Pixels().data());
  view.pitch = screen.Width() * 4;
  view.width = screen.Width();
  view.height = screen.Height();
  view.bitCount = 32;
  const TRect whole{0, 0, screen.Width(), screen.Height()};
  PresentFrame(view, std::span<const TRect>(&whole, 1));
}

}  // namespace vorn
