// Case folding that walks CP932 characters so trail bytes stay as they are.
#include "sjis_case.h"

namespace vorn {

namespace {
template <class F>
std::string MapSingleBytes(std::string_view s, F f) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(out[i]);
    if (IsLeadByte(b)) {
      ++i;  // skip the trail byte
      continue;
    }
    out[i] = static_cast<char>(f(b));
  }
  return out;
}
}  // namespace

std::string FoldCase(std::string_view s) {
  return MapSingleBytes(s, [](uint8_t b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; });
}

void FoldCaseInto(std::string_view s, char* out) {
  bool trail = false;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (trail) {
      trail = false;
    } else if (IsLeadByte(b)) {
      trail = true;
    } else if (b >= 'A' && b <= 'Z') {
      b = static_cast<uint8_t>(b + 32);
    }
    out[i] = static_cast<char>(b);
  }
}

std::string UpperCase(std::string_view s) {
  return MapSingleBytes(s, [](uint8_t b) { return (b >= 'a' && b <= 'z') ? b - 32 : b; });
}

// Both comparisons fold as they walk, one byte at a time, so that no folded copy is made.
// Each string folds at its own character starts, exactly as FoldCase would.
namespace {
struct FoldingCursor {
  std::string_view s;
  size_t i = 0;
  bool trail = false;  // the next byte is the trail byte of a two-byte character
  bool Done() const { return i >= s.size(); }
  uint8_t Next() {
    uint8_t b = static_cast<uint8_t>(s[i++]);
    if (trail) {
      trail = false;
      return b;
    }
    if (IsLeadByte(b)) {
      trail = true;
      return b;
    }
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 32) : b;
  }
};
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  FoldingCursor x{a}, y{b};
  while (!x.Done()) {
    if (x.Next() != y.Next()) return false;
  }
  return true;
}

int CompareText(std::string_view a, std::string_view b) {
  FoldingCursor x{a}, y{b};
  while (!x.Done() && !y.Done()) {
    uint8_t p = x.Next(), q = y.Next();
    if (p != q) return p < q ? -1 : 1;
  }
  if (x.Done() && y.Done()) return 0;
  return x.Done() ? -1 : 1;
}

}  // namespace vorn
