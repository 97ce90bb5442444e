// Painting of the player's own controls (the toolbar and the message boxes it draws itself):
// the classic grey faces with raised or sunken edges, and lines of text rendered once into
// 8-bit coverage masks. Texts are UTF-8 (the player's own texts, converted at this edge).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_source.h"
#include "platform/frame_buffer.h"

namespace vorn {

// The classic control colours (0x00RRGGBB).
constexpr uint32_t kUiFace = 0xD4D0C8;
constexpr uint32_t kUiHighlight = 0xFFFFFF;
constexpr uint32_t kUiShadow = 0x808080;
constexpr uint32_t kUiHover = 0xE4E0D8;
constexpr uint32_t kUiText = 0x000000;

// A one-pixel frame: light top and left edges and dark bottom and right ones, or the other
// way round when sunken (a button held down).
void DrawBevel(FrameBuffer& target, int x, int y, int w, int h, bool sunken);

struct TextMask {
  int width = 0;
  int height = 0;  // ascent + descent of the face
  std::vector<uint8_t> coverage;  // width * height
};

// The code points of a UTF-8 text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8Text(std::string_view utf8);
// The pen advance of a text in pixels at the face's current size.
int TextAdvance(FontFace& face, std::u32string_view text);
// Renders a text at the face's current size, the baseline at the face's ascent.
TextMask RenderTextMask(FontFace& face, std::u32string_view text);
// Blends the mask in colour (0x00RRGGBB) with its top-left corner at (x, y), clipped.
void DrawTextMask(FrameBuffer& target, const TextMask& mask, int x, int y, uint32_t colour);

}  // namespace vorn
