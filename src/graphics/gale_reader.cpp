// The Gale file reader: signature and header, frames, layers, and the colour and alpha
// blocks (zlib, raw or JPEG; rows, shuffled rows or tiles copied from this picture or an
// earlier one). Every count, size and depth is checked before anything is allocated, and
// every picture held counts against the list's memory limit.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <libdeflate.h>

#include "graphics/gale.h"
#include "graphics/picture_io.h"
#include "resources/binary_reader.h"
#include "resources/error.h"
#include "resources/zlib_codec.h"

namespace vorn {

namespace {

constexpr int32_t kLastVersion = 106;
constexpr int32_t kHeaderBytes = 40;
// The smallest frame and layer records (empty names, no palette, no rectangles, empty blocks).
constexpr size_t kMinFrameBytes = 33;
constexpr size_t kMinLayerBytes = 25;
// zlib packs at most 1032 bytes into one; a block cannot decode to more than that.
constexpr int64_t kInflateRatio = 1032;

bool ValidBitCount(int32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

int32_t LoadI32(const uint8_t* p) {
  uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  return static_cast<int32_t>(v);
}

// Reads the signature and the header: a "Gale" signature with its three-digit version, or
// none (version 0, the seven bytes given back).
void ReadHeader(BinaryReader& r, GaleHeader& h) {
  h = GaleHeader{};
  Stream& s = r.stream();
  const int64_t start = s.Position();
  char sig[7] = {};
  const size_t got = s.Read(sig, sizeof sig);
  if (got < 4 || std::memcmp(sig, "Gale", 4) != 0) {
    s.Seek(start);
    h.version = 0;
  } else {
    if (got < 7) r.Fail("signature", "the file ends inside the signature");
    int32_t v = 0;
    for (int i = 4; i < 7; ++i) {
      if (sig[i] < '0' || sig[i] > '9') r.Fail("signature", "the version after \"Gale\" is not three digits");
      v = v * 10 + (sig[i] - '0');
    }
    if (v != 0 && (v < 100 || v > kLastVersion))
      r.Fail("version", std::to_string(v) + " is not supported (0 and 100.." + std::to_string(kLastVersion) + " are)");
    h.version = v;
  }
  if (h.version < 103) {
    h.frameCount = r.I32("frame count");
    r.Skip(1, "header");
    if (h.version == 102) h.backgroundColor = r.I32("background colour");
    return;
  }
  const int32_t size = r.I32("header size");
  if (size < 0) r.Fail("header size", std::to_string(size) + " is negative");
  // A larger header than this reader knows keeps its first 40 bytes; the rest is skipped.
  uint8_t b[kHeaderBytes] = {};
  const int32_t take = std::min(size, kHeaderBytes);
  r.Bytes(b, static_cast<size_t>(take), "header");
  if (size > kHeaderBytes) r.Skip(size - kHeaderBytes, "header");
  h.formatNumber = LoadI32(b);
  h.width = LoadI32(b + 4);
  h.height = LoadI32(b + 8);
  h.bitCount = LoadI32(b + 12);
  h.frameCount = LoadI32(b + 16);
  h.scrambled = b[21] != 0;
  if (b[22] > 2) r.Fail("compression", std::to_string(b[22]) + " is not one of 0 (zlib), 1 (raw), 2 (JPEG)");
  h.compression = static_cast<GaleCompression>(b[22]);
  h.backgroundColor = LoadI32(b + 24);
  h.tileWidth = LoadI32(b + 28);
  h.tileHeight = LoadI32(b + 32);
  if (h.tileWidth < 0 || h.tileHeight < 0)
    r.Fail("tile size", std::to_string(h.tileWidth) + " x " + std::to_string(h.tileHeight) + " is negative");
  h.firstLayerOpaque = h.version >= 105 && b[36] != 0;
  h.jpegQuality = b[37];
}

// The decoded bytes of one block, taken in order: inflated as needed, or straight from the
// stored bytes. Running short is an error: the block is smaller than the picture needs.
// Small pieces (tile rows) come from a buffer inflated ahead, large ones (whole rows)
// straight into their place.
class BlockBytes {
 public:
  BlockBytes(std::span<const uint8_t> block, bool zlib, const std::string& what) : raw_(block), what_(what) {
    if (zlib) z_.emplace(block, what);
  }

  void Take(uint8_t* out, size_t n) {
    if (!z_) {
      if (n > raw_.size() - pos_) Short();
      if (n > 0) std::memcpy(out, raw_.data() + pos_, n);
      pos_ += n;
      return;
    }
    // Nothing ahead yet: ahead_ may have no storage at all (memcpy wants a real pointer).
    const size_t buffered = std::min(n, ahead_.size() - pos_);
    if (buffered > 0) std::memcpy(out, ahead_.data() + pos_, buffered);
    pos_ += buffered, out += buffered, n -= buffered;
    if (n == 0) return;
    if (n >= kAhead / 4) {
      z_->Read(out, n);
      return;
    }
    ahead_.resize(kAhead);
    ahead_.resize(z_->ReadSome(ahead_.data(), kAhead));
    pos_ = 0;
    if (ahead_.size() < n) Short();
    std::memcpy(out, ahead_.data(), n);
    pos_ = n;
  }

 private:
  static constexpr size_t kAhead = 64 * 1024;
  [[noreturn]] void Short() const { throw EFormatError(what_ + ": the data ends before the picture does"); }

  std::span<const uint8_t> raw_;
  size_t pos_ = 0;  // in raw_, or in ahead_ for zlib blocks
  std::string what_;
  std::optional<ZlibReader> z_;
  std::vector<uint8_t> ahead_;
};

// Pixel copies that work at any depth: whole bytes from 8 bits up, pixel by pixel below.
void CopyPixels(TDIBSurface& dst, int32_t dx, int32_t dy, const TDIBSurface& src, int32_t sx, int32_t sy,
                int32_t w, int32_t h) {
  const int bits = dst.StorageBitCount();
  for (int32_t j = 0; j < h; ++j) {
    if (bits >= 8) {
      const int bpp = bits / 8;
      std::memmove(dst.Row(dy + j) + static_cast<size_t>(dx) * bpp, src.Row(sy + j) + static_cast<size_t>(sx) * bpp,
                   static_cast<size_t>(w) * bpp);
    } else {
      for (int32_t i = 0; i < w; ++i) dst.SetPixel(dx + i, dy + j, src.GetPixel(sx + i, sy + j));
    }
  }
}

}  // namespace

// Reads one Gale file into a frame list (a friend of TGaleFrameList).
class GaleReader {
 public:
  GaleReader(TGaleFrameList& list, Stream& stream) : list_(list), r_(stream, "Gale picture") {}

