// INI parsing and writing.
#include "shell/ini_file.h"

#include <cstdint>

#include "platform/native.h"
#include "resources/error.h"
#include "resources/sjis_case.h"

namespace vorn {

namespace {

// Spaces and tabs are stripped from both ends, but '\r' only from the end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Section names, keys and the boolean words are all compared through this function.
bool SameName(std::string_view a, std::string_view b) { return SameText(a, b); }

}  // namespace

// Examples: "-$10" gives -16; "$FFFFFFFF" gives -1; "-$FFFFFFFF" works out to -4294967295 and is
// rejected; "-2147483648" gives INT32_MIN.
std::optional<int> ParseIniInteger(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + digit;
    // Stopping once the value passes 2^32 keeps int64 from overflowing on long digit strings; 2^32
    // itself gets past this check and is rejected below.
    if (value > (int64_t{1} << 32)) return std::nullopt;
  }
  if (negative) value = -value;
  // Hexadecimal may spell a negative number through its 32-bit pattern ($FFFFFFFF = -1).
  if (base == 16 && !negative && value > INT32_MAX && value <= UINT32_MAX)
    value = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

IniFile IniFile::Parse(std::string_view text, const std::string& name) {
  IniFile ini;
  // A UTF-8 byte-order mark (an editor's) is skipped, and written back by Serialize.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    ini.byteOrderMark_ = true;
  }
  // CRLF is used when any CRLF appears or when there is no LF at all (empty or single-line text);
  // LF is used only when LFs appear without any CRLF.
  ini.newline_ = (text.find("\r\n") != std::string_view::npos || text.find('\n') == std::string_view::npos)
                     ? "\r\n" : "\n";
  // A headerless section takes in the lines before the first header; it is serialized without a
  // header line, and Find never searches it.
  ini.sections_.push_back(Section{"", false, {}, {}});
  // Split into lines; a final line end does not start another line.
  std::vector<std::string_view> lines;
  // For "a\n\nb\n" this yields "a", "" and "b"; the final LF does not add a fourth line.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view raw = lines[i];
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = Trim(raw);
    auto fail = [&](const std::string& problem) {
      throw EVornError(name + " line " + std::to_string(i + 1) + ": " + problem);
    };
    if (line.empty() || line.front() == ';' || line.front() == '#') {
      // Blank and comment lines keep their raw text inside the current section, so Serialize puts
      // them back where they were.
      ini.sections_.back().lines.push_back(Line{std::string(raw), "", ""});
    } else if (line.front() == '[') {
      // "[Sound]", possibly followed by a comment: "[Sound] ; sound settings".
      const size_t close = line.find(']');
      // Parsing stops at the first bad line; the line numbers in the message count from 1.
      if (close == std::string_view::npos) fail("section header without a closing ']'");
      const std::string_view rest = Trim(line.substr(close + 1));
      if (!rest.empty() && rest.front() != ';' && rest.front() != '#')
        fail("unexpected text after the section header: \"" + std::string(rest) + "\"");
      // "[ Sound ]" names the section "Sound"; a repeated header becomes another Section with the
      // same name.
      const std::string_view section = Trim(line.substr(1, close - 1));
      if (section.empty()) fail("empty section name");
      ini.sections_.push_back(Section{std::string(section), true, {}, std::string(raw)});
    } else {
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos)
        fail("expected [Section] or Key=Value, found \"" + std::string(line) + "\"");
      // Only the first '=' splits, so "A = b=c" gives key "A" and value "b=c".
      const std::string_view key = Trim(line.substr(0, eq));
      if (key.empty()) fail("an entry without a key name");
      ini.sections_.back().lines.push_back(
          Line{std::string(raw), std::string(key), std::string(Trim(line.substr(eq + 1)))});
    }
  }
  return ini;
}

IniFile IniFile::Load(const std::string& path) {
  const std::optional<std::vector<uint8_t>> data = ReadWholeFile(path);
  // A missing file parses as empty text, which yields only the headerless section and CRLF line
  // ends.
  if (!data) return Parse("", path);
  return Parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), path);
}

// Every section with a matching name is searched in order, so a key that appears only in a
// repeated section is still found.
const IniFile::Line* IniFile::Find(std::string_view section, std::string_view key) const {
  // Like the Windows profile functions, the first matching section and key win.
  for (const Section& s : sections_) {
    if (!s.hasHeader || !SameName(s.name, section)) continue;
    for (const Line& line : s.lines)
      if (!line.key.empty() && SameName(line.key, key)) return &line;
  }
  return nullptr;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const Line* line = Find(section, key);
  if (!line) return std::nullopt;
  return line->value;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = Read(section, key);
  if (!value) return fallback;
  return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  const std::optional<std::string> value = Read(section, key);
  if (!value) return fallback;
  // A number is tried first, so "0" is false and "2" is true; text that is neither a number nor
  // one of the four words gives the fallback.
  if (const std::optional<int> number = ParseIniInteger(*value)) return *number != 0;
  if (SameName(*value, "true") || SameName(*value, "yes")) return true;
  if (SameName(*value, "false") || SameName(*value, "no")) return false;
  return fallback;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string raw = std::string(key) + "=" + std::string(value);
  for (Section& s : sections_) {
    if (!s.hasHeader || !SameName(s.name, section)) continue;
    for (Line& line : s.lines) {
      if (!line.key.empty() && SameName(line.key, key)) {
        // The key keeps its stored spelling, but the raw line is rebuilt as key=value, which drops
        // the original spacing and any trailing comment.
        line.value = value;
        line.raw = std::string(line.key) + "=" + std::string(value);
        return;
      }
    }
  }
  // A new key goes into the first section with the matching name.
  for (Section& s : sections_) {
    if (!s.hasHeader || !SameName(s.name, section)) continue;
    // After the section's last entry, so trailing blank lines stay between sections.
    size_t at = s.lines.size();
    while (at > 0 && s.lines[at - 1].key.empty() && Trim(s.lines[at - 1].raw).empty()) --at;
    s.lines.insert(s.lines.begin() + static_cast<ptrdiff_t>(at), Line{raw, std::string(key), std::string(value)});
    return;
  }
  // A new section has no headerRaw, so Serialize writes it as "[name]".
  sections_.push_back(Section{std::string(section), true, {Line{raw, std::string(key), std::string(value)}}, {}});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  Write(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  Write(section, key, value ? "1" : "0");
}

std::string IniFile::Serialize() const {
  // The byte-order mark is written back only when Parse found one.
  std::string out = byteOrderMark_ ? "\xEF\xBB\xBF" : "";
  for (const Section& s : sections_) {
    if (s.hasHeader) out += (s.headerRaw.empty() ? "[" + s.name + "]" : s.headerRaw) + newline_;
    for (const Line& line : s.lines) out += line.raw + newline_;
  }
  return out;
}

void IniFile::Save(const std::string& path) const {
  const std::string text = Serialize();
  WriteFileAtomic(path, text.data(), text.size());
}

}  // namespace vorn
