// SystemRandom: the engine's general-purpose random generator, for the shuffles and random
// picks that have no documented sequence of their own (the block and tile orders of the
// transitions, for example). The engine seeds it, so a run with the same seed repeats.
#pragma once

#include <cstdint>

namespace vorn {

class SystemRandom {
 public:
  explicit SystemRandom(uint64_t seed = 0) { Seed(seed); }

  void Seed(uint64_t seed);
  // 32 random bits.
  uint32_t Next();
  // Uniform in 0..n-1 without bias; 0 when n is 0.
  uint32_t Below(uint32_t n);

 private:
  uint64_t state_ = 0;
};

}  // namespace vorn
