// Game source discovery and the single-instance key.
#include "shell/game_sources.h"

#include <cstdint>
#include <cstdio>

#include "platform/native.h"
#include "resources/error.h"

namespace vorn {

namespace {

bool EndsWithArchiveMark(const std::string& path) {
  const std::optional<std::string> tail = ReadFileTail(path, 2);
  return tail && *tail == "vz";
}

bool StartsWithArchiveMagic(const std::string& path) {
  const std::optional<std::string> head = ReadFileHead(path, 2);
  return head && *head == "vf";
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The folder part of a file path, with its '/' ("./" for a bare name).
std::string FolderOfFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

bool LooksLikeGameArchive(const std::string& path) {
  return EndsWithArchiveMark(path) || StartsWithArchiveMagic(path);
}

GameSources FindGameSources(const std::vector<std::string>& args, const std::string& exeFolder,
                            const std::string& exePath) {
  GameSources sources;
  if (args.empty()) {
    sources.baseFolder = WithSlash(exeFolder);
    if (!exePath.empty() && EndsWithArchiveMark(exePath)) sources.archives.push_back(exePath);
    return sources;
  }
  const std::string& first = args[0];
  if (IsDirectory(first)) {
    sources.baseFolder = WithSlash(first);
  } else if (IsRegularFile(first)) {
    // An archive or a player with its game appended, started as "vornplayer Game.exe": the
    // files beside it are the base folder, as they are for a player started from its folder.
    if (!LooksLikeGameArchive(first))
      throw EVornError("the game folder " + first + " is a file that is not a game archive");
    sources.baseFolder = FolderOfFile(first);
  } else {
    throw EVornError("game folder not found: " + first);
  }
  for (const std::string& arg : args) {
    const bool folder = IsDirectory(arg), file = IsRegularFile(arg);
    if (!folder && !file) throw EVornError("not found: " + arg);
    if (folder) {
      // game.dat in whatever case the folder spells it (GAME.DAT from a copied disc).
      if (const std::optional<std::string> dat = FindFileIgnoringCase(arg, "game.dat"))
        sources.archives.push_back(*dat);
    } else if (LooksLikeGameArchive(arg)) {
      sources.archives.push_back(arg);
    }
  }
  return sources;
}

std::string InstanceFolder(const std::vector<std::string>& args, const std::string& exeFolder) {
  const std::string& folder = args.empty() ? exeFolder : args[0];
  return CanonicalPath(folder).value_or(folder);
}

namespace {
const char kLockPrefix[] = "vornplayer-";
const char kLockSuffix[] = ".lock";
}  // namespace

std::string InstanceLockPath(const std::string& canonicalFolder) {
  // FNV-1a over the canonical path: a short, stable file name for any path length.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : canonicalFolder) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "%s%016llx%s", kLockPrefix, static_cast<unsigned long long>(hash), kLockSuffix);
  return JoinPath(RuntimeFolder(), name);
}

std::unique_ptr<FileLock> AcquireInstanceLock(const std::string& canonicalFolder) {
  std::unique_ptr<FileLock> lock = FileLock::TryAcquire(InstanceLockPath(canonicalFolder));
  if (lock) FileLock::RemoveAbandoned(RuntimeFolder(), kLockPrefix, kLockSuffix);
  return lock;
}

}  // namespace vorn