  void Run(bool firstFrameOnly) {
    ReadHeader(r_, list_.header);
    const GaleHeader& h = list_.header;
    list_.version = h.version;
    list_.backgroundColor = h.backgroundColor;
    list_.firstLayerOpaque = h.firstLayerOpaque;
    if (h.frameCount < 0) r_.Fail("frame count", std::to_string(h.frameCount) + " is negative");
    const int32_t count = firstFrameOnly ? std::min(h.frameCount, 1) : h.frameCount;
    r_.RequireFits(count, kMinFrameBytes, "frame count");
    for (int32_t i = 0; i < count; ++i) {
      list_.AddFrame();
      try {
        ReadFrame(i, *list_.frames_.back());
      } catch (...) {
        // A frame read in part is not kept.
        list_.frames_.pop_back();
        throw;
      }
    }
  }

 private:
  // Counts a picture against the memory limit before it is made.
  void Charge(int32_t width, int32_t height, int bits, const char* field) {
    const int64_t bytes = DibRowBytes(width, bits == 15 ? 16 : bits) * height;
    if (bytes < 0 || bytes > list_.memoryLimit - used_)
      r_.Fail(field, "the pictures would take more than the limit of " + std::to_string(list_.memoryLimit) + " bytes");
    used_ += bytes;
  }

