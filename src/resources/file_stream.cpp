// POSIX implementation of the native file stream and the path questions.
#include "file_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "error.h"

namespace vorn {

namespace {

// Reads errno, so it must run before any other call that can change errno.
std::string SystemReason() { return std::strerror(errno); }

}  // namespace

std::unique_ptr<FileStream> FileStream::TryOpen(const std::string& path, Mode mode) {
  // O_CLOEXEC keeps the descriptor out of processes started later.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd;
  do {
    // An open interrupted by a signal is retried. The mode 0644 applies only when Create makes a
    // new file.
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  // A directory can be opened read-only, so it is rejected here. errno is set after close so that
  // Open reports EISDIR, not a value left by close.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  // Every mode except Read marks the stream writable, which WriteAt and Flush check.
  return std::unique_ptr<FileStream>(new FileStream(fd, path, mode != Mode::Read));
}

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, Mode mode) {
  auto f = TryOpen(path, mode);
  // SystemReason reads the errno left by the failed open, or the EISDIR set in TryOpen.
  if (!f) throw EVornError(path + ": cannot open: " + SystemReason());
  return f;
}

FileStream::~FileStream() { ::close(fd_); }

size_t FileStream::ReadAt(int64_t pos, void* buffer, size_t n) const {
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < n) {
    // Each pread asks for at most 1 GiB; the loop joins the pieces into one large request.
    size_t chunk = std::min<size_t>(n - done, 1u << 30);
    ssize_t got = ::pread(fd_, out + done, chunk, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EVornError(path_ + ": read error: " + SystemReason());
    }
    // pread returns 0 at end of file, so a read at or past the end returns a short count (0 when
    // it starts beyond the size) instead of an error.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void FileStream::WriteAt(int64_t pos, const void* buffer, size_t n) {
  if (!writable_) throw EVornError(path_ + ": write to a file opened for reading");
  size_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < n) {
    // pwrite may write less than asked; the loop continues from the next byte until all n bytes
    // are written or an error is thrown.
    ssize_t put = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      throw EVornError(path_ + ": write error: " + SystemReason());
    }
    done += static_cast<size_t>(put);
  }
}

size_t FileStream::Read(void* buffer, size_t n) {
  // All I/O is positional, so position_ is the stream's only cursor. It advances by the bytes
  // actually read.
  size_t got = ReadAt(position_, buffer, n);
  position_ += static_cast<int64_t>(got);
  return got;
}

void FileStream::Write(const void* buffer, size_t n) {
  WriteAt(position_, buffer, n);
  // WriteAt either writes all n bytes or throws, so moving the position by n is exact.
  position_ += static_cast<int64_t>(n);
}

int64_t FileStream::Size() const {
  struct stat st;
  // The size is asked of the file on every call, so it reflects writes made through other
  // descriptors too.
  if (::fstat(fd_, &st) != 0) throw EVornError(path_ + ": cannot read the size: " + SystemReason());
  return static_cast<int64_t>(st.st_size);
}

void FileStream::Seek(int64_t position) {
  if (position < 0) throw EVornError(path_ + ": seek to a negative position");
  // Positions past the end are accepted. A read there returns 0 bytes, and a POSIX pwrite there
  // extends the file and fills the gap with zeros.
  position_ = position;
}

void FileStream::Flush() {
  // EINVAL means the file does not support syncing, and is not treated as a failure. A read-only
  // stream does nothing.
  if (writable_ && ::fsync(fd_) != 0 && errno != EINVAL) {
    throw EVornError(path_ + ": cannot flush: " + SystemReason());
  }
}

namespace disk {

bool PathExists(const std::string& path) {
  struct stat st;
  // An empty path is false without any system call.
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st;
  // Returns -1 both for a missing path and for one that stat cannot read.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int32_t PackedFileTime(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  // Uses the modification time, converted to local time by the reentrant localtime_r.
  time_t t = st.st_mtim.tv_sec;
  struct tm lt;
  if (!::localtime_r(&t, &lt)) return 0;
  int year = lt.tm_year + 1900;
  if (year < 1980) return 0;  // the packed form cannot hold earlier dates
  // The date has year - 1980 from bit 9, the month from bit 5 and the day in bits 0..4. The time
  // has the hour from bit 11, the minute from bit 5 and the seconds halved in bits 0..4, so
  // 10:30:44 packs as (10 << 11) | (30 << 5) | 22 = 21462. The date goes in the high 16 bits.
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  uint32_t time = static_cast<uint32_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  return static_cast<int32_t>((date << 16) | time);
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

std::vector<std::string> ListDirectory(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder means the current directory. A folder that cannot be opened yields an empty
  // list.
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    // "." and ".." are skipped. Other names come in readdir's order, unsorted.
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name) {
  const std::string base = folder.empty() ? std::string() : WithTrailingSlash(folder);
  // The exact name is tried first; it costs one stat and is the usual case.
  if (IsRegularFile(base + name)) return base + name;
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      // Compares byte by byte, so only names of equal length can match.
      if (x != y && std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
  };
  std::vector<std::string> names = ListDirectory(folder);
  // Sorting makes the choice among names that differ only in case the same on every run: the first
  // in byte order wins.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names)
    if (same(n, name) && IsRegularFile(base + n)) return base + n;
  return std::nullopt;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t n) {
  // A temporary name of this writer alone (pid and clock, created exclusively), so writers
  // of the same file never share one; 0666 lets the umask give the file its usual mode.
  std::string tmp;
  int fd = -1;
  // The loop ends when open succeeds. On EEXIST, adding attempt to the nanoseconds changes the
  // name; any other error, or 100 attempts, throws.
  for (int attempt = 0; fd < 0; ++attempt) {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    tmp = path + ".tmp~" + std::to_string(::getpid()) + "-" + std::to_string(ts.tv_nsec + attempt);
    // The temporary sits in the target's folder, so the rename below stays on one file system and
    // replaces the target in a single step.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) throw EVornError("cannot write " + path + ": " + SystemReason());
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (ok && done < n) {
    const ssize_t put = ::write(fd, bytes + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure, so the loop cannot spin without progress.
    if (put <= 0) ok = false;
    else done += static_cast<size_t>(put);
  }
  // fsync runs before the rename, so the data is on disk before the target name points at it.
  ok = ok && ::fsync(fd) == 0;
  // The reason is captured before close, because close may change errno.
  std::string reason = ok ? std::string() : SystemReason();
  // close runs even after a failure, so the descriptor is not left open. A failing close also
  // fails the whole write.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    if (reason.empty()) reason = SystemReason();
    // Removing the temporary on failure leaves the target as it was, with no stray file beside it.
    RemoveFile(tmp);
    throw EVornError("cannot write " + path + ": " + reason);
  }
}

std::string ExecutablePath() {
  char buf[PATH_MAX + 1];
  // /proc/self/exe is the Linux link to the running binary. readlink adds no terminating NUL, so
  // the returned count n sets the length.
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string NativeFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  // Keeps the slash: "a/b/c.dat" gives "a/b/", and a bare name gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithTrailingSlash(std::string path) {
  // An empty path stays empty, so a folder-less name stays relative when joined.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace disk

}  // namespace vorn
