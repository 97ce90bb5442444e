// Opening archives and reading their indexes and entries.
#include "archive.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "binary_reader.h"
#include "error.h"
#include "path_parser.h"
#include "sjis_case.h"
#include "tp_random.h"
#include "vr_texts.h"
#include "zlib_codec.h"

namespace vorn {

using namespace disk;

namespace {

std::string LowerExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // A dot before the last '/' belongs to a folder name, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // With no extension the new one is appended; otherwise everything from the last dot is replaced.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string FormatMissing(const std::string& name) {
  std::string text = kTextFileMissing;
  // Puts the name in place of the first "%s" of the message template.
  text.replace(text.find("%s"), 2, name);
  return text;
}

// The folder part of a virtual name: up to and including its last '\' or '/' that is not
// the trail byte of a two-byte character.
std::string VirtualFolderPart(std::string_view name) {
  return std::string(name.substr(0, LastDelimiter(name, "\\/") + 1));  // npos + 1 is 0
}

std::string SlashesToBackslashes(std::string s) {
  // '/' (0x2F) is never a trail byte, so it can be replaced without decoding.
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

}  // namespace

bool EndsWithVz(const std::string& path) {
  auto f = FileStream::TryOpen(path, FileStream::Mode::Read);
  if (!f) return false;
  int64_t size = f->Size();
  // A file that cannot be opened, or is shorter than the two-byte tag, is never treated as tagged.
  if (size < 2) return false;
  char tail[2];
  return f->ReadAt(size - 2, tail, 2) == 2 && tail[0] == 'v' && tail[1] == 'z';
}

int64_t ReadExecutableTrailer(const TTpBigStream& exe, const std::string& what) {
  int64_t size = exe.Size();
  if (size < 2) return -1;
  uint8_t t[6];
  // The six-byte trailer is a little-endian 32-bit archive start followed by "vz". The tag is
  // checked first, so an ordinary file quietly yields -1; only a file that carries the tag can
  // raise an error.
  if (exe.ReadAt(size - 2, t + 4, 2) != 2 || t[4] != 'v' || t[5] != 'z') return -1;
  if (size < 6 || exe.ReadAt(size - 6, t, 4) != 4) throw EFormatError(what + ": archive trailer: file too short");
  // Read as int32, so a stored start of 2^31 or more comes out negative and is refused below. A
  // 1000-byte file with E8 03 00 00 before "vz" gives start 1000 > 994, an error.
  int32_t start = static_cast<int32_t>(t[0] | (t[1] << 8) | (t[2] << 16) | (static_cast<uint32_t>(t[3]) << 24));
  if (start < 0 || start > size - 6) {
    throw EFormatError(what + ": archive trailer: start " + std::to_string(start) + " outside the " +
                       std::to_string(size) + "-byte file");
  }
  return start;
}

void WriteExecutableTrailer(Stream& out, int64_t archiveStart) {
  // The reader takes the start as a signed 32-bit value, so only starts in 0..INT32_MAX can be
  // written.
  if (archiveStart < 0 || archiveStart > INT32_MAX) throw EVornError("archive trailer: start beyond 2 GiB");
  BinaryWriter w(out);
  w.I32(static_cast<int32_t>(archiveStart));
  w.FixedString("vz");
}

void TVrFileCollection::Reset() {
  // Drops the entries, the source and the version; the folder and file name are left for the
  // caller to set.
  Clear();
  source_.reset();
  version_ = 0;
}

NameResolver& TVrFileCollection::Resolver() const {
  // A resolver set with SetResolver wins; otherwise one is created on first use and kept, through
  // the mutable member, so const lookups can create it.
  if (resolver_) return *resolver_;
  if (!ownResolver_) ownResolver_ = std::make_unique<NameResolver>();
  return *ownResolver_;
}

void TVrFileCollection::OpenArchive(const std::string& name) {
  Reset();
  fileName_ = name;
  folder_.clear();
  if (name.empty()) return;
  // A name that is no regular file becomes a folder collection: entries come from disk through
  // DiskPathOf, with no source.
  if (!IsRegularFile(name)) {
    folder_ = WithTrailingSlash(name);
    return;
  }
  folder_ = NativeFolderOf(name);
  // A bare file name has no folder part; "./" keeps disk lookups in the current folder.
  if (folder_.empty()) folder_ = "./";
  auto src = std::make_shared<TTpBigFileStream>(name, TTpBigFileStream::Mode::Read, partSize_);
  std::string ext = LowerExtension(name);
  int64_t size = src->Size();
  // An executable's archive begins where its trailer points. A named .exe or .scr without a
  // trailer is an error. A name without an extension skips the check below and falls through to
  // the read at position 0.
  if (ext == ".exe" || ext == ".scr" || ext.empty()) {
    int64_t start = ReadExecutableTrailer(*src, name);
    if (start >= 0) {
      src->Seek(start);
      ReadIndex(*src, size);
      source_ = std::move(src);
      return;
    }
    if (!ext.empty()) throw EFormatError(name + ": no archive trailer (\"vz\") at the end of the executable");
  } else {
    // The side index is found whatever the case of its extension (GAME.DAT beside GAME.EXT).
    const std::string side = ChangeExtension(name, ".ext");
    const std::string sideFolder = NativeFolderOf(side);
    // The side file holds the whole index and is loaded into memory. Its base is position 0, so
    // stored offsets count from the start of the data file, and they are checked against that
    // file's size.
    if (const std::optional<std::string> found = FindFileIgnoringCase(sideFolder, side.substr(sideFolder.size()))) {
      TTpBigMemoryStream index;
      index.LoadFromFile(*found);
      ReadIndex(index, size);
      source_ = std::move(src);
      return;
    }
  }
  // Any other file without the "vf" magic that ends in a valid trailer is an executable with
  // an archive appended under another name (a player copied as "game.bin").
  char magic[2] = {0, 0};
  // Here a trailer error is swallowed, unlike in the executable path, because a file that does not
  // start with "vf" may simply be a headerless archive.
  if (src->ReadAt(0, magic, 2) == 2 && !(magic[0] == 'v' && magic[1] == 'f') && !ext.empty()) {
    int64_t start = -1;
    try {
      start = ReadExecutableTrailer(*src, name);
    } catch (const EFormatError&) {
      start = -1;  // no usable trailer: a headerless archive
    }
    if (start >= 0) {
      src->Seek(start);
      ReadIndex(*src, size);
      source_ = std::move(src);
      return;
    }
  }
  // The last resort is an index at position 0: a "vf" header, or version 0 with no header.
  src->Seek(0);
  ReadIndex(*src, size);
  source_ = std::move(src);
}

void TVrFileCollection::OpenStream(std::shared_ptr<TTpBigStream> source, std::string folder) {
  Reset();
  fileName_.clear();
  folder_ = std::move(folder);
  if (!source) return;
  // The index starts at the source's current position, while the bound for the offsets is the size
  // of the whole source. A null source leaves only a folder collection.
  ReadIndex(*source, source->Size());
  source_ = std::move(source);
}

bool TVrFileCollection::OpenResourceArchive(const std::string&, const std::string&) {
  // Executables on Linux carry no resources; the archive is appended with a trailer instead.
  Reset();
  return false;
}

void TVrFileCollection::ReadIndex(Stream& index, int64_t dataSize) {
  Clear();
  // base is the archive start. Every stored offset is relative to it, and it is added back when
  // the entries are built.
  const int64_t base = index.Position();
  const std::string context = fileName_.empty() ? std::string("archive index") : fileName_ + ": archive index";
  int32_t version = 0;
  {
    BinaryReader head(index, context);
    // A "vf" magic is followed by a 32-bit version. Without it the stream is rewound and read as a
    // headerless version-0 index.
    if (head.Remaining() >= 2) {
      char magic[2];
      head.Bytes(magic, 2, "magic");
      if (magic[0] == 'v' && magic[1] == 'f') {
        version = head.I32("version");
      } else {
        index.Seek(base);
      }
    }
  }
  // The rest of the index is read through one read-ahead buffer: an index of many entries
  // is hundreds of thousands of small fields.
  TTpBuffBigStream buffered(index);
  // The buffered reader is destroyed at the end of the function, and its destructor returns unread
  // read-ahead bytes to the index stream.
  BinaryReader r(buffered, context);
  const int32_t n = r.I32("entry count");
  // Every entry takes at least its name length, its offset and its table bytes, and one
  // more offset ends the list: a count those bytes cannot hold is refused before anything
  // is allocated for it.
  const int64_t offsetBytes = version >= 101 ? 8 : 4;
  const int64_t tableBytes = version >= 102 ? 10 : (version >= 101 ? 9 : 0);
  // For version 102 an entry needs at least 4 + 8 + 10 = 22 bytes. With 100 bytes left, at most
  // (100 - 8) / 22 = 4 entries are accepted.
  const int64_t minEntryBytes = 4 + offsetBytes + tableBytes;
  const int64_t left = r.Remaining();
  if (n < 0) r.Fail("entry count", "negative count " + std::to_string(n));
  if (n > std::max<int64_t>(left - offsetBytes, 0) / minEntryBytes) {
    r.Fail("entry count", std::to_string(n) + " entries need at least " +
                              std::to_string(int64_t{n} * minEntryBytes + offsetBytes) + " bytes, " +
                              std::to_string(left) + " left");
  }

  // Names grow as they are read, so a count that is still too large costs no more memory
  // than the bytes that are really there.
  std::vector<std::string> names;
  // The reservation is capped so that a forged large count reserves little memory.
  names.reserve(static_cast<size_t>(std::min<int32_t>(n, 4096)));
  for (int32_t i = 0; i < n; ++i) {
    int32_t len = r.I32("name length");
    if (len < 0) r.Fail("name length", "negative length " + std::to_string(len));
    names.push_back(r.FixedString(static_cast<size_t>(len), "name"));
  }
  if (version >= 100) {
    // From version 100 each name byte is XORed with the next keystream value, which runs across
    // all names in order. The offsets below restart the keystream from its beginning.
    TTpRandom key(kArchiveKeyIncrement);
    for (auto& name : names) {
      for (char& c : name) c = static_cast<char>(static_cast<uint8_t>(c) ^ static_cast<uint8_t>(key.Next()));
    }
  }

  // There is one offset more than there are entries; the last one marks the end of the data.
  const size_t count = static_cast<size_t>(n) + 1;
  r.RequireFits(static_cast<int64_t>(count), static_cast<size_t>(offsetBytes), "offsets");
  std::vector<int64_t> offsets(count);
  {
    TTpRandom key(kArchiveKeyIncrement);
    if (version >= 101) {
      for (auto& off : offsets) {
        uint32_t v = key.Next();
        // The 32-bit key is sign-extended, so a key with its top bit set also flips all 32 upper
        // bits of the 64-bit offset.
        uint64_t k = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
        off = static_cast<int64_t>(r.U64("offset") ^ k);
      }
    } else {
      for (auto& off : offsets) {
        uint32_t v = key.Next();
        uint32_t raw = r.U32("offset");
        // Offsets before version 101 are unsigned 32-bit values.
        off = static_cast<int64_t>(version >= 100 ? raw ^ v : raw);
      }
    }
  }
  // Before version 101 these tables are not stored and stay zero, so every entry counts as a zlib
  // stream with no time and no CRC.
  std::vector<uint8_t> stored(n), coverage(n);
  std::vector<uint32_t> times(n), crcs(n);
  if (version >= 101) {
    // The tables follow one another: n stored flags, n times, n CRCs, then, only in version 102, n
    // coverage flags. That makes 9 or 10 bytes per entry.
    r.RequireFits(n, static_cast<size_t>(tableBytes), "entry tables");
    r.Bytes(stored.data(), stored.size(), "stored flags");
    for (auto& t : times) t = r.U32("file time");
    for (auto& c : crcs) c = r.U32("CRC");
    if (version >= 102) r.Bytes(coverage.data(), coverage.size(), "CRC coverage flags");
  }

  // The offsets must climb through the data and end inside it; anything else would read
  // outside the archive or give an entry a negative size.
  for (size_t i = 0; i < count; ++i) {
    // Equal neighbours are allowed and give zero-size entries; only a decrease or a negative
    // offset is refused.
    if (offsets[i] < 0 || (i > 0 && offsets[i] < offsets[i - 1])) {
      r.Fail("offsets", "offset " + std::to_string(i) + " (" + std::to_string(offsets[i]) + ") is not ascending");
    }
  }
  // The end is measured from base. An archive at position 500 of a 2000-byte stream may end at
  // offset 1500 at most.
  if (offsets[count - 1] > dataSize - base) {
    r.Fail("offsets", "end of data " + std::to_string(offsets[count - 1]) + " lies beyond the " +
                          std::to_string(dataSize - base) + " bytes of the archive");
  }

  for (int32_t i = 0; i < n; ++i) {
    auto e = std::make_unique<TVrFile>(std::move(names[static_cast<size_t>(i)]));
    e->Offset = base + offsets[static_cast<size_t>(i)];
    // Sizes come from neighbouring offsets: offsets 0, 120, 120, 300 give entries of 120, 0 and
    // 180 bytes.
    e->Size = offsets[static_cast<size_t>(i) + 1] - offsets[static_cast<size_t>(i)];
    e->Stored = stored[static_cast<size_t>(i)];
    e->Time = static_cast<int32_t>(times[static_cast<size_t>(i)]);
    e->Crc = crcs[static_cast<size_t>(i)];
    e->CrcOfContent = coverage[static_cast<size_t>(i)];
    Add(std::move(e));
  }
  // The sentinel records the end of the data and has size 0; ListFolder skips it.
  auto sentinel = std::make_unique<TVrFile>(std::string(kArchiveSentinel));
  sentinel->Offset = base + offsets[count - 1];
  Add(std::move(sentinel));
  // The version is set only after the whole index has been read.
  version_ = version;
}

TVrFile* TVrFileCollection::AddName(const std::string& name) { return Emplace(name); }

TVrFile* TVrFileCollection::AddMemoryFile(const std::string& name) {
  TVrFile* e = Emplace(name);
  // An entry with a memory stream is served from memory by ReadEntryData, ahead of any source.
  e->Memory = std::make_unique<MemoryStream>();
  return e;
}

void TVrFileCollection::RemoveEntry(std::string_view name) {
  int i = IndexOfName(name);
  // Removing a name that is not present does nothing.
  if (i >= 0) Delete(i);
}

std::string TVrFileCollection::DiskPathOf(std::string_view name) const {
  if (folder_.empty() || name.empty()) return {};
  auto path = Resolver().Resolve(folder_, name);
  if (!path || !IsRegularFile(*path)) return {};
  // The archive file itself, when it lies in its own folder, is never returned as a disk copy of
  // an entry.
  if (!fileName_.empty() && *path == fileName_) return {};
  return *path;
}

void TVrFileCollection::ReadEntryData(Stream& target, const TVrFile& e) const {
  auto* mem = dynamic_cast<MemoryStream*>(&target);
  // A memory target is emptied and rewound, so the entry replaces its contents rather than being
  // appended.
  if (mem) {
    mem->Data().clear();
    mem->Seek(0);
  }
  if (e.Memory) {
    const auto& d = e.Memory->Data();
    if (mem) {
      mem->Data() = d;
    } else {
      target.Write(d.data(), d.size());
    }
    target.Seek(0);
    return;
  }
  // Without a source, an entry that is not in memory cannot be read, and is reported as missing.
  if (!source_) throw EVornError(FormatMissing(e.Name()));
  if (e.Size > 0) {
    const std::string what = (fileName_.empty() ? std::string("archive") : fileName_) + ": entry " + e.Name();
    auto readStored = [&](uint8_t* out, int64_t pos, size_t n) {
      // A short read means the archive stops inside the entry's stored bytes.
      if (source_->ReadAt(pos, out, n) != n) throw EFormatError(what + ": the archive ends inside the entry");
    };
    if (e.Stored) {
      if (mem) {
        mem->Data().resize(static_cast<size_t>(e.Size));
        readStored(mem->Data().data(), e.Offset, mem->Data().size());
      } else {
        // For a stream target, stored bytes are copied in pieces of at most 1 MiB, so a large
        // entry needs no buffer of its full size.
        std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(e.Size, 1 << 20)));
        for (int64_t done = 0; done < e.Size;) {
          size_t n = static_cast<size_t>(std::min<int64_t>(e.Size - done, static_cast<int64_t>(chunk.size())));
          readStored(chunk.data(), e.Offset + done, n);
          target.Write(chunk.data(), n);
          done += static_cast<int64_t>(n);
        }
      }
    } else {
      // A compressed entry is read whole and then inflated. The output is limited by
      // inflateLimit_.
      std::vector<uint8_t> packed(static_cast<size_t>(e.Size));
      readStored(packed.data(), e.Offset, packed.size());
      if (mem) {
        InflateInto(packed, mem->Data(), what, inflateLimit_);
      } else {
        std::vector<uint8_t> plain;
        InflateInto(packed, plain, what, inflateLimit_);
        target.Write(plain.data(), plain.size());
      }
    }
  }
  // The target is rewound in every case, also after a zero-size entry that wrote nothing.
  target.Seek(0);
}