  void ReadFrame(int32_t index, TGaleFrame& f) {
    const int32_t version = list_.version;
    f.name = r_.CountedString("frame name");
    f.transparentPixel = r_.I32("transparent colour");
    if (f.transparentPixel != -1) f.transparentPixel &= 0xFFFFFFFF;
    f.displayTime = r_.I32("display time");
    f.flags = r_.U8("frame flags");
    r_.Skip(4, "frame");
    const int32_t layers = r_.I32("layer count");
    width_ = r_.I32("frame width");
    height_ = r_.I32("frame height");
    bits_ = r_.I32("bit count");
    if (layers < 0) r_.Fail("layer count", std::to_string(layers) + " is negative");
    r_.RequireFits(layers, kMinLayerBytes, "layer count");
    if (!ValidBitCount(bits_)) r_.Fail("bit count", std::to_string(bits_) + " is not 1, 4, 8, 15, 16, 24 or 32");
    CheckPictureSize(r_, width_, height_, bits_);
    palette_.fill(0);
    if (bits_ <= 8) {
      const int entries = 1 << bits_;
      r_.RequireFits(entries, 4, "palette");
      for (int i = 0; i < entries; ++i) palette_[static_cast<size_t>(i)] = r_.U32("palette") & 0xFFFFFF;
    }
    for (int32_t i = 0; i < layers; ++i) ReadLayer(f, index, i);
    if (version >= 104) {
      ReadRects(f.rects1, "first rectangle list");
      ReadRects(f.rects2, "second rectangle list");
    }
    Charge(width_, height_, bits_, "frame picture");
    if (f.layers.empty()) {
      // No layer: the picture is the background alone.
      TGaleLayer& empty = f.AddLayer();
      NewPicture(empty.picture);
      empty.visible = false;
      list_.ComposeFrame(f);
      f.layers.clear();
    }
    // Frames with layers are composed when the file is read (later frames may copy tiles of
    // these layers).
  }

  void ReadRects(std::vector<TRect>& out, const char* field) {
    const int32_t n = r_.I32(field);
    if (n < 0) return;  // no list
    r_.RequireFits(n, 16, field);
    out.resize(static_cast<size_t>(n));
    for (TRect& rc : out) {
      rc.left = r_.I32(field);
      rc.top = r_.I32(field);
      rc.right = r_.I32(field);
      rc.bottom = r_.I32(field);
    }
  }

  void NewPicture(TDIBSurface& s) {
    s.SetSize(width_, height_, bits_);
    s.Palette() = palette_;
  }

  // A block's bytes: straight from memory when the file is in memory, else a copy.
  std::span<const uint8_t> ReadBlock(const char* field) {
    const int32_t size = r_.I32(field);
    if (size < 0) r_.Fail(field, "size " + std::to_string(size) + " is negative");
    if (auto* view = dynamic_cast<MemoryView*>(&r_.stream())) {
      r_.RequireFits(size, 1, field);
      std::span<const uint8_t> bytes = view->Rest().first(static_cast<size_t>(size));
      view->Seek(view->Position() + size);
      return bytes;
    }
    block_ = r_.Bytes(static_cast<size_t>(size), field);
    return block_;
  }

  void ReadLayer(TGaleFrame& f, int32_t frameIndex, int32_t layerIndex) {
    const int32_t version = list_.version;
    TGaleLayer& layer = f.AddLayer();
    r_.Skip(8, "layer");
    layer.visible = r_.U8("layer visible") != 0;
    layer.colorKey = r_.I32("layer colour key");
    if (layer.colorKey != -1) layer.colorKey &= 0xFFFFFFFF;
    layer.opacity = r_.I32("layer opacity");
    const bool inUseStored = version >= 101;
    if (inUseStored) layer.alphaInUse = r_.U8("alpha in use") != 0;
    layer.name = r_.CountedString("layer name");
    {
      std::span<const uint8_t> block = ReadBlock("colour block");
      if (!JpegColour()) CheckCapacity(block, bits_, "colour block");
      Charge(width_, height_, bits_, "layer picture");
      NewPicture(layer.picture);
      DecodeColour(block, layer.picture, frameIndex, layerIndex);
    }
    if (version >= 100) {
      std::span<const uint8_t> block = ReadBlock("alpha block");
      if (!block.empty()) {
        CheckCapacity(block, 8, "alpha block");
        Charge(width_, height_, 8, "alpha plane");
        layer.picture.EnsureAlpha();
        DecodePlane(block, *layer.picture.Alpha(), true, frameIndex, layerIndex);
        // Before the in-use flag was stored, a stored plane was always used.
        if (!inUseStored) layer.alphaInUse = true;
        if (layer.alphaInUse) layer.colorKey = -1;
      }
    }
  }

