// The Gale writer: header, frames and layers in the reader's layout, each block built in
// memory (rows in the dealt order, or a tile table and the new tiles), then deflated or
// stored as it is; JPEG colour blocks through the JPEG encoder.
#include "graphics/gale_writer.h"

#include <cstring>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/zlib_codec.h"

namespace vorn {

namespace {

// The pixels of a rectangle as packed rows of (w x storage bits + 7) / 8 bytes, sub-byte
// pixels from the most significant bit.
std::vector<uint8_t> TileBytes(const TDIBSurface& s, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  const int bits = s.StorageBitCount();
  const size_t rowBytes = (static_cast<size_t>(w) * static_cast<size_t>(bits) + 7) / 8;
  std::vector<uint8_t> out(rowBytes * static_cast<size_t>(h), 0);
  for (int32_t j = 0; j < h; ++j) {
    uint8_t* row = out.data() + rowBytes * static_cast<size_t>(j);
    if (bits >= 8) {
      std::memcpy(row, s.Row(y0 + j) + static_cast<size_t>(x0) * (bits / 8), rowBytes);
      continue;
    }
    for (int32_t i = 0; i < w; ++i) {
      const int bit = i * bits;
      row[bit / 8] |= static_cast<uint8_t>(s.GetPixel(x0 + i, y0 + j) << (8 - bits - bit % 8));
    }
  }
  return out;
}

uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Where the tiles of one tile position have been seen before: by content hash, the frame
// and layer that hold them.
struct TileSeen {
  int32_t frame, layer;
};

// Writes one frame list to the stream in a single pass. It holds references to the list and the
// options, so both must outlive the writer. Its tile maps persist across frames, so that later
// layers can point back at tiles written earlier.
class GaleWriter {
 public:
  GaleWriter(const TGaleFrameList& list, Stream& out, const GaleWriteOptions& o) : list_(list), w_(out), o_(o) {}

  void Run() {
    // Every option and frame is checked before the first byte goes out, so a rejected request
    // leaves the stream untouched.
    Check();
    const int32_t v = o_.version;
    if (v > 0) {
      // The signature is "Gale" followed by the three decimal digits of the version, with no
      // terminator; for example, 105 gives "Gale105". Version 0 writes no signature at all.
      const char sig[7] = {'G', 'a', 'l', 'e', static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                           static_cast<char>('0' + v % 10)};
      w_.Bytes(sig, sizeof sig);
    }
    // Versions 0 and 100 to 102 write only the frame count and a zero byte, plus the background
    // colour for 102. Version 103 and later write the 40-byte header instead.
    if (v < 103) {
      w_.I32(list_.Count());
      w_.U8(0);
      if (v == 102) w_.I32(list_.backgroundColor);
    } else {
      WriteHeader();
    }
    for (int i = 0; i < list_.Count(); ++i) WriteFrame(i);
  }

 private:
  // Tiling needs both tile sides positive and is ignored for JPEG, whose colour blocks are whole
  // JPEG images; the header then records a 0 by 0 tile.
  bool Tiled() const { return o_.tileWidth > 0 && o_.tileHeight > 0 && o_.compression != GaleCompression::Jpeg; }

  void Check() const {
    const int32_t v = o_.version;
    // Only version 0 and versions 100 through 106 pass this check.
    if (v != 0 && (v < 100 || v > 106)) throw EVornError("Gale writer: version " + std::to_string(v) + " is not 0 or 100..106");
    if (v < 103 && o_.compression != GaleCompression::Zlib)
      throw EVornError("Gale writer: version " + std::to_string(v) + " stores zlib blocks only");
    if (v < 103 && (o_.tileWidth > 0 || o_.tileHeight > 0))
      throw EVornError("Gale writer: version " + std::to_string(v) + " cannot store tiles");
    if (v < 103 && o_.scrambled) throw EVornError("Gale writer: version " + std::to_string(v) + " cannot scramble");
    if (o_.tileWidth < 0 || o_.tileHeight < 0) throw EVornError("Gale writer: negative tile size");
    if (o_.scrambled && o_.imageKey == 0) throw EVornError(kTextGaleNeedsImageKey);
    for (int i = 0; i < list_.Count(); ++i) {
      const TGaleFrame& f = list_.Frame(i);
      if (f.picture.IsEmpty() && f.layers.empty()) throw EVornError("Gale writer: frame " + std::to_string(i) + " is empty");
      if (v < 104 && (!f.rects1.empty() || !f.rects2.empty()))
        throw EVornError("Gale writer: version " + std::to_string(v) + " cannot store rectangle lists");
      // The first layer, or the frame picture when there are no layers, sets the width, height and
      // depth that every layer of the frame must share.
      const TDIBSurface& first = f.layers.empty() ? f.picture : f.layers.front()->picture;
      if (o_.compression == GaleCompression::Jpeg && first.BitCount() <= 8)
        throw EVornError("Gale writer: JPEG blocks need 15 bits or more");
      auto checkPicture = [&](const TDIBSurface& p) {
        if (p.Width() != first.Width() || p.Height() != first.Height() || p.BitCount() != first.BitCount())
          throw EVornError("Gale writer: a layer of frame " + std::to_string(i) + " differs in size or depth");
        // Given the range check above, v below 100 here can only mean version 0.
        if (v < 100 && p.Alpha()) throw EVornError("Gale writer: version 0 cannot store alpha planes");
      };
      if (f.layers.empty()) checkPicture(f.picture);
      for (const auto& layer : f.layers) checkPicture(layer->picture);
    }
  }

