// The string functions: byte-wise ones count bytes, the J-functions count characters (a
// two-byte CP932 character is one); positions are 1-based. File-name helpers never split a
// two-byte character, whose trail byte may look like '\'.
#include <algorithm>
#include <optional>

#include "params/number_format.h"
#include "params/sysfunc_support.h"
#include "params/system_functions.h"
#include "params/text_collation.h"
#include "resources/error.h"
#include "resources/kana_width.h"
#include "resources/sjis_case.h"
#include "resources/sjis_string.h"

namespace vorn {

namespace {

using namespace sysfunc;

// Byte i (0-based) starts a character: it is not the trail byte of a two-byte character.
bool StartsCharacter(std::string_view s, size_t i) { return !IsTrailByte(s, static_cast<int>(i) + 1); }

// 0-based positions of the last '\' or ':' and of the last '.' after it; npos when absent.
void LastDelimiters(std::string_view s, size_t& folder, size_t& dot) {
  folder = std::string_view::npos;
  dot = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // A lead byte takes its trail byte with it, so a trail byte equal to '\' or '.' never counts;
    // a lead byte at the very end just ends the loop.
    if (IsLeadByte(b)) {
      ++i;
      continue;
    }
    if (b == '\\' || b == ':') {
      folder = i;
      // A later folder mark forgets the dot before it: in "a.b\c" the dot at 1 is dropped and
      // there is no extension.
      dot = std::string_view::npos;
    } else if (b == '.') {
      dot = i;
    }
  }
}

// The byte at index (1-based) is a character of its own: neither half of a two-byte one.
bool SingleByteAt(std::string_view s, int32_t index) {
  if (index < 1 || index > static_cast<int64_t>(s.size())) return false;
  // Both halves are checked: the byte may be neither the trail of the character before it nor the
  // lead of one starting there.
  return !IsTrailByte(s, index) && !IsLeadByte(static_cast<unsigned char>(s[static_cast<size_t>(index - 1)]));
}

// "%.Nd": the digits argument is spliced into a format as text, so it must be a plain
// decimal count; empty means no padding. Anything else is a malformed format.
uint64_t DigitCount(const std::string& text) {
  uint64_t n = 0;
  for (char ch : text) {
    // Each character is checked as it comes, so "05" gives 5 and "" gives 0, while a sign, space
    // or letter fails.
    if (ch < '0' || ch > '9') throw EVornError("Format '%." + text + "d' invalid or incompatible with argument");
    n = n * 10 + static_cast<uint64_t>(ch - '0');
    // Once n passes the limit CheckTextSize throws, so a long run of digits cannot overflow the
    // 64-bit count.
    if (n > kMaxTextBytes) CheckTextSize(n);
  }
  return n;
}

std::string PadDigits(std::string digits, uint64_t width) {
  // Zeros go in front only; a text already as wide or wider is returned as it is.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string IntToStrDigits(int32_t v, const std::string& digitsText) {
  const uint64_t width = DigitCount(digitsText);
  CheckTextSize(width + 1);
  const int64_t wide = v;
  // The magnitude is taken in 64 bits, so INT32_MIN, whose negation does not fit 32 bits, still
  // prints its digits; e.g. -42 with "5" gives "-00042".
  const std::string magnitude = std::to_string(wide < 0 ? -wide : wide);
  return (v < 0 ? "-" : "") + PadDigits(magnitude, width);
}

std::string IntToHexDigits(int32_t v, int32_t digits) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // A negative value prints its 32-bit two's complement, e.g. -1 gives "FFFFFFFF"; the do loop
  // makes 0 print "0".
  auto u = static_cast<uint32_t>(v);
  do {
    out.insert(out.begin(), kHex[u & 15]);
    u >>= 4;
  } while (u != 0);
  // A width of 0 or below means no padding.
  const uint64_t width = digits > 0 ? static_cast<uint64_t>(digits) : 0;
  CheckTextSize(width);
  return PadDigits(out, width);
}

std::string CopyBytes(const std::string& s, int32_t index, std::optional<int32_t> count) {
  const int64_t length = static_cast<int64_t>(s.size());
  // An index below 1 starts at the first byte without shortening the count: "abcdef" from 0 for 3
  // gives "abc".
  const int64_t from = index < 1 ? 1 : index;
  if (from > length) return {};
  int64_t n = count ? *count : length;
  if (n <= 0) return {};
  // The count is cut to the bytes left; without a count, length always reaches the end.
  n = std::min(n, length - from + 1);
  return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(n));
}

