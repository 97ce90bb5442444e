// POSIX implementations of the native file-system services. The plain path questions and
// atomic writes are the engine's own (resources/file_stream.h); this layer forwards to them.
#include "platform/native.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "resources/error.h"
#include "resources/file_stream.h"

namespace vorn {

namespace {

// Provides the POSIX file-system services the player needs, either by forwarding to the engine's
// disk functions or by calling open, pread, flock, statfs and realpath directly. Failures that
// must not be ignored become EVornError carrying the strerror text, while the softer readers
// return nullopt instead. FileLock pairs TryAcquire and the destructor around one rule: the file
// at the path must still be the inode that is locked. Both sides check this with SameFileAtPath,
// so a lock file removed by its last holder is never kept as a stale lock.
std::string ErrnoText() { return std::strerror(errno); }

constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

}  // namespace

std::string ExecutablePath() { return disk::ExecutablePath(); }

std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  // The trailing slash is kept, so "/opt/vorn/player" gives "/opt/vorn/"; a path without any slash
  // falls back to "./".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  // With a null buffer, realpath allocates the result with malloc, so it is copied into a string
  // and then released with std::free.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool IsDirectory(const std::string& path) { return disk::IsDirectory(path); }

bool IsRegularFile(const std::string& path) { return disk::IsRegularFile(path); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  // For example ("a/", "b") and ("a", "b") both give "a/b", and an empty folder gives just "b".
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string RuntimeFolder() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/' && IsDirectory(xdg))
    return xdg;
  const std::string folder = "/tmp/vornplayer-" + std::to_string(getuid());
  // EEXIST is tolerated so a folder left by an earlier run is reused. The lstat check then refuses
  // a symlink, a non-folder or a folder owned by another uid.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EVornError("cannot create the runtime folder " + folder + ": " + ErrnoText());
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    throw EVornError("the runtime folder " + folder + " is not a folder of this user");
  return folder;
}

namespace {

// True when fd is still the file at path (not removed or replaced since it was opened).
bool SameFileAtPath(int fd, const std::string& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

std::unique_ptr<FileLock> FileLock::TryAcquire(const std::string& path) {
  // Each pass opens, locks and then checks that the path still names the locked inode. A replaced
  // file is closed and retried, for at most 101 attempts.
  for (int attempt = 0;; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw EVornError("cannot open the lock file " + path + ": " + ErrnoText());
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // errno is saved before close, which may overwrite it, and restored so ErrnoText reports the
      // flock failure.
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return nullptr;
      errno = error;
      throw EVornError("cannot lock " + path + ": " + ErrnoText());
    }
    // The previous holder may have removed the file after we opened it: lock the one there now.
    if (SameFileAtPath(fd, path)) return std::unique_ptr<FileLock>(new FileLock(fd, path));
    close(fd);
    if (attempt == 100) throw EVornError("cannot lock " + path + ": it keeps being replaced");
  }
}

FileLock::~FileLock() {
  // Removed while still held, so whoever opens the old file next sees it is gone.
  if (SameFileAtPath(fd_, path_)) unlink(path_.c_str());
  flock(fd_, LOCK_UN);
  close(fd_);
}

void FileLock::RemoveAbandoned(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  for (const std::string& name : disk::ListDirectory(folder)) {
    // The length test keeps prefix and suffix from overlapping, and names shorter than both
    // together are skipped.
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string path = JoinPath(folder, name);
    // With O_NOFOLLOW, a symlink fails to open and is skipped like any other file that cannot be
    // opened.
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // The non-blocking lock succeeds only when no process holds the file, and the inode is
    // unlinked only if the path still names it.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (SameFileAtPath(fd, path)) unlink(path.c_str());
      flock(fd, LOCK_UN);
    }
    close(fd);
  }
}

bool IsOnOpticalDisc(const std::string& path) {
  struct statfs st {};
  if (statfs(path.c_str(), &st) != 0) return false;
  // A failed statfs counts as not being on a disc.
  const long type = static_cast<long>(st.f_type);
  return type == kIso9660Magic || type == kUdfMagic;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw EVornError("cannot read " + path + ": " + ErrnoText());
  }
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The reason is taken before close so that close cannot replace errno.
      const std::string why = ErrnoText();
      close(fd);
      throw EVornError("cannot read " + path + ": " + why);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  close(fd);
  return data;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
  disk::WriteFileAtomic(path, data, size);
}

std::optional<std::string> ReadFileTail(const std::string& path, size_t n) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> result;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Only regular files are read. With a size of 10 and n of 4, four bytes are read from offset
    // 6, and a short pread gives nullopt.
    const size_t take = std::min<size_t>(n, static_cast<size_t>(st.st_size));
    std::string tail(take, '\0');
    if (pread(fd, tail.data(), take, st.st_size - static_cast<off_t>(take)) ==
        static_cast<ssize_t>(take))
      result = std::move(tail);
  }
  close(fd);
  return result;
}

std::optional<std::string> ReadFileHead(const std::string& path, size_t n) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string head(n, '\0');
  // There is no regular-file check here. A 30-byte file asked for 100 bytes yields 30, because the
  // string is shrunk to the count actually read.
  const ssize_t got = pread(fd, head.data(), n, 0);
  close(fd);
  if (got < 0) return std::nullopt;
  head.resize(static_cast<size_t>(got));
  return head;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  return disk::FindFileIgnoringCase(folder, name);
}

bool RemoveFile(const std::string& path) { return disk::RemoveFile(path); }

std::string MakeTemporaryFile(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is absolute. mkostemp rewrites the XXXXXX in place, and the file
  // is left empty for the caller to remove.
  std::string path = JoinPath(tmp && tmp[0] == '/' ? tmp : "/tmp", prefix + "XXXXXX");
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) throw EVornError("cannot create a temporary file: " + ErrnoText());
  close(fd);
  return path;
}

bool LocaleIsJapanese(const char* categoryVariable) {
  // The first non-empty variable decides. With LC_MESSAGES="C" and LANG="ja_JP.UTF-8", the answer
  // is false.
  for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value && value[0]) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

}  // namespace vorn
