// What the fuzz targets share: the rule that a reader may answer hostile input only with the
// engine's own error, and reading every entry of an archive collection the ways the engine
// does (whole, and through the range stream decoders get).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/archive.h"
#include "resources/error.h"

namespace vorn::fuzz {

// Runs f; the engine's errors (EVornError, EFormatError) are a correct answer to bad input.
// Anything else (another exception, a crash, a sanitizer report, a hang) reaches libFuzzer.
template <class F>
void EngineErrorsOnly(F&& f) {
  try {
    f();
  } catch (const EVornError&) {
  }
}

inline std::vector<uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, data + size}; }

// Reads every entry but the sentinel, each on its own (one bad entry does not hide the rest).
void ReadEveryEntry(const TVrFileCollection& c);

}  // namespace vorn::fuzz