  void WriteHeader() {
    // The header's int32 fields are stored least significant byte first at fixed offsets, and
    // unset bytes stay zero. The whole header is preceded by its length, 40.
    uint8_t h[40] = {};
    auto put = [&](int at, int32_t value) {
      const uint32_t u = static_cast<uint32_t>(value);
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(u >> (8 * i));
    };
    put(0, o_.version);
    // With no frames, the width, height and depth fields stay zero.
    if (list_.Count() > 0) {
      const TGaleFrame& f = list_.Frame(0);
      const TDIBSurface& p = f.layers.empty() ? f.picture : f.layers.front()->picture;
      put(4, p.Width());
      put(8, p.Height());
      put(12, p.BitCount());
    }
    put(16, list_.Count());
    h[20] = 1;
    h[21] = o_.scrambled ? 1 : 0;
    h[22] = static_cast<uint8_t>(o_.compression);
    put(24, list_.backgroundColor);
    put(28, Tiled() ? o_.tileWidth : 0);
    put(32, Tiled() ? o_.tileHeight : 0);
    h[36] = list_.firstLayerOpaque ? 1 : 0;
    // The quality is clamped into one byte; for example, 150 is stored as 100.
    h[37] = static_cast<uint8_t>(std::clamp(o_.jpegQuality, 0, 100));
    w_.I32(40);
    w_.Bytes(h, sizeof h);
  }

  void WriteFrame(int index) {
    const TGaleFrame& f = list_.Frame(index);
    const TDIBSurface& first = f.layers.empty() ? f.picture : f.layers.front()->picture;
    w_.CountedString(f.name);
    // Any negative transparent pixel is written as -1, and other values as their unsigned bits.
    w_.I32(f.transparentPixel < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(f.transparentPixel)));
    w_.I32(f.displayTime);
    w_.U8(f.flags);
    w_.I32(0);
    // A frame without layers is written as one layer made from its picture.
    w_.I32(f.layers.empty() ? 1 : f.LayerCount());
    w_.I32(first.Width());
    w_.I32(first.Height());
    w_.I32(first.BitCount());
    if (first.BitCount() <= 8)
      for (int i = 0; i < (1 << first.BitCount()); ++i) w_.U32(first.Palette()[static_cast<size_t>(i)] & 0xFFFFFF);
    if (f.layers.empty()) {
      // This is a default-built layer whose only set field is alphaInUse, taken from whether the
      // picture has an alpha plane.
      TGaleLayer whole;
      whole.alphaInUse = f.picture.Alpha() != nullptr;
      WriteLayer(index, 0, whole, f.picture);
    } else {
      for (int i = 0; i < f.LayerCount(); ++i) WriteLayer(index, i, *f.layers[static_cast<size_t>(i)], f.layers[static_cast<size_t>(i)]->picture);
    }
    if (o_.version >= 104) {
      // From version 104, two rectangle lists follow, each written as a count and then left, top,
      // right and bottom per rectangle.
      for (const std::vector<TRect>* list : {&f.rects1, &f.rects2}) {
        w_.I32(static_cast<int32_t>(list->size()));
        for (const TRect& r : *list) {
          w_.I32(r.left);
          w_.I32(r.top);
          w_.I32(r.right);
          w_.I32(r.bottom);
        }
      }
    }
  }

