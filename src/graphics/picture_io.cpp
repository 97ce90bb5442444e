// Choosing a picture reader by extension or signature, and a writer by extension.
#include "graphics/picture_io.h"

#include <cstring>

#include "resources/error.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

// The name's last strlen(ext) characters are compared with SameText; the size test comes first so
// substr never starts before the name, and a name shorter than the extension gives false.
bool HasExtension(const std::string& name, const char* ext) {
  size_t n = std::strlen(ext);
  return name.size() >= n && SameText(name.substr(name.size() - n), ext);
}

}  // namespace

int64_t LoadPicture(TDIBSurface& s, Stream& stream, const std::string& name, const PictureLoadOptions& options) {
  // Extensions are tested before any signature, so a .tga, .ico or .cur name never reaches the
  // keepAlpha split below; icons always report no key colour.
  if (HasExtension(name, ".tga")) return ReadTga(s, stream);
  if (HasExtension(name, ".ico") || HasExtension(name, ".cur")) {
    ReadIcon(s, stream, options.chooseIcon);
    return -1;
  }
  // Strongest signature first: PNG's eight bytes, GIF's six, JPEG's three, the bitmap's two.
  uint8_t head[8] = {};
  int64_t start = stream.Position();
  // Up to 8 bytes are read and the position restored, so each reader starts at the picture's first
  // byte; a short stream leaves got below 8, and each test checks got before comparing.
  size_t got = stream.Read(head, sizeof head);
  stream.Seek(start);
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Only GIF sets a key; PNG, JPEG and bitmaps return -1.
  int64_t key = -1;
  if (got >= 8 && std::memcmp(head, png, 8) == 0) {
    ReadPng(s, stream);
  } else if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
    key = ReadGif(s, stream);
  } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    ReadJpeg(s, stream);
  } else if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
    ReadBmp(s, stream);
  } else {
    throw EFormatError("picture " + name + ": signature: not a known picture format");
  }
  if (options.keepAlpha && s.BitCount() == 32) SplitTopBytesToAlpha(s);
  return key;
}

void SplitTopBytesToAlpha(TDIBSurface& s) {
  // The alpha plane is filled before ConvertDepth(24), which leaves no byte 3 to read; for pixel
  // x, byte 4 * x + 3 is taken.
  s.EnsureAlpha();
  for (int32_t y = 0; y < s.Height(); ++y) {
    const uint8_t* row = s.Row(y);
    uint8_t* a = s.Alpha()->Row(y);
    for (int32_t x = 0; x < s.Width(); ++x) a[x] = row[4 * x + 3];
  }
  s.ConvertDepth(24);
}

void SavePicture(const TDIBSurface& s, Stream& stream, const std::string& name) {
  // Any other extension, .png included, writes a Windows bitmap.
  if (HasExtension(name, ".tga")) WriteTga(s, stream);
  else if (HasExtension(name, ".ico")) WriteIcon(s, stream, false);
  else if (HasExtension(name, ".cur")) WriteIcon(s, stream, true);
  else WriteBmp(s, stream);
}

}  // namespace vorn