  bool JpegColour() const { return list_.version >= 103 && list_.header.compression == GaleCompression::Jpeg; }
  bool ZlibBlocks() const { return list_.version < 103 || list_.header.compression != GaleCompression::Raw; }
  bool Tiled() const {
    return list_.version >= 103 && list_.header.Tiled() && list_.header.compression != GaleCompression::Jpeg;
  }

  // Before a picture is made for a block: can the block hold what the picture needs (its
  // rows, or at least its tile table)?
  void CheckCapacity(std::span<const uint8_t> block, int bits, const char* field) {
    const int64_t capacity = ZlibBlocks() ? (static_cast<int64_t>(block.size()) + 1) * kInflateRatio
                                          : static_cast<int64_t>(block.size());
    int64_t need;
    if (Tiled()) {
      const int64_t cols = (width_ + int64_t{list_.header.tileWidth} - 1) / list_.header.tileWidth;
      const int64_t rows = (height_ + int64_t{list_.header.tileHeight} - 1) / list_.header.tileHeight;
      need = cols * rows * 8;
    } else {
      need = DibRowBytes(width_, bits == 15 ? 16 : bits) * height_;
    }
    if (need > capacity)
      r_.Fail(field, std::to_string(block.size()) + " bytes cannot hold the " + std::to_string(need) +
                         (Tiled() ? " bytes of the tile table" : " bytes of the picture"));
  }

  void DecodeColour(std::span<const uint8_t> block, TDIBSurface& target, int32_t frameIndex, int32_t layerIndex) {
    if (JpegColour()) {
      if (bits_ <= 8) r_.Fail("colour block", "JPEG data in a picture of " + std::to_string(bits_) + " bits");
      Charge(width_, height_, 24, "JPEG picture");
      MemoryView view(block);
      TDIBSurface decoded;
      ReadJpeg(decoded, view);
      if (decoded.Width() != width_ || decoded.Height() != height_)
        r_.Fail("colour block", "the JPEG picture is " + std::to_string(decoded.Width()) + " x " +
                                    std::to_string(decoded.Height()) + ", the frame " + std::to_string(width_) +
                                    " x " + std::to_string(height_));
      decoded.ConvertDepth(bits_);
      CopyPixels(target, 0, 0, decoded, 0, 0, width_, height_);
      return;
    }
    DecodePlane(block, target, false, frameIndex, layerIndex);
  }