  void WriteLayer(int frame, int index, const TGaleLayer& layer, const TDIBSurface& picture) {
    w_.I32(0);
    w_.I32(0);
    w_.U8(layer.visible ? 1 : 0);
    w_.I32(layer.colorKey < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(layer.colorKey)));
    w_.I32(layer.opacity);
    // The alphaInUse byte exists only from version 101.
    if (o_.version >= 101) w_.U8(layer.alphaInUse ? 1 : 0);
    w_.CountedString(layer.name);
    WriteBlock(ColourBlock(frame, index, picture));
    // Version 0 has no alpha field; from 100 on, there is either an alpha block or a zero length.
    if (o_.version >= 100) {
      // Alpha planes always go through Finish, even in JPEG files, so they are deflated or stored
      // raw.
      if (picture.Alpha()) WriteBlock(Finish(Plane(frame, index, *picture.Alpha(), true)));
      else w_.I32(0);
    }
  }

  void WriteBlock(const std::vector<uint8_t>& block) {
    // The length prefix is an int32, so a larger block is refused rather than written with a wrong
    // length.
    if (block.size() > INT32_MAX) throw EVornError("Gale writer: a block exceeds 2 GiB");
    w_.I32(static_cast<int32_t>(block.size()));
    w_.Bytes(block.data(), block.size());
  }

  std::vector<uint8_t> ColourBlock(int frame, int index, const TDIBSurface& picture) {
    if (o_.compression == GaleCompression::Jpeg) {
      MemoryStream jpeg;
      // The JPEG path ignores tiling and row order; the encoder's bytes form the block as they
      // are.
      picture.SaveAsJpeg(jpeg, o_.jpegQuality);
      return jpeg.Take();
    }
    return Finish(Plane(frame, index, picture, false));
  }

  // The decoded form of a block deflated (zlib, and alpha blocks of JPEG files) or as it is.
  std::vector<uint8_t> Finish(const std::vector<uint8_t>& decoded) const {
    // Raw storage needs version 103 or later. Check already forces zlib below 103, so older
    // versions always deflate here.
    if (o_.version >= 103 && o_.compression == GaleCompression::Raw) return decoded;
    return Deflate(decoded, o_.zlibLevel);
  }

