// Rule pictures turned into per-pixel thresholds, and the three transitions that follow them.
#include "graphics/wipe_rule.h"

#include "graphics/wipe_pixels.h"

namespace vorn {

using namespace wipe_detail;

namespace {

// The grey a colour shows (BT.601 weights in 8.8 fixed point; a grey keeps its value).
uint8_t Luma(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint8_t>((77 * r + 151 * g + 28 * b + 128) >> 8);
}

}  // namespace

std::vector<uint8_t> GreyValues(const TDIBSurface& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  std::vector<uint8_t> out(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
  const bool indexed = picture.StorageBitCount() <= 8;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t p = picture.GetPixel(x, y);
      uint8_t r, g, b;
      if (indexed) {
        uint32_t c = picture.Palette()[p & 0xFF];  // 0x00RRGGBB
        r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c);
      } else {
        picture.SplitPixel(p, r, g, b);
      }
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = Luma(r, g, b);
    }
  return out;
}

std::vector<uint8_t> LoadRuleValues(RulePictureSource* rules, const std::string& name, int32_t width,
                                    int32_t height, bool reverse) {
  const size_t w = static_cast<size_t>(std::max(width, 0)), h = static_cast<size_t>(std::max(height, 0));
  std::vector<uint8_t> out(w * h, 255);
  if (!rules || name.empty() || out.empty()) return out;
  std::unique_ptr<TDIBSurface> picture = rules->LoadRulePicture(name);
  if (!picture || picture->IsEmpty()) return out;
  std::vector<uint8_t> grey = GreyValues(*picture);
  const size_t pw = static_cast<size_t>(picture->Width()), ph = static_cast<size_t>(picture->Height());
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = grey.data() + (y % ph) * pw;
    uint8_t* dst = out.data() + y * w;
    for (size_t x = 0; x < w; ++x) dst[x] = reverse ? static_cast<uint8_t>(255 - src[x % pw]) : src[x % pw];
  }
  return out;
}

// ---- through the mask -------------------------------------------------------------------------

void TWipeShadow::PrepareKind() {
  TWipeMask::PrepareKind();
  rule_ = LoadRuleValues(Rules(), ruleName_, W(), H(), reverse_);
}

bool TWipeShadow::BuildMask() {
  // Index t x 512 div T + 255 into the ramp 0 (..255), k - 256 (..511), 255 (above), offset by
  // the pixel's threshold r - 255: a pixel of rule value r gets clamp(q + r - 256, 0, 255).
  const int64_t q = Scale(512);
  if (!Advance(q)) return false;
  std::array<uint8_t, 256> level{};
  for (int64_t r = 0; r < 256; ++r)
    level[static_cast<size_t>(r)] = static_cast<uint8_t>(std::clamp<int64_t>(q + r - 256, 0, 255));
  const size_t w = static_cast<size_t>(W());
  if (rule_.size() < w * static_cast<size_t>(mask_.Height())) return true;
  for (int32_t y = 0; y < mask_.Height(); ++y) {
    uint8_t* row = MaskRow(y);
    const uint8_t* rule = rule_.data() + static_cast<size_t>(y) * w;
    for (size_t x = 0; x < w; ++x) row[x] = level[rule[x]];
  }
  return true;
}

// ---- through white or black -------------------------------------------------------------------

void TWipeShadowWhite::PrepareKind() { rule_ = LoadRuleValues(Rules(), ruleName_, W(), H(), reverse_); }

void TWipeShadowWhite::Render() {
  // The light ramp at level v = ramp[t x 768 div T + r] with the ramp 0 (..255), k - 256
  // (..767), 511 (above).
  const int64_t q = Scale(768);
  std::array<uint16_t, 256> level{};
  for (int64_t r = 0; r < 256; ++r)
    level[static_cast<size_t>(r)] = static_cast<uint16_t>(std::clamp<int64_t>(q + r - 256, 0, 511));
  const size_t w = static_cast<size_t>(W());
  if (rule_.size() < w * static_cast<size_t>(H())) return;
  LightRamp(target_, from_, to_, Darkens(),
            [&](int32_t x, int32_t y) { return uint32_t{level[rule_[static_cast<size_t>(y) * w + x]]}; });
}

}  // namespace vorn