// Characters from index; an index below 1 loses the part of the range before the first
// character (counted in 64 bits, so no index overflows); without a count, to the end.
std::string CopyChars(const std::string& s, int32_t index, std::optional<int32_t> count) {
  // Without a count, INT32_MAX characters are asked for from the clamped index.
  if (!count) return JCopy(s, std::max(index, 1), INT32_MAX);
  int64_t n = *count;
  // E.g. index -2 with count 5 loses the three places -2, -1 and 0 and copies 2 characters from
  // the first; index 0 with count 1 copies nothing.
  if (index < 1) n -= 1 - int64_t{index};
  if (n <= 0) return {};
  return JCopy(s, std::max(index, 1), static_cast<int32_t>(n));
}

// Delete and JDelete: nothing for an index outside 1..length or a count <= 0; without a
// count, to the end.
std::string DeleteBytes(const std::string& s, int32_t index, std::optional<int32_t> count) {
  const int64_t length = static_cast<int64_t>(s.size());
  if (index < 1 || index > length) return s;
  int64_t n = count ? *count : length;
  if (n <= 0) return s;
  // "abcdef" from 5 for 10 removes the 2 bytes left and gives "abcd".
  n = std::min<int64_t>(n, length - index + 1);
  std::string out = s;
  out.erase(static_cast<size_t>(index - 1), static_cast<size_t>(n));
  return out;
}

std::string DeleteChars(const std::string& s, int32_t index, std::optional<int32_t> count) {
  const int32_t length = JLength(s);
  if (index < 1 || index > length) return s;
  const int32_t n = count ? *count : length;
  if (n <= 0) return s;
  return JDelete(s, index, n);
}

std::string InsertBytes(const std::string& source, const std::string& target, int32_t index) {
  CheckTextSize(uint64_t{source.size()} + target.size());
  // An index below 1 prepends and one past the end appends.
  const int64_t at = std::clamp<int64_t>(index, 1, static_cast<int64_t>(target.size()) + 1);
  std::string out = target;
  out.insert(static_cast<size_t>(at - 1), source);
  return out;
}

int32_t CompareBytes(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // The first differing bytes decide, compared as unsigned, so a byte of 0x80 or more sorts
    // after every ASCII byte.
    if (x != y) return x - y;
  }
  const int64_t d = static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size());
  // When one text is a prefix of the other, the length difference decides, clamped to 32 bits:
  // "ab" against "abc" gives -1.
  return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

int32_t PosBytes(const std::string& part, const std::string& text) {
  // An empty part gives 0 instead of the 1 that find's match at offset 0 would make.
  if (part.empty()) return 0;
  const size_t at = text.find(part);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

// Drops every byte of value 32 or below from both ends, so control characters go along with
// spaces.
std::string TrimBytes(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A text cut in the middle of a two-byte character ends in its lead byte: that byte goes.
std::string FixDanglingLead(const std::string& s) {
  if (s.empty()) return s;
  const auto last = static_cast<unsigned char>(s.back());
  // The last byte is dropped only when it begins a character; a lead-valued byte that is the trail
  // of a complete pair stays.
  if (IsLeadByte(last) && StartsCharacter(s, s.size() - 1)) return s.substr(0, s.size() - 1);
  return s;
}

std::string ExtractPath(const std::string& s) {
  size_t folder, dot;
  LastDelimiters(s, folder, dot);
  // The path keeps its final delimiter: "C:\d\f.txt" gives "C:\d\", and a text with no delimiter
  // gives "".
  return folder == std::string::npos ? std::string() : s.substr(0, folder + 1);
}

std::string ExtractName(const std::string& s) {
  size_t folder, dot;
  LastDelimiters(s, folder, dot);
  return folder == std::string::npos ? s : s.substr(folder + 1);
}

std::string ExtractExt(const std::string& s) {
  size_t folder, dot;
  LastDelimiters(s, folder, dot);
  return dot == std::string::npos ? std::string() : s.substr(dot);
}

std::string ChangeExt(const std::string& s, const std::string& ext) {
  size_t folder, dot;
  LastDelimiters(s, folder, dot);
  CheckTextSize(uint64_t{s.size()} + ext.size());
  // Without a dot, the extension is appended to the whole text.
  return (dot == std::string::npos ? s : s.substr(0, dot)) + ext;
}

bool IsPathDelimiterAt(const std::string& s, int32_t index) {
  return SingleByteAt(s, index) && s[static_cast<size_t>(index - 1)] == '\\';
}

std::string AddBackSlash(const std::string& s) {
  // The last byte is tested; an empty text gives index 0, which SingleByteAt rejects, so the
  // result is "\". A '\' that is the trail of a two-byte character does not count, so one is
  // appended.
  if (IsPathDelimiterAt(s, static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX)))) return s;
  CheckTextSize(uint64_t{s.size()} + 1);
  return s + "\\";
}

