// TGaleFrameList outside the file reader: the entry by extension, the PNG and bitmap paths,
// frame composition, the conversions of a converting load, and the per-frame helpers
// (alpha from the key, copies into compositing surfaces, trimming).
#include "graphics/gale.h"

#include <algorithm>
#include <cstring>

#include "graphics/dibx.h"
#include "graphics/picture_io.h"
#include "resources/error.h"
#include "resources/sjis_case.h"

namespace vorn {

const char kTextGaleNeedsImageKey[] =
    "\x8e\xaf\x95\xca\x83\x52\x81\x5b\x83\x68\x82\xf0\x90\xdd\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
const char kTextGaleGetFrame[] = "Error:TGaleFrameList.GetFrame";

// The layer is heap-held through a unique_ptr, so the returned reference and the owner
// back-pointer stay valid when later AddLayer calls grow the vector.
TGaleLayer& TGaleFrame::AddLayer() {
  layers.push_back(std::make_unique<TGaleLayer>());
  layers.back()->owner = this;
  return *layers.back();
}

// transparentPixel is split into its channels through the picture's own format and repacked with
// blue in the high byte. For example, r 0x12, g 0x34 and b 0x56 give 0x563412. There is no colour
// when there is no key or no picture to interpret it.
void TGaleFrame::UpdateTransparentColor() {
  if (transparentPixel < 0 || picture.IsEmpty()) {
    transparentColor = -1;
    return;
  }
  uint8_t r, g, b;
  picture.SplitPixel(static_cast<uint32_t>(transparentPixel), r, g, b);
  transparentColor = (int64_t{b} << 16) | (int64_t{g} << 8) | r;
}

// Any negative index, or any index at or past Count(), raises EVornError with kTextGaleGetFrame
// rather than reading past the vector.
TGaleFrame& TGaleFrameList::Frame(int index) {
  if (index < 0 || index >= Count()) throw EVornError(kTextGaleGetFrame);
  return *frames_[static_cast<size_t>(index)];
}

const TGaleFrame& TGaleFrameList::Frame(int index) const {
  if (index < 0 || index >= Count()) throw EVornError(kTextGaleGetFrame);
  return *frames_[static_cast<size_t>(index)];
}

// Frames are appended at the end. Each frame is heap-held, so references returned earlier survive
// later calls.
TGaleFrame& TGaleFrameList::AddFrame() {
  frames_.push_back(std::make_unique<TGaleFrame>());
  return *frames_.back();
}

namespace {

// Returns the text from the last dot, with only ASCII A-Z lowered, so "Pic.PNG" gives ".png". The
// result is empty when there is no dot or the last dot lies in a directory part, as in "a.d/file".
std::string LowerExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// The transparent colour a PNG's tRNS chunk gives a grey or RGB picture, as 0x00RRGGBB after
// the reader's scaling to 8 bits; -1 when there is none. Walks the chunks before IDAT.
int64_t PngKeyColour(const std::vector<uint8_t>& png) {
  auto be32 = [&](size_t at) {
    return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
  };
  int depth = 0, colourType = -1;
  // Starts after the 8-byte PNG signature. Each pass needs the 8 bytes of a chunk's length and
  // type.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = be32(at);
    // A length running past the data ends the search with no key instead of reading out of bounds.
    if (length > png.size() - at - 8) return -1;
    const char* type = reinterpret_cast<const char*>(&png[at + 4]);
    const size_t data = at + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      depth = png[data + 8];
      colourType = png[data + 9];
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      // Samples are 16-bit big-endian values of the picture's depth.
      auto sample = [&](size_t i) -> int64_t {
        const uint32_t v = (uint32_t{png[data + 2 * i]} << 8) | png[data + 2 * i + 1];
        // 16-bit samples are scaled with rounding: 65535 gives 255, and 32768 gives
        // (32768*255+32767)/65535 = 128.
        if (depth == 16) return (int64_t{v} * 255 + 32767) / 65535;
        // Depths 1, 2 and 4 multiply by 255, 85 or 17, so a 4-bit sample of 3 becomes 51.
        if (depth < 8) return int64_t{v} * (255 / ((1 << depth) - 1));
        return v & 0xFF;
      };
      if (colourType == 0 && length >= 2) {
        const int64_t g = sample(0);
        // A grey key repeats its level in all three bytes.
        return (g << 16) | (g << 8) | g;
      }
      if (colourType == 2 && length >= 6) return (sample(0) << 16) | (sample(1) << 8) | sample(2);
      // A tRNS chunk of any other colour type, such as a palette picture, gives no single key.
      return -1;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // tRNS must come before IDAT, so reaching IDAT first means there is none.
      return -1;
    }
    at = data + length + 4;
  }
  return -1;
}

