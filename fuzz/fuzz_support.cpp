// Shared pieces of the fuzz targets; see fuzz_support.h.
#include "fuzz_support.h"

#include <string>

#include "resources/big_stream.h"
#include "resources/stream.h"

namespace vorn::fuzz {

void ReadEveryEntry(const TVrFileCollection& c) {
  for (int i = 0; i < c.Count(); ++i) {
    const TVrFile* e = c.Item(i);
    if (e->Name() == kArchiveSentinel) continue;
    // The whole read and the range read each get their own catch, so an engine error while
    // inflating an entry still leaves its range stream tried.
    EngineErrorsOnly([&] {
      MemoryStream whole;
      c.ReadEntryData(whole, *e);
    });
    EngineErrorsOnly([&] {
      std::unique_ptr<TRangeStream> range = c.OpenEntryRange(e->Name());
      // A null range means nothing to read.
      if (!range) return;
      char buffer[4096];
      // Drains the stream until Read returns zero or less.
      while (range->Read(buffer, sizeof buffer) > 0) {
      }
    });
  }
}

}  // namespace vorn::fuzz