bool IsDelimiterAt(const std::string& delimiters, const std::string& text, int32_t index) {
  // Any single-byte character listed among the delimiters matches; the index is 1-based into text.
  return SingleByteAt(text, index) && delimiters.find(text[static_cast<size_t>(index - 1)]) != std::string::npos;
}

std::string RepeatText(const std::string& piece, int32_t n) {
  if (n <= 0 || piece.empty()) return {};
  // The size check comes before reserve, so an oversized repeat fails without allocating.
  CheckTextSize(uint64_t{piece.size()} * static_cast<uint64_t>(n));
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Occurrences start at character boundaries only; ignoring case folds ASCII letters, which
// keeps every byte position.
std::string ReplaceText(const std::string& text, const std::string& old, const std::string& with, bool all,
                        bool ignoreCase) {
  // An empty search text replaces nothing.
  if (old.empty()) return text;
  const std::string hay = ignoreCase ? FoldCase(text) : text;
  const std::string needle = ignoreCase ? FoldCase(old) : old;
  std::string out;
  size_t i = 0;
  bool replaced = false;
  while (i < text.size()) {
    // Once one occurrence is replaced and all is false, no further match is tried and the rest is
    // copied.
    if ((!replaced || all) && hay.compare(i, needle.size(), needle) == 0) {
      out += with;
      // Checks the output so far plus the unread remainder, the size the result reaches if nothing
      // more is replaced.
      CheckTextSize(uint64_t{out.size()} + (text.size() - i - needle.size()));
      i += needle.size();
      replaced = true;
      continue;
    }
    // A two-byte character is copied whole, so no match can start at its trail byte; a lead byte
    // at the very end is copied alone.
    const size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    out.append(text, i, step);
    i += step;
  }
  return out;
}

std::optional<int32_t> OptInt(const TFuncCall& c, size_t k) {
  // An absent argument becomes nullopt, which the Copy and Delete helpers read as running to the
  // end.
  return Has(c, k) ? std::optional<int32_t>(Int(c, k)) : std::nullopt;
}

}  // namespace