// Pixel (x, y) of a surface set to 0 in an alpha plane wherever it equals key.
void AlphaFromKey(TDIBSurface& picture, int64_t key) {
  // The plane is created if needed and reset before any key test, so a negative key leaves a plane
  // with no zeros.
  picture.EnsureAlpha();
  picture.ResetAlpha();
  if (key < 0) return;
  const uint32_t k = static_cast<uint32_t>(key);
  TDIBSurface& alpha = *picture.Alpha();
  for (int32_t y = 0; y < picture.Height(); ++y) {
    uint8_t* a = alpha.Row(y);
    for (int32_t x = 0; x < picture.Width(); ++x)
      if (picture.GetPixel(x, y) == k) a[x] = 0;
  }
}

// A palette index as the 24-bit pixel of its palette colour (what ConvertDepth(24) makes of it).
int64_t IndexTo24(const TDIBSurface& picture, int64_t index) {
  // Values outside 0..255, including -1 for none, come back unchanged.
  if (index < 0 || index > 255) return index;
  return picture.Palette()[static_cast<size_t>(index)] & 0xFFFFFF;
}

}  // namespace

bool TGaleFrameList::LoadFromFile(Stream& stream, const std::string& name, bool firstFrameOnly, bool keepLayers,
                                  bool convert) {
  // Matching is case-insensitive through the lowering. An unknown extension returns before
  // anything clears the list, so the frames already held stay.
  const std::string ext = LowerExtension(name);
  if (ext == ".gal") {
    LoadFromStream(stream, firstFrameOnly, keepLayers, convert);
  } else if (ext == ".png") {
    LoadPng(stream, convert);
  } else if (ext == ".bmp" || ext == ".dib") {
    LoadBitmap(stream, convert);
  } else {
    return false;
  }
  return true;
}

void TGaleFrameList::LoadPng(Stream& stream, bool convert) {
  Clear();
  // PNG and bitmap loads have no Gale signature, so version reads 0 as it does for a Gale file
  // without one.
  version = 0;
  // All bytes are kept because PngKeyColour walks the raw chunks after ReadPng has decoded them.
  std::vector<uint8_t> bytes = ReadAllBytes(stream, "PNG");
  MemoryView view(bytes);
  TGaleFrame& f = AddFrame();
  ReadPng(f.picture, view);
  // Only a 32-bit decode is reworked. A key found in the file wins, and the picture drops to 24
  // bits. Otherwise the top bytes go to an alpha plane.
  if (f.picture.BitCount() == 32) {
    const int64_t key = PngKeyColour(bytes);
    if (key >= 0) {
      // A single transparent colour: the frame is keyed by it rather than given a plane.
      f.picture.ConvertDepth(24);
      f.transparentPixel = key;
    } else {
      SplitTopBytesToAlpha(f.picture);
    }
  }
  // Pictures of other depths keep transparentPixel at -1, so transparentColor becomes -1.
  f.UpdateTransparentColor();
  // The single frame has no layers, so keeping them only avoids clearing an empty list.
  FinishLoad(true, convert);
}

void TGaleFrameList::LoadBitmap(Stream& stream, bool convert) {
  Clear();
  version = 0;
  TGaleFrame& f = AddFrame();
  ReadBmp(f.picture, stream);
  if (f.picture.BitCount() == 32) {
    // Most 32-bit bitmaps leave the top byte 0: taken as alpha they would vanish entirely.
    bool anyAlpha = false;
    // The outer condition stops the scan at the first row holding a nonzero top byte.
    for (int32_t y = 0; y < f.picture.Height() && !anyAlpha; ++y) {
      const uint8_t* row = f.picture.Row(y);
      for (int32_t x = 0; x < f.picture.Width(); ++x)
        if (row[4 * x + 3] != 0) {
          anyAlpha = true;
          break;
        }
    }
    if (anyAlpha) SplitTopBytesToAlpha(f.picture);
    else f.picture.ConvertDepth(24);
  }
  FinishLoad(true, convert);
}