void TVrFileCollection::ReadEntry(Stream& target, const std::string& name) const {
  if (auto* mem = dynamic_cast<MemoryStream*>(&target)) {
    mem->Data().clear();
    mem->Seek(0);
  }
  const TVrFile* e = Find(name);
  // The archive entry wins when there is data behind it. A folder collection's entry without a
  // source falls through to the disk file.
  if (e && (source_ || e->Memory)) {
    ReadEntryData(target, *e);
    return;
  }
  std::string path = DiskPathOf(name);
  if (!path.empty()) {
    auto f = FileStream::Open(path, FileStream::Mode::Read);
    int64_t size = f->Size();
    if (auto* mem = dynamic_cast<MemoryStream*>(&target)) {
      mem->Data().resize(static_cast<size_t>(size));
      f->ReadExact(mem->Data().data(), mem->Data().size(), path.c_str());
    } else {
      // The disk file is copied in 1 MiB pieces until Read returns 0.
      std::vector<uint8_t> chunk(1 << 20);
      while (size_t n = f->Read(chunk.data(), chunk.size())) target.Write(chunk.data(), n);
    }
    target.Seek(0);
    return;
  }
  throw EVornError(FormatMissing(name));
}

std::unique_ptr<TRangeStream> TVrFileCollection::OpenEntryRange(std::string_view name) const {
  if (!source_) return nullptr;
  const TVrFile* e = Find(name);
  // The range covers the stored bytes, so for a compressed entry it yields the zlib stream, not
  // the content.
  if (!e || e->Memory) return nullptr;
  // A zero-size entry is an empty window at its offset, never the whole archive.
  return std::make_unique<TRangeStream>(source_, e->Offset, e->Size);
}

void TVrFileCollection::ListFolder(std::string_view folder, std::vector<std::string>& list) const {
  std::string want = SlashesToBackslashes(std::string(folder));
  // The wanted folder is normalised to end in a backslash ("data/bgm" becomes "data\bgm\"). An
  // empty folder stays empty and matches root-level names.
  if (!want.empty() && VirtualFolderPart(want).size() != want.size()) want += '\\';
  std::unordered_set<std::string> have;
  for (const auto& s : list) have.insert(FoldCase(s));
  for (int i = 0; i < Count(); ++i) {
    const TVrFile* e = Item(i);
    if (e->Name() == kArchiveSentinel) continue;
    if (!SameText(SlashesToBackslashes(VirtualFolderPart(e->Name())), want)) continue;
    // Names already in the list, compared case-folded, are not added again. An entry is added once
    // even when several differ only in case.
    if (have.insert(FoldCase(e->Name())).second) list.push_back(e->Name());
  }
}

}  // namespace vorn