void RegisterStringFunctions(TSysFuncMan& man) {
  man.Register("IntToStr", [](TFuncCall& c) {
    const int32_t v = Int(c, 0);
    // With a second argument, that text is the digit count of a zero-padded form; without one,
    // FormatInt decides.
    c.R.SetStr(Has(c, 1) ? IntToStrDigits(v, Text(c, 1)) : FormatInt(v));
  });
  man.Register("IntToHex", [](TFuncCall& c) { c.R.SetStr(IntToHexDigits(Int(c, 0), Int(c, 1))); });
  man.Register("Length", [](TFuncCall& c) { c.R.SetInt(static_cast<int32_t>(Text(c, 0).size())); });
  man.Register("JLength", [](TFuncCall& c) { c.R.SetInt(JLength(Text(c, 0))); });
  man.Register("Copy", [](TFuncCall& c) { c.R.SetStr(CopyBytes(Text(c, 0), Int(c, 1), OptInt(c, 2))); });
  man.Register("JCopy", [](TFuncCall& c) { c.R.SetStr(CopyChars(Text(c, 0), Int(c, 1), OptInt(c, 2))); });
  // The result goes back into argument 0, and only when it names a variable.
  man.Register("Delete", [](TFuncCall& c) { WriteText(c, 0, DeleteBytes(Text(c, 0), Int(c, 1), OptInt(c, 2))); });
  man.Register("JDelete", [](TFuncCall& c) { WriteText(c, 0, DeleteChars(Text(c, 0), Int(c, 1), OptInt(c, 2))); });
  man.Register("Insert", [](TFuncCall& c) { WriteText(c, 1, InsertBytes(Text(c, 0), Text(c, 1), Int(c, 2))); });
  man.Register("JInsert", [](TFuncCall& c) {
    const std::string source = Text(c, 0), target = Text(c, 1);
    // The joined size is checked before JInsert builds anything.
    CheckTextSize(uint64_t{source.size()} + target.size());
    WriteText(c, 1, JInsert(source, target, Int(c, 2)));
  });
  man.Register("CompareStr", [](TFuncCall& c) { c.R.SetInt(CompareBytes(Text(c, 0), Text(c, 1))); });
  man.Register("CompareText", [](TFuncCall& c) { c.R.SetInt(LocaleCompare(Text(c, 0), Text(c, 1), true)); });
  man.Register("Pos", [](TFuncCall& c) { c.R.SetInt(PosBytes(Text(c, 0), Text(c, 1))); });
  man.Register("JPos", [](TFuncCall& c) { c.R.SetInt(JPos(Text(c, 0), Text(c, 1))); });
  man.Register("Trim", [](TFuncCall& c) { c.R.SetStr(TrimBytes(Text(c, 0))); });
  man.Register("JTrim", [](TFuncCall& c) { c.R.SetStr(JTrim(Text(c, 0))); });
  man.Register("FixStr", [](TFuncCall& c) { c.R.SetStr(FixDanglingLead(Text(c, 0))); });
  man.Register("LowerCase", [](TFuncCall& c) { c.R.SetStr(FoldCase(Text(c, 0))); });
  man.Register("UpperCase", [](TFuncCall& c) { c.R.SetStr(UpperCase(Text(c, 0))); });
  man.Register("ExtractFilePath", [](TFuncCall& c) { c.R.SetStr(ExtractPath(Text(c, 0))); });
  man.Register("ExtractFileName", [](TFuncCall& c) { c.R.SetStr(ExtractName(Text(c, 0))); });
  man.Register("ExtractFileExt", [](TFuncCall& c) { c.R.SetStr(ExtractExt(Text(c, 0))); });
  man.Register("IsPathDelimiter", [](TFuncCall& c) { c.R.SetBool(IsPathDelimiterAt(Text(c, 0), Int(c, 1))); });
  man.Register("AddBackSlash", [](TFuncCall& c) { c.R.SetStr(AddBackSlash(Text(c, 0))); });
  man.Register("ChangeFileExt", [](TFuncCall& c) { c.R.SetStr(ChangeExt(Text(c, 0), Text(c, 1))); });
  man.Register("IsDelimiter", [](TFuncCall& c) { c.R.SetBool(IsDelimiterAt(Text(c, 0), Text(c, 1), Int(c, 2))); });
  man.Register("StringOfChar", [](TFuncCall& c) { c.R.SetStr(RepeatText(Text(c, 0), Int(c, 1))); });
  man.Register("StringReplace", [](TFuncCall& c) {
    const bool all = Has(c, 3) && Flag(c, 3);
    const bool ignoreCase = Has(c, 4) && Flag(c, 4);
    c.R.SetStr(ReplaceText(Text(c, 0), Text(c, 1), Text(c, 2), all, ignoreCase));
  });
  man.Register("HanToZen", [](TFuncCall& c) { c.R.SetStr(HanToZen(Text(c, 0))); });
  man.Register("ZenToHan", [](TFuncCall& c) { c.R.SetStr(ZenToHan(Text(c, 0))); });
  man.Register("AddDelimiter", [](TFuncCall& c) {
    const std::string a = Text(c, 0), b = Text(c, 1);
    // With an empty second text, the result keeps the fresh temporary's initial value.
    if (b.empty()) return;
    CheckTextSize(uint64_t{a.size()} + b.size());
    c.R.SetStr(b + a);
  });
  man.Register("StrToIntDef", [](TFuncCall& c) {
    int32_t v = 0;
    c.R.SetInt(TryParseInt(Text(c, 0), v) ? v : Int(c, 1));
  });
  man.Register("StrToFloatDef", [](TFuncCall& c) {
    long double v = 0;
    c.R.SetFloat(TryParseFloat(Text(c, 0), v) ? v : Real(c, 1));
  });
  // Only the low 8 bits count: 321 gives the byte 65, "A".
  man.Register("Chr", [](TFuncCall& c) { c.R.SetStr(std::string(1, static_cast<char>(Int(c, 0) & 0xFF))); });
  man.Register("Ord", [](TFuncCall& c) {
    const std::string s = Text(c, 0);
    // An empty text gives 0; the first byte is read unsigned, so the result ranges over 0..255.
    c.R.SetInt(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
  });
}

}  // namespace vorn
