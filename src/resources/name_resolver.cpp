// Case-insensitive, component-by-component lookup of virtual names on a case-sensitive disk.
#include "name_resolver.h"

#include <sys/stat.h>

#include <algorithm>

#include "cp932.h"
#include "file_stream.h"
#include "sjis_case.h"

namespace vorn {

using namespace disk;

// For "a\.\b//c" the result is a, b, c; ".." stays a component for IsSafeName to refuse, and a
// lead byte that ends the name is kept as a plain byte.
std::vector<std::string> NameResolver::Components(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < name.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(name[i]);
    if (IsLeadByte(b) && i + 1 < name.size()) {
      // The trail byte may be 0x5C; it belongs to the character, never a separator.
      cur += name[i];
      cur += name[++i];
      continue;
    }
    if (b == '\\' || b == '/') {
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
      continue;
    }
    cur += name[i];
  }
  if (!cur.empty() && cur != ".") parts.push_back(cur);
  return parts;
}

// Only '/' splits, and each part is converted on its own, so a part that is not UTF-8 stays raw
// without affecting its neighbours; with no slash left, substr takes the rest.
std::string NameResolver::DiskNameToVirtual(std::string_view diskName) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t slash = diskName.find('/', start);
    const std::string_view part = diskName.substr(start, slash == std::string_view::npos ? slash : slash - start);
    out += IsValidUtf8(part) ? Utf8ToCp932(part) : std::string(part);
    if (slash == std::string_view::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

// Checking byte 1 for ':' refuses "C:x"; the NUL test runs before the split, so a NUL anywhere is
// refused.
bool NameResolver::IsSafeName(std::string_view name) {
  if (name.empty()) return true;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  for (const std::string& part : Components(name)) {
    if (part == "..") return false;
  }
  return true;
}

// SameText makes the prefixes match in any case, as in "MEM:a" or "Save:b".
bool NameResolver::IsMemoryName(std::string_view name) {
  for (std::string_view prefix : {std::string_view("mem:"), std::string_view("save:")}) {
    if (name.size() >= prefix.size() && SameText(name.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

// A path that no longer names a folder drops its cached entry. A cached listing stands while the
// folder's modification time is unchanged to the nanosecond. Names are sorted before grouping, so
// each group keeps byte order; keys are folded virtual names, matching FoldCase of a component.
const NameResolver::Listing* NameResolver::ListingOf(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    cache_.erase(folder);
    return nullptr;
  }
  auto it = cache_.find(folder);
  if (it != cache_.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    return &it->second;
  }
  Listing listing;
  listing.mtime = st.st_mtim;
  std::vector<std::string> names = ListDirectory(folder);
  std::sort(names.begin(), names.end());
  for (std::string& n : names) listing.byFold[FoldCase(DiskNameToVirtual(n))].push_back(std::move(n));
  return &(cache_[folder] = std::move(listing));
}

// When the exact spelling, converted to UTF-8, exists, it is returned without reading any listing.
// Otherwise each component picks a disk name from its folder's listing; an empty root lists "./"
// but keeps the result relative.
std::optional<std::string> NameResolver::Walk(const std::string& root, const std::vector<std::string>& parts) {
  std::string exact = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) exact += '/';
    exact += Cp932ToUtf8(parts[i]);
  }
  struct stat st;
  if (::stat(exact.c_str(), &st) == 0) return exact;

  std::string cur = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Listing* listing = ListingOf(cur.empty() ? std::string("./") : cur);
    if (!listing) return std::nullopt;
    auto hit = listing->byFold.find(FoldCase(parts[i]));
    if (hit == listing->byFold.end()) return std::nullopt;
    // The exact spelling wins: as UTF-8, or as the raw bytes a Shift-JIS name on disk has.
    std::string want = Cp932ToUtf8(parts[i]);
    const std::vector<std::string>& names = hit->second;
    auto same = std::find(names.begin(), names.end(), want);
    // Without an exact spelling either way, the group's front, the first name in byte order, is
    // taken.
    if (same == names.end()) same = std::find(names.begin(), names.end(), parts[i]);
    cur += same != names.end() ? *same : names.front();
    if (i + 1 < parts.size()) cur += '/';
  }
  if (::stat(cur.c_str(), &st) != 0) return std::nullopt;
  return cur;
}

// A name with no components left, such as "" or ".\", is refused.
std::optional<std::string> NameResolver::Resolve(const std::string& root, std::string_view name) {
  if (!IsSafeName(name) || IsMemoryName(name)) return std::nullopt;
  std::vector<std::string> parts = Components(name);
  if (parts.empty()) return std::nullopt;
  return Walk(WithTrailingSlash(root), parts);
}

// An empty folder name yields the root itself, checked as "." when the root is empty; a found
// folder is returned with a trailing '/'.
std::optional<std::string> NameResolver::ResolveFolder(const std::string& root, std::string_view folder) {
  if (!IsSafeName(folder) || IsMemoryName(folder)) return std::nullopt;
  std::vector<std::string> parts = Components(folder);
  std::string base = WithTrailingSlash(root);
  if (parts.empty()) {
    if (!IsDirectory(base.empty() ? "." : base)) return std::nullopt;
    return base;
  }
  auto path = Walk(base, parts);
  if (!path || !IsDirectory(*path)) return std::nullopt;
  return WithTrailingSlash(*path);
}

// The disk names are sorted, so the result follows the byte order of the disk names, not of their
// CP932 forms.
std::vector<std::string> NameResolver::ListPlainFiles(const std::string& diskFolder) {
  std::vector<std::string> out;
  std::vector<std::string> names = ListDirectory(diskFolder);
  std::sort(names.begin(), names.end());
  std::string base = WithTrailingSlash(diskFolder);
  for (const std::string& n : names) {
    if (IsRegularFile(base + n)) out.push_back(DiskNameToVirtual(n));
  }
  return out;
}

}  // namespace vorn
