// Gale pictures for tests, tools' tests, fuzz seeds and benchmarks: test pictures at every
// depth (with tiles that repeat, so copies occur), layered animations, and the bytes the
// writer makes of them.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/gale.h"
#include "graphics/gale_writer.h"
#include "resources/binary_reader.h"

namespace vorn::testing {

// A picture of w x h at `bits` whose pixels depend on (x, y) and seed. With a repeat period
// above 0 the pattern repeats every `period` pixels in both directions (tiles of that size
// then equal each other). Palette depths get a palette of distinct colours.
TDIBSurface GalePicture(int32_t w, int32_t h, int bits, uint32_t seed, int32_t period = 0);
// An alpha plane pattern for a picture (some 0, some 255, values between).
void AddGaleAlpha(TDIBSurface& picture, uint32_t seed);

struct GaleAnimation {
  int frames = 2;
  int32_t width = 20, height = 13;
  int bits = 24;
  int layers = 2;         // layer 0 opaque; layer 1 translucent at 128 with a key
  bool alpha = false;     // the last layer gets an alpha plane in use
  bool rects = false;     // every frame gets two rectangle lists
  int32_t period = 8;     // repetition of the test pattern
  // Frame k's layer 0 equals frame 0's layer 0 (so later frames copy tiles of earlier ones).
  bool still = true;
};
// Frames named "frame<k>" with display time 100 + k, flags k, layers named "layer<i>"; the
// frames are composed (ComposeFrame) and their layers kept.
void BuildGaleAnimation(TGaleFrameList& list, const GaleAnimation& a);

std::vector<uint8_t> GaleBytes(const TGaleFrameList& list, const GaleWriteOptions& options = {});
// A small animation written with the given options.
std::vector<uint8_t> MakeGale(const GaleAnimation& a, const GaleWriteOptions& options = {});
// Small layered animations for mutation: every version, rows and tiles, raw, zlib and JPEG
// blocks, a scrambled one (image key 5), alpha planes, rectangle lists, an 8-bit one.
std::vector<std::vector<uint8_t>> GaleMutationSeeds();

// Hand-built files, field by field, for tests of the layout and of damage.
struct GaleHand {
  int version = 106;
  int32_t headerSize = 40;
  int32_t frames = 1;
  uint8_t compression = 1;  // raw
  bool scrambled = false;
  int32_t tileWidth = 0, tileHeight = 0;
};
// The signature and header (version 103 and later).
void PutGaleHeader(BinaryWriter& w, const GaleHand& h);
// A frame's fields up to its layers: empty name, no transparent colour, display time 100.
void PutGaleFrameStart(BinaryWriter& w, int32_t layers, int32_t width, int32_t height, int32_t bits);
// A visible, opaque layer without key; the alpha block only from version 100 on.
void PutGaleLayer(BinaryWriter& w, int version, const std::vector<uint8_t>& colour,
                  const std::vector<uint8_t>& alpha = {});
// Both rectangle lists absent (version 104 and later).
void PutGaleNoRects(BinaryWriter& w);

}  // namespace vorn::testing
