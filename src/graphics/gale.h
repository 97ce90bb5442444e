// TGaleFrameList: the layered, multi-frame pictures of the system (".gal" files) and the one
// entry through which PNG and bitmap pictures load too. A frame holds its layers and the
// picture composed from the visible ones, with its name, display time, transparent colour
// and two rectangle lists. The file reader lives in gale_reader.cpp, the writer in
// gale_writer.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dib_surface.h"
#include "graphics/rect.h"
#include "resources/stream.h"

namespace vorn {

class TCustomDIBX;
class TDIBX;
class TGaleFrame;

// "識別コードを設定してください": scrambled data asked for without an image key.
extern const char kTextGaleNeedsImageKey[];
// "Error:TGaleFrameList.GetFrame": a frame index out of range.
extern const char kTextGaleGetFrame[];

// What a Gale file's header says about how its pixel blocks are stored.
enum class GaleCompression : uint8_t { Zlib = 0, Raw = 1, Jpeg = 2 };

struct GaleHeader {
  int32_t version = 0;         // of the signature; 0 without one
  int32_t formatNumber = 0;    // header field 0 (the writer puts 106)
  int32_t width = 0, height = 0, bitCount = 0;  // of the first frame
  int32_t frameCount = 0;
  bool scrambled = false;
  GaleCompression compression = GaleCompression::Zlib;
  int32_t backgroundColor = 0;  // 0x00BBGGRR
  int32_t tileWidth = 0, tileHeight = 0;
  bool firstLayerOpaque = false;  // read from version 105 on
  uint8_t jpegQuality = 0;

  bool Tiled() const { return tileWidth > 0 && tileHeight > 0; }
};

class TGaleLayer {
 public:
  TGaleFrame* owner = nullptr;
  std::string name;
  bool visible = true;
  int64_t colorKey = -1;  // a raw pixel value; -1 none
  int32_t opacity = 255;  // 0..255
  bool alphaInUse = false;
  // The frame's size and depth; an alpha plane when the layer stores one.
  TDIBSurface picture;
};

class TGaleFrame {
 public:
  int32_t displayTime = 100;
  // The transparent colour as a raw pixel value of the picture (-1 none), and the same
  // colour as 0x00BBGGRR (-1 none).
  int64_t transparentPixel = -1;
  int64_t transparentColor = -1;
  // The composed picture, with an alpha plane when a layer supplied one.
  TDIBSurface picture;
  std::string name;
  uint8_t flags = 0;
  std::vector<TRect> rects1, rects2;
  std::vector<std::unique_ptr<TGaleLayer>> layers;

  int LayerCount() const { return static_cast<int>(layers.size()); }
  TGaleLayer& AddLayer();
  int32_t Width() const { return picture.Width(); }
  int32_t Height() const { return picture.Height(); }
  int BitCount() const { return picture.BitCount(); }
  // transparentColor from transparentPixel in the picture's format (palette lookup at
  // palette depths).
  void UpdateTransparentColor();
};

class TGaleFrameList {
 public:
  // Every picture the reader holds at once (layers, alpha planes, frames) counts against
  // this many bytes; a file asking for more is refused before the allocation.
  static constexpr int64_t kDefaultMemoryLimit = int64_t{1} << 30;

  explicit TGaleFrameList(int32_t imageKey = 0) : imageKey(imageKey) {}
  TGaleFrameList(const TGaleFrameList&) = delete;
  TGaleFrameList& operator=(const TGaleFrameList&) = delete;

  int32_t version = 0;          // of the file read; 0 without the "Gale" signature
  int32_t backgroundColor = 0;  // 0x00BBGGRR
  // 0 or less: palette pictures become 24-bit on a converting load; above 0: the depth
  // every frame is converted to (frames keyed by a transparent colour excepted).
  int32_t conversionDepth = 0;
  int32_t fixedSixteen = 16;    // kept as created; nothing reads it
  int32_t imageKey = 0;
  bool firstLayerOpaque = false;
  GaleHeader header;            // as read from the last Gale file
  int64_t memoryLimit = kDefaultMemoryLimit;

  // By lower-case extension of `name`: ".gal" the Gale reader, ".png" the PNG path, ".bmp"
  // and ".dib" the bitmap path. Returns false (and loads nothing) for any other extension.
  bool LoadFromFile(Stream& stream, const std::string& name, bool firstFrameOnly = false, bool keepLayers = false,
                    bool convert = false);
  // The Gale reader. Bad data raises EFormatError naming the field; the frames read
  // completely before it stay in the list (a frame read in part is dropped).
  void LoadFromStream(Stream& stream, bool firstFrameOnly = false, bool keepLayers = false, bool convert = false);
  // One frame from a PNG file: an alpha channel becomes the alpha plane, the transparent
  // colour of a grey or RGB picture the frame's transparent colour.
  void LoadPng(Stream& stream, bool convert = false);
  // One frame from a Windows bitmap: a 32-bit picture gives its top bytes to an alpha plane
  // (unless they are all 0) and becomes 24 bits.
  void LoadBitmap(Stream& stream, bool convert = false);

  // True when the stream starts with a "Gale" signature of version 103 or later whose header
  // says the blocks are stored raw (so an archive may compress the file). The position is
  // left where it was.
  static bool IsRawGale(Stream& stream);

  int Count() const { return static_cast<int>(frames_.size()); }
  // Raises EVornError kTextGaleGetFrame for an index out of range.
  TGaleFrame& Frame(int index);
  const TGaleFrame& Frame(int index) const;
  TGaleFrame& AddFrame();
  void Clear() { frames_.clear(); }

  // Gives the frame an alpha plane from its transparent colour when it has none (255, and 0
  // where the pixel equals the colour); with withLayers every layer without one gets its own
  // from its key, or from the frame's colour when it has no key.
  void MakeAlphaFromKey(int frame, bool withLayers);
  // Sizes the surface to the frame at the surface's own depth, copies the picture and the two
  // rectangle lists.
  void CopyToSurface(int frame, TCustomDIBX& dibx) const;
  // Sizes an 8-bit surface to the frame and copies the alpha plane (nothing without one).
  void CopyAlphaToSurface(int frame, TDIBX& dibx) const;
  // Crops the frame's picture to its pixels that are not transparent (alpha above 0, else
  // different from the transparent colour); the rectangles are clipped to the kept area,
  // moved with it, and dropped when nothing is left of them.
  void TrimFrame(int frame);

  // Composes the frame's picture from its visible layers (the reader does this for every
  // frame it reads; writers of new pictures call it after changing the layers).
  void ComposeFrame(TGaleFrame& frame) const;

 private:
  friend class GaleReader;
  // Whether a visible layer is copied as it is (no key, or the first visible layer with the
  // first-layer-opaque flag, and full opacity).
  bool OpaqueCopy(const TGaleLayer& layer, bool firstVisible) const;
  // Composes the frames read (those without a picture yet). A frame whose picture is its
  // first layer as it stands takes that layer's pixels over when layers are not kept.
  void ComposeLoaded(bool keepLayers);
  // The conversions a converting load applies, then the layers freed unless kept.
  void FinishLoad(bool keepLayers, bool convert);

  std::vector<std::unique_ptr<TGaleFrame>> frames_;
};

// The order in which TTpRandom(increment), Reset to n, gives out 0..n-1 through NextUnique:
// element k is the k-th value drawn. Computed in O(n log n), so tables of millions of tiles
// cost no more than reading them.
std::vector<uint32_t> UniqueDrawOrder(uint32_t increment, int32_t n);

}  // namespace vorn