  // A colour block (not JPEG) or an alpha block into target (the layer picture or its plane).
  void DecodePlane(std::span<const uint8_t> block, TDIBSurface& target, bool alpha, int32_t frameIndex,
                   int32_t layerIndex) {
    const GaleHeader& h = list_.header;
    const char* field = alpha ? "alpha block" : "colour block";
    // Rows are stored in the order a generator deals them: the image key's when scrambled;
    // before version 103 increment 0's, whose state stays 0 so that it deals them in order.
    std::vector<uint32_t> order;
    if (!Tiled() && list_.version >= 103 && h.scrambled)
      order = UniqueDrawOrder(static_cast<uint32_t>(list_.imageKey), target.Height());
    std::span<const uint8_t> source = block;
    bool zlib = ZlibBlocks();
    if (zlib) {
      // The whole block at once where libdeflate takes it: rows in order straight into the
      // picture, anything else into a buffer as large as the block can need.
      const size_t rows = static_cast<size_t>(target.Stride()) * static_cast<size_t>(target.Height());
      if (!Tiled() && order.empty()) {
        if (FastInflate(block, target.Bits(), rows) == static_cast<int64_t>(rows)) return;
      } else {
        size_t room = rows;
        if (Tiled()) {
          const int64_t tw = h.tileWidth, th = h.tileHeight;
          const int64_t cols = (target.Width() + tw - 1) / tw;
          const int64_t tileRows = (target.Height() + th - 1) / th;
          const int bits = target.StorageBitCount();
          const int64_t lastWidth = target.Width() - (cols - 1) * tw;
          const int64_t columnBytes = (cols - 1) * ((tw * bits + 7) / 8) + (lastWidth * bits + 7) / 8;
          room = static_cast<size_t>(cols * tileRows * 8 + columnBytes * target.Height());
        }
        inflated_.reset(new uint8_t[room]);
        const int64_t got = FastInflate(block, inflated_.get(), room);
        if (got >= 0) {
          source = std::span<const uint8_t>(inflated_.get(), static_cast<size_t>(got));
          zlib = false;
        }
      }
    }
    BlockBytes bytes(source, zlib, r_.context() + ": " + field);
    if (!Tiled()) {
      for (int32_t k = 0; k < target.Height(); ++k)
        bytes.Take(target.Row(order.empty() ? k : static_cast<int32_t>(order[static_cast<size_t>(k)])),
                   static_cast<size_t>(target.Stride()));
      return;
    }
    DecodeTiles(bytes, target, alpha, frameIndex, layerIndex, field);
  }

  void DecodeTiles(BlockBytes& bytes, TDIBSurface& target, bool alpha, int32_t frameIndex, int32_t layerIndex,
                   const char* field) {
    const GaleHeader& h = list_.header;
    const int64_t tw = h.tileWidth, th = h.tileHeight;
    const int64_t cols = (target.Width() + tw - 1) / tw, rows = (target.Height() + th - 1) / th;
    const int64_t count = cols * rows;  // CheckCapacity has bounded it by the block
    std::vector<uint8_t> table(static_cast<size_t>(count) * 8);
    bytes.Take(table.data(), table.size());
    if (h.scrambled) {
      // Entry i of the file belongs at the place the generator deals i-th.
      std::vector<uint32_t> order = UniqueDrawOrder(static_cast<uint32_t>(list_.imageKey), static_cast<int32_t>(count));
      std::vector<uint8_t> placed(table.size());
      for (size_t i = 0; i < order.size(); ++i) std::memcpy(&placed[size_t{order[i]} * 8], &table[i * 8], 8);
      table.swap(placed);
    }
    const int storageBits = target.StorageBitCount();
    std::vector<uint8_t> packed;
    for (int64_t t = 0; t < count; ++t) {
      const int32_t x0 = static_cast<int32_t>((t % cols) * tw), y0 = static_cast<int32_t>((t / cols) * th);
      const int32_t w = static_cast<int32_t>(std::min<int64_t>(tw, target.Width() - x0));
      const int32_t hgt = static_cast<int32_t>(std::min<int64_t>(th, target.Height() - y0));
      const int32_t a = LoadI32(&table[static_cast<size_t>(t) * 8]);
      const int32_t b = LoadI32(&table[static_cast<size_t>(t) * 8 + 4]);
      auto where = [t] { return "tile " + std::to_string(t); };
      if (a == -1) {
        // A new tile: its rows, each as many bytes as its own width needs.
        const size_t rowBytes = (static_cast<size_t>(w) * static_cast<size_t>(storageBits) + 7) / 8;
        for (int32_t j = 0; j < hgt; ++j) {
          if (storageBits >= 8) {
            bytes.Take(target.Row(y0 + j) + static_cast<size_t>(x0) * (storageBits / 8), rowBytes);
            continue;
          }
          packed.resize(rowBytes);
          bytes.Take(packed.data(), rowBytes);
          for (int32_t i = 0; i < w; ++i) {
            const int bit = i * storageBits;
            const uint32_t v = (packed[static_cast<size_t>(bit / 8)] >> (8 - storageBits - bit % 8)) &
                               ((1u << storageBits) - 1);
            target.SetPixel(x0 + i, y0 + j, v);
          }
        }
      } else if (a == -2) {
        // A copy of an earlier tile of this picture.
        if (b < 0 || b >= t) r_.Fail(field, where() + " copies tile " + std::to_string(b) + ", which is not decoded yet");
        const int32_t sx = static_cast<int32_t>((b % cols) * tw), sy = static_cast<int32_t>((b / cols) * th);
        if (sx + w > target.Width() || sy + hgt > target.Height())
          r_.Fail(field, where() + " copies tile " + std::to_string(b) + ", which is smaller");
        CopyPixels(target, x0, y0, target, sx, sy, w, hgt);
      } else if (a >= 0) {
        // The same rectangle of layer b of frame a, read before this one.
        const bool earlier = a < frameIndex || (a == frameIndex && b < layerIndex);
        if (!earlier || b < 0)
          r_.Fail(field, where() + " copies layer " + std::to_string(b) + " of frame " + std::to_string(a) +
                             ", which is not decoded yet");
        const TGaleFrame& from = *list_.frames_[static_cast<size_t>(a)];
        if (b >= from.LayerCount())
          r_.Fail(field, where() + " copies layer " + std::to_string(b) + " of frame " + std::to_string(a) +
                             ", which has " + std::to_string(from.LayerCount()) + " layers");
        const TDIBSurface& layerPicture = from.layers[static_cast<size_t>(b)]->picture;
        const TDIBSurface* source = alpha ? layerPicture.Alpha() : &layerPicture;
        if (!source) r_.Fail(field, where() + " copies the alpha plane of a layer that has none");
        if (source->BitCount() != target.BitCount() || x0 + w > source->Width() || y0 + hgt > source->Height())
          r_.Fail(field, where() + " copies a picture of another size or depth");
        CopyPixels(target, x0, y0, *source, x0, y0, w, hgt);
      } else {
        r_.Fail(field, where() + " has the unknown kind " + std::to_string(a));
      }
    }
  }