void TGaleFrameList::ComposeFrame(TGaleFrame& frame) const {
  // The picture takes the first layer's size, depth and palette, so every layer is expected to
  // match it.
  if (frame.layers.empty()) return;
  const TDIBSurface& first = frame.layers.front()->picture;
  TDIBSurface& pic = frame.picture;
  const std::array<uint32_t, 256> palette = first.Palette();
  // A plane left from an earlier composition is dropped, so the frame has one only when a layer
  // supplies it.
  pic.FreeAlpha();
  pic.SetSize(first.Width(), first.Height(), first.BitCount());
  pic.Palette() = palette;
  // The background shows only where the first layer does not cover every pixel.
  const TGaleLayer& bottom = *frame.layers.front();
  if (!(bottom.visible && OpaqueCopy(bottom, true))) {
    // backgroundColor is 0x00BBGGRR: its low byte is red, so 0x00FF0000 fills with pure blue.
    const uint32_t bg = static_cast<uint32_t>(backgroundColor);
    pic.FillRect(pic.Bounds(), pic.MakePixel(static_cast<uint8_t>(bg), static_cast<uint8_t>(bg >> 8),
                                             static_cast<uint8_t>(bg >> 16)));
  }
  bool alphaTaken = false, firstVisible = true;
  for (int i = 0; i < frame.LayerCount(); ++i) {
    const TGaleLayer& layer = *frame.layers[static_cast<size_t>(i)];
    if (!layer.visible) continue;
    const bool alpha = layer.picture.Alpha() && layer.alphaInUse;
    // The first visible layer with an alpha plane in use gives the frame its plane.
    if (alpha && !alphaTaken) {
      pic.CopyAlpha(*layer.picture.Alpha());
      alphaTaken = true;
    }
    const TRect all = pic.Bounds();
    // A layer past index 0 with a plane in use is blended by that plane at full strength. Its
    // opacity and key are not applied.
    if (i > 0 && alpha) {
      pic.DrawAlpha(0, 0, all, layer.picture, 255);
    } else if (OpaqueCopy(layer, firstVisible)) {
      pic.Draw(0, 0, all, layer.picture);
    } else {
      pic.DrawTranslucent(0, 0, all, layer.picture, layer.opacity, layer.colorKey);
    }
    // firstVisible tracks the first layer actually drawn, not index 0. It is the layer that
    // firstLayerOpaque exempts from its key.
    firstVisible = false;
  }
  // Recomputed because the picture's depth and palette came from the layers.
  frame.UpdateTransparentColor();
}

bool TGaleFrameList::OpaqueCopy(const TGaleLayer& layer, bool firstVisible) const {
  // opacity > 254 means exactly 255 in the 0..255 range. A translucent first layer is never copied
  // as it is.
  return (layer.colorKey < 0 || (firstVisible && firstLayerOpaque)) && layer.opacity > 254;
}

void TGaleFrameList::ComposeLoaded(bool keepLayers) {
  for (auto& fp : frames_) {
    TGaleFrame& f = *fp;
    // Frames that already hold a picture, or that have no layers, are left as they are.
    if (!f.picture.IsEmpty() || f.layers.empty()) continue;
    bool alone = f.layers.front()->visible && OpaqueCopy(*f.layers.front(), true);
    // The first layer stands alone only if every later layer is hidden.
    for (size_t i = 1; i < f.layers.size() && alone; ++i) alone = !f.layers[i]->visible;
    if (alone && !keepLayers) {
      // The picture is the first layer's, with its plane when that is in use.
      TGaleLayer& layer = *f.layers.front();
      // The opaque first layer covers every pixel, so no background or drawing is needed. The
      // layer is left moved-from, and FinishLoad clears the layers when they are not kept.
      f.picture = std::move(layer.picture);
      // This matches ComposeFrame, which takes a plane only when its in-use flag is set.
      if (!layer.alphaInUse) f.picture.FreeAlpha();
      f.UpdateTransparentColor();
      continue;
    }
    ComposeFrame(f);
  }
}