  // The decoded bytes of a colour or alpha block: rows in the order the reader deals them,
  // or the tile table and the new tiles.
  std::vector<uint8_t> Plane(int frame, int index, const TDIBSurface& s, bool alpha) {
    std::vector<uint8_t> out;
    if (!Tiled()) {
      std::vector<uint32_t> order;
      // An empty order means natural row order. Below 103, rows are still dealt through
      // UniqueDrawOrder with key 0; from 103 on, they are dealt only when scrambling.
      if (o_.version < 103) order = UniqueDrawOrder(0, s.Height());
      else if (o_.scrambled) order = UniqueDrawOrder(static_cast<uint32_t>(o_.imageKey), s.Height());
      const size_t stride = static_cast<size_t>(s.Stride());
      out.reserve(stride * static_cast<size_t>(s.Height()));
      for (int32_t k = 0; k < s.Height(); ++k) {
        // Output row k is source row order[k], copied with its full stride, padding included.
        const uint8_t* row = s.Row(order.empty() ? k : static_cast<int32_t>(order[static_cast<size_t>(k)]));
        out.insert(out.end(), row, row + stride);
      }
      return out;
    }
    // Colour and alpha tiles are tracked separately, so a colour tile is only ever matched against
    // colour tiles.
    auto& seen = alpha ? alphaSeen_ : colourSeen_;
    const int64_t tw = o_.tileWidth, th = o_.tileHeight;
    // Ceiling division: a width of 100 with 32-pixel tiles gives 4 columns, the last one 4 pixels
    // wide.
    const int64_t cols = (s.Width() + tw - 1) / tw, rows = (s.Height() + th - 1) / th;
    const int64_t count = cols * rows;
    // This limit keeps the table's count × 8 bytes within the int32 range.
    if (count > INT32_MAX / 8) throw EVornError("Gale writer: too many tiles");
    std::vector<int32_t> table(static_cast<size_t>(count) * 2);
    std::vector<uint8_t> data;
    // Earlier tiles of this picture by content hash and shape; a tile's shape is part of
    // what a copy repeats.
    std::unordered_multimap<uint64_t, int64_t> inPicture;
    std::vector<std::vector<uint8_t>> tiles(static_cast<size_t>(count));
    std::vector<int64_t> shapes(static_cast<size_t>(count));
    for (int64_t t = 0; t < count; ++t) {
      // Tiles are numbered row by row, left to right.
      const int32_t x0 = static_cast<int32_t>((t % cols) * tw), y0 = static_cast<int32_t>((t / cols) * th);
      const int32_t w = static_cast<int32_t>(std::min<int64_t>(tw, s.Width() - x0));
      const int32_t h = static_cast<int32_t>(std::min<int64_t>(th, s.Height() - y0));
      tiles[static_cast<size_t>(t)] = TileBytes(s, x0, y0, w, h);
      // The shape packs the width into the high 32 bits and the height into the low bits.
      shapes[static_cast<size_t>(t)] = (int64_t{w} << 32) | h;
      const std::vector<uint8_t>& bytes = tiles[static_cast<size_t>(t)];
      const uint64_t hash = HashBytes(bytes);
      // The rectangle identifies a tile across frames (frames may differ in size).
      const int64_t place = ((int64_t{x0} * 32769 + y0) * 32769 + w) * 32769 + h;
      // A table entry is a pair (a, b). a = -1 is a new tile whose bytes follow in the data. a >=
      // 0 names frame a, layer b, where the same rectangle was seen before. a = -2 makes b the
      // index of an earlier tile in this picture.
      int32_t a = -1, b = 0;
      if (o_.reuseTiles) {
        // The same rectangle of a layer written before (colour with colour, alpha with alpha)...
        auto [lo, hi] = seen[place].equal_range(hash);
        // Each hash hit is confirmed by depth, bounds and a full byte comparison, since hashes can
        // collide and earlier frames may be smaller.
        for (auto it = lo; it != hi && a == -1; ++it) {
          const TGaleFrame& f = list_.Frame(it->second.frame);
          const TDIBSurface& other =
              f.layers.empty() ? f.picture : f.layers[static_cast<size_t>(it->second.layer)]->picture;
          const TDIBSurface* src = alpha ? other.Alpha() : &other;
          if (src && src->BitCount() == s.BitCount() && x0 + w <= src->Width() && y0 + h <= src->Height() &&
              TileBytes(*src, x0, y0, w, h) == bytes)
            a = it->second.frame, b = it->second.layer;
        }
        // ... or an earlier tile of this picture of the same shape.
        auto [plo, phi] = inPicture.equal_range(hash);
        for (auto it = plo; it != phi && a == -1; ++it) {
          const size_t other = static_cast<size_t>(it->second);
          // Shape must match as well as bytes, because a clipped edge tile can hold the same bytes
          // as a tile of another shape.
          if (shapes[other] == shapes[static_cast<size_t>(t)] && tiles[other] == bytes)
            a = -2, b = static_cast<int32_t>(it->second);
        }
        // The tile is recorded only after the lookups, so it never matches itself; nothing is
        // recorded when reuseTiles is off.
        inPicture.emplace(hash, t);
        seen[place].emplace(hash, TileSeen{frame, index});
      }
      table[static_cast<size_t>(t) * 2] = a;
      table[static_cast<size_t>(t) * 2 + 1] = b;
      // Only new tiles add bytes, appended in natural tile order.
      if (a == -1) data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint32_t> order;
    // When scrambled, the i-th table entry written is table[order[i]], while the tile data keeps
    // its natural order.
    if (o_.scrambled) order = UniqueDrawOrder(static_cast<uint32_t>(o_.imageKey), static_cast<int32_t>(count));
    out.reserve(static_cast<size_t>(count) * 8 + data.size());
    for (int64_t i = 0; i < count; ++i) {
      const size_t at = order.empty() ? static_cast<size_t>(i) : order[static_cast<size_t>(i)];
      PutI32(out, table[at * 2]);
      PutI32(out, table[at * 2 + 1]);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }

  const TGaleFrameList& list_;
  BinaryWriter w_;
  const GaleWriteOptions& o_;
  // Per tile rectangle, the layers written so far by content hash.
  std::unordered_map<int64_t, std::unordered_multimap<uint64_t, TileSeen>> colourSeen_, alphaSeen_;
};

}  // namespace

void WriteGale(const TGaleFrameList& list, Stream& out, const GaleWriteOptions& options) {
  // The writer is a temporary, so its tile maps are dropped once the list is written.
  GaleWriter(list, out, options).Run();
}

}  // namespace vorn
