// A permuted congruential generator (64-bit state, 32-bit output with a random rotation):
// small, fast, and the same sequence on every platform and standard library, which the
// library's distributions do not promise.
#include "resources/system_random.h"

namespace vorn {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;
}  // namespace

void SystemRandom::Seed(uint64_t seed) {
  state_ = 0;
  Next();
  state_ += seed;
  Next();
}

uint32_t SystemRandom::Next() {
  uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
}

uint32_t SystemRandom::Below(uint32_t n) {
  if (n == 0) return 0;
  // Multiply-shift with rejection of the few low products that would favour some values.
  uint64_t m = uint64_t{Next()} * n;
  auto low = static_cast<uint32_t>(m);
  if (low < n) {
    uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = uint64_t{Next()} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

}  // namespace vorn