void TGaleFrameList::FinishLoad(bool keepLayers, bool convert) {
  for (auto& fp : frames_) {
    TGaleFrame& f = *fp;
    if (convert && conversionDepth <= 0) {
      if (f.transparentPixel >= 0) {
        // Layers are keyed only when kept; otherwise FinishLoad drops them at its end.
        AlphaFromKey(f.picture, f.transparentPixel);
        if (keepLayers) {
          for (auto& layer : f.layers) {
            if (layer->picture.Alpha()) continue;
            AlphaFromKey(layer->picture, layer->colorKey >= 0 ? layer->colorKey : f.transparentPixel);
          }
        }
      }
      if (f.picture.BitCount() <= 8) {
        // The transparent index becomes the 24-bit value its pixels take.
        f.transparentPixel = IndexTo24(f.picture, f.transparentPixel);
        if (keepLayers) {
          for (auto& layer : f.layers) {
            layer->colorKey = IndexTo24(layer->picture, layer->colorKey);
            layer->picture.ConvertDepth(24);
          }
        }
        f.picture.ConvertDepth(24);
      }
    } else if (convert && conversionDepth > 0) {
      // A keyed frame without a plane keeps its depth, so its transparentPixel stays a valid raw
      // value of the picture.
      if (f.picture.Alpha() || f.transparentPixel < 0) {
        f.picture.ConvertDepth(conversionDepth);
        if (keepLayers)
          for (auto& layer : f.layers) layer->picture.ConvertDepth(conversionDepth);
      }
    }
    if (!keepLayers) f.layers.clear();
  }
}

void TGaleFrameList::MakeAlphaFromKey(int index, bool withLayers) {
  TGaleFrame& f = Frame(index);
  // An existing frame plane is left alone. A key of -1 gives a plane with no zeros.
  if (!f.picture.Alpha()) AlphaFromKey(f.picture, f.transparentPixel);
  if (!withLayers) return;
  for (auto& layer : f.layers) {
    if (layer->picture.Alpha()) continue;
    AlphaFromKey(layer->picture, layer->colorKey >= 0 ? layer->colorKey : f.transparentPixel);
  }
}

