// Writing Gale files: every version the reader takes (0 and 100..106), zlib, raw or JPEG
// colour blocks, rows or tiles (a tile equal to an earlier tile of the same picture, or to
// the same tile of a layer read before it, is stored as a copy), shuffled under an image key.
#pragma once

#include <cstdint>

#include "graphics/gale.h"
#include "resources/stream.h"

namespace vorn {

struct GaleWriteOptions {
  int32_t version = 106;  // 0 (no signature) or 100..106
  GaleCompression compression = GaleCompression::Zlib;
  int32_t tileWidth = 0, tileHeight = 0;  // 0: rows
  bool scrambled = false;                 // needs an image key
  int32_t imageKey = 0;
  int jpegQuality = 90;
  int zlibLevel = 6;
  bool reuseTiles = true;
};

// Writes every frame of the list with its layers; a frame without layers is written as one
// visible, opaque layer holding its picture (and alpha plane, in use). Raises EVornError for
// what the chosen version cannot store (alpha planes before 100, rectangles before 104, raw
// or JPEG blocks, tiles or scrambling before 103), for JPEG at palette depths, for layers of
// another size or depth than their frame, and kTextGaleNeedsImageKey for scrambling
// without a key.
void WriteGale(const TGaleFrameList& list, Stream& out, const GaleWriteOptions& options = {});

}  // namespace vorn