  // A whole zlib block inflated by libdeflate into out; the decoded size, or -1 when
  // libdeflate does not take the block (damaged data, a bad checksum, more than `room`
  // bytes): the streaming inflater then decides, which ignores what the picture does not
  // need and names what is wrong.
  int64_t FastInflate(std::span<const uint8_t> block, uint8_t* out, size_t room) {
    if (!inflater_) inflater_.reset(libdeflate_alloc_decompressor());
    if (!inflater_) return -1;
    size_t made = 0;
    if (libdeflate_zlib_decompress(inflater_.get(), block.data(), block.size(), out, room, &made) !=
        LIBDEFLATE_SUCCESS)
      return -1;
    return static_cast<int64_t>(made);
  }

  struct FreeInflater {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };

  TGaleFrameList& list_;
  BinaryReader r_;
  std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater_;
  std::unique_ptr<uint8_t[]> inflated_;  // a block inflated whole, for tiles and shuffled rows
  std::vector<uint8_t> block_;  // the last block read from a stream that is not in memory
  int64_t used_ = 0;
  int32_t width_ = 0, height_ = 0, bits_ = 0;
  std::array<uint32_t, 256> palette_{};
};

void TGaleFrameList::LoadFromStream(Stream& stream, bool firstFrameOnly, bool keepLayers, bool convert) {
  Clear();
  GaleReader reader(*this, stream);
  try {
    reader.Run(firstFrameOnly);
  } catch (...) {
    // The frames read completely are kept, in the state a successful load leaves them.
    ComposeLoaded(keepLayers);
    FinishLoad(keepLayers, convert);
    throw;
  }
  ComposeLoaded(keepLayers);
  FinishLoad(keepLayers, convert);
}

bool TGaleFrameList::IsRawGale(Stream& stream) {
  const int64_t start = stream.Position();
  bool raw = false;
  try {
    BinaryReader r(stream, "Gale picture");
    GaleHeader h;
    ReadHeader(r, h);
    raw = h.version >= 103 && h.compression == GaleCompression::Raw;
  } catch (const EVornError&) {
    raw = false;
  }
  stream.Seek(start);
  return raw;
}

}  // namespace vorn