void TGaleFrameList::CopyToSurface(int index, TCustomDIBX& dibx) const {
  const TGaleFrame& f = Frame(index);
  const TDIBSurface& pic = f.picture;
  const int bits = dibx.BitCount();
  dibx.SetSize(pic.Width(), pic.Height(), bits);
  // Equal depths and 24 -> 32 copy directly; everything else goes through a converted copy.
  TDIBSurface converted;
  const TDIBSurface* src = &pic;
  // 24-bit to 32-bit is widened in the row loop instead, which avoids a whole converted copy.
  if (pic.BitCount() != bits && !(pic.BitCount() == 24 && bits == 32)) {
    converted.CopyFrom(pic);
    converted.ConvertDepth(bits);
    src = &converted;
  }
  if (bits <= 8) {
    std::array<uint32_t, 256> entries;
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t c = src->Palette()[i];
      // Bytes 0 and 2 of each entry are swapped, so 0x00112233 becomes 0x00332211.
      entries[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    dibx.SetPalette(entries);
  }
  const size_t rowBytes = static_cast<size_t>(DibRowBytes(src->Width(), src->StorageBitCount()));
  for (int32_t y = 0; y < src->Height(); ++y) {
    uint8_t* out = dibx.PixelAddress(0, y);
    const uint8_t* in = src->Row(y);
    // A row without a direct address is written pixel by pixel, and Unlock is called only for rows
    // whose address was obtained.
    if (!out) {
      for (int32_t x = 0; x < src->Width(); ++x) dibx.SetPixel(x, y, src->GetPixel(x, y));
      continue;
    }
    if (src->BitCount() == 24 && bits == 32) {
      for (int32_t x = 0; x < src->Width(); ++x, in += 3, out += 4)
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
    } else if (bits == 32) {
      for (int32_t x = 0; x < src->Width(); ++x, in += 4, out += 4)
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
    } else {
      std::memcpy(out, in, rowBytes);
    }
    dibx.Unlock();
  }
  dibx.Changed();
  dibx.rects1 = f.rects1;
  dibx.rects2 = f.rects2;
}

void TGaleFrameList::CopyAlphaToSurface(int index, TDIBX& dibx) const {
  const TGaleFrame& f = Frame(index);
  const TDIBSurface* alpha = f.picture.Alpha();
  if (!alpha) return;
  dibx.SetSize(alpha->Width(), alpha->Height(), 8);
  for (int32_t y = 0; y < alpha->Height(); ++y)
    std::memcpy(dibx.Surface().Row(y), alpha->Row(y), static_cast<size_t>(alpha->Width()));
}

void TGaleFrameList::TrimFrame(int index) {
  TGaleFrame& f = Frame(index);
  TDIBSurface& pic = f.picture;
  if (pic.IsEmpty()) return;
  TRect keep;
  // The alpha plane is preferred over the key. Without either, nothing counts as transparent and
  // nothing is cropped.
  if (pic.Alpha()) keep = pic.Alpha()->TrimBounds(0);
  else if (f.transparentPixel >= 0) keep = pic.TrimBounds(f.transparentPixel);
  else return;
  // An untrimmed picture keeps its rectangles untouched.
  if (keep == pic.Bounds()) return;
  // A fully transparent picture keeps its top-left pixel, so it never becomes empty.
  if (keep.IsEmpty()) keep = {0, 0, 1, 1};
  pic.Crop(keep);
  for (std::vector<TRect>* list : {&f.rects1, &f.rects2}) {
    std::vector<TRect> kept;
    for (const TRect& r : *list) {
      TRect c = Intersect(r, keep);
      if (c.IsEmpty()) continue;
      // Kept parts are shifted by the crop origin. With keep {10,5,50,40}, the rectangle
      // {0,0,20,20} becomes {0,0,10,15}.
      kept.push_back({c.left - keep.left, c.top - keep.top, c.right - keep.left, c.bottom - keep.top});
    }
    *list = std::move(kept);
  }
}

std::vector<uint32_t> UniqueDrawOrder(uint32_t increment, int32_t n) {
  std::vector<uint32_t> order;
  // A zero or negative n gives an empty order.
  if (n <= 0) return order;
  order.reserve(static_cast<size_t>(n));
  // A Fenwick tree over the pool: 1 where a value is still in it. The k-th value left is
  // found by descending the tree's powers of two.
  const size_t size = static_cast<size_t>(n);
  std::vector<uint32_t> tree(size + 1);
  // Each node starts at the length of the range it covers (i & -i, so 6 gives 2), which means
  // every value starts in the pool.
  for (size_t i = 1; i <= size; ++i) tree[i] = static_cast<uint32_t>(i & (~i + 1));
  size_t top = 1;
  while (top * 2 <= size) top *= 2;
  uint32_t state = 0;
  for (size_t left = size; left > 0; --left) {
    // The state wraps modulo 2^32. With increment 0 it stays 0, so k is always 0 and values come
    // out in order 0, 1, 2 and so on.
    state = state * 5u + increment;
    uint32_t k = state % static_cast<uint32_t>(left);  // pool position, from 0
    size_t pos = 0;
    for (size_t step = top; step > 0; step /= 2) {
      // The descent finds the largest pos whose prefix count is at most k. For n 4 and increment
      // 1, the states 1, 6, 31 and 156 draw 1, 0, 3 and 2.
      if (pos + step <= size && tree[pos + step] <= k) {
        pos += step;
        k -= tree[pos];
      }
    }
    // pos + 1 is the value's 1-based place; take it out of the pool.
    order.push_back(static_cast<uint32_t>(pos));
    // Every node covering the taken value loses one, so later draws skip it.
    for (size_t i = pos + 1; i <= size; i += i & (~i + 1)) --tree[i];
  }
  return order;
}

}  // namespace vorn
