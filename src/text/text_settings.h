// The settings of one text engine that layout and reveal read (fonts, colours, area, timing)
// and the few values reveal writes back (the caret). The window's font and text properties
// are these fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

// "ＭＳ ゴシック": the face used when neither a character nor the window names one.
extern const char kDefaultTextFont[];
// The wait of characters outside WAIT tags while @TextDelay has its value after a reset.
inline constexpr int32_t kResetTextDelay = 50;

struct TTextSettings {
  std::string fontName = kDefaultTextFont;
  int32_t fontSize = 12;        // pixels; stands for a character size of 0
  int32_t color = 0;            // 0x00BBGGRR
  int32_t width = 0;            // text area; 0 = as wide as the widest row
  int32_t height = 0;
  int32_t lineSpace = 0;        // extra pixels between rows
  bool paging = true;           // rows that do not fit go to a new page; off: one scrolled page
  int32_t linkColor = 0xFF0000;
  int32_t hoverColor = 0x008000;
  int32_t borderColor = 0x808080;
  int32_t shadowColor = 0;
  int32_t borderWidth = 0;
  int32_t shadowOffset = 0;
  int32_t antialias = 3;        // 0 = off
  int32_t fadeTime = 1;         // ms for a revealed glyph to reach full opacity
  int32_t waitRate = 0;         // scale of glyph waits, 256 = 100 %
  bool paused = false;          // reveal stops while set
  bool eventsEnabled = false;   // text events are collected and reported
  int32_t alpha = 255;          // overall opacity of pictures in the text
  int32_t originX = 0, originY = 0;  // the text area on the target surface
  int32_t caretX = 0, caretY = 0, caretHeight = 0;  // after the last revealed glyph
  // Called once per fired text event with its value.
  std::function<void(const std::string&)> onEvent;
};

}  // namespace vorn
