// Transition scenes: patterned pictures, mirrors, comparisons and test rule pictures.
#include "support/wipe_scene.h"

namespace vorn::testing {

namespace {

// Keeps raw values inside the format: 32-bit keeps the low 24 bits, 16-bit the low 16, and any
// other depth the low 15, so 0x12345678 at 16 bits becomes 0x5678.
uint32_t FormatMask(int bits) { return bits == 32 ? 0xFFFFFFu : bits == 16 ? 0xFFFFu : 0x7FFFu; }

}  // namespace

// The surface is sized first; each raw value is masked by depth, so callers may return any 32-bit
// number.
TDIBX PatternSurface(int w, int h, int bits, const std::function<uint32_t(int, int)>& raw) {
  TDIBX s;
  s.SetSize(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, raw(x, y) & FormatMask(bits));
  return s;
}

// Bits 0 of every channel field differ between the two patterns at every depth (the low bit
// of each 5- or 6-bit field too), so no pixel of `from` equals the `to` pixel beside it.
uint32_t FromPattern(int x, int y) {
  uint32_t v = static_cast<uint32_t>(x * 7 + y * 13) * 2654435761u;
  return (v ^ (v >> 15)) & ~0x010821u & ~0x000401u & ~0x010101u;
}
// Reads FromPattern three columns right and five rows down, then sets exactly the bits FromPattern
// clears.
uint32_t ToPattern(int x, int y) { return FromPattern(x + 3, y + 5) | 0x010821u | 0x000401u | 0x010101u; }

WipeScene::WipeScene(int w, int h, int bits)
    : target(PatternSurface(w, h, bits, [](int x, int y) { return static_cast<uint32_t>(x * 31 + y * 17); })),
      from(PatternSurface(w, h, bits, FromPattern)),
      to(PatternSurface(w, h, bits, ToPattern)) {}

TDIBX CopyOf(const TDIBX& s) {
  // Rebuilt through PatternSurface, so the copy keeps the source's size and depth.
  return PatternSurface(s.Width(), s.Height(), s.BitCount(), [&](int x, int y) { return s.GetPixel(x, y); });
}

TDIBX Mirrored(const TDIBX& s, Mirror how) {
  TDIBX out;
  out.SetSize(s.Width(), s.Height(), s.BitCount());
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      // kVertical keeps x and kHorizontal keeps y; kBoth flips both. Width 4 with kHorizontal: x 0
      // reads sx 3.
      int sx = how == Mirror::kVertical ? x : s.Width() - 1 - x;
      int sy = how == Mirror::kHorizontal ? y : s.Height() - 1 - y;
      out.SetPixel(x, y, s.GetPixel(sx, sy));
    }
  return out;
}

std::string FirstDifference(const TCustomDIBX& a, const TCustomDIBX& b) {
  // Sizes are checked before the pixel loop so it never reads outside b; depth is not compared.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return "(" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(a.GetPixel(x, y)) +
               " vs " + std::to_string(b.GetPixel(x, y));
  return "";
}

void TestRulePictures::Add(const std::string& name, const TDIBSurface& picture) {
  auto copy = std::make_unique<TDIBSurface>();
  copy->CopyFrom(picture);
  // Stores an owned copy; adding a name again replaces the earlier picture.
  pictures_[name] = std::move(copy);
}

std::unique_ptr<TDIBSurface> TestRulePictures::LoadRulePicture(const std::string& name) {
  // Counted before the lookup, so a miss that returns null counts as a load too.
  ++loads;
  auto it = pictures_.find(name);
  if (it == pictures_.end()) return nullptr;
  auto copy = std::make_unique<TDIBSurface>();
  copy->CopyFrom(*it->second);
  return copy;
}

TDIBSurface GreyPicture(int w, int h, const std::function<uint8_t(int, int)>& value) {
  TDIBSurface s;
  s.SetSize(w, h, 8);
  // Entry i holds i in each of its three low bytes, e.g. 128 gives 0x808080.
  for (uint32_t i = 0; i < 256; ++i) s.Palette()[i] = i * 0x010101u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, value(x, y));
  return s;
}

}  // namespace vorn::testing
