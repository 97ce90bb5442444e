// Fuzz target: an archive opened from files on disk through the file manager, the way the
// player registers game data. The first byte chooses how the rest is laid out on disk:
//   0  game.dat, read from its start (or from a trailer when it lacks the "vf" magic)
//   1  game, an extensionless executable with the archive behind a "vz" trailer
//   2  game.dat with its index in the side file game.ext: the next two bytes (little-endian)
//      say how many of the following bytes are the index, the rest is the data file
//   3  game.dat split into parts game.001, game.002, ... of 64 bytes each
// Every entry is then looked up by name through the manager, loaded whole and read through its
// range stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "resources/big_stream.h"
#include "resources/vr_file_manager.h"

using namespace vorn;

namespace {

constexpr int64_t kSmallPart = 64;

struct Workspace {
  std::string folder;
  EngineState state;
  std::unique_ptr<TVrFileManager> files;       // 1 GiB parts, as the player reads
  std::unique_ptr<TVrFileManager> smallParts;  // parts of kSmallPart bytes

  Workspace() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorn-fuzz-archive-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern + "/";
    VrFileManagerOptions options;
    options.tempParent = folder + "temp";
    options.cdRoots = std::vector<std::string>();
    files = std::make_unique<TVrFileManager>(state, options);
    options.partSize = kSmallPart;
    smallParts = std::make_unique<TVrFileManager>(state, options);
    // An empty base folder: no lookup may find anything outside the archive.
    ::mkdir((folder + "base").c_str(), 0700);
    files->SetBaseFolder(folder + "base");
    smallParts->SetBaseFolder(folder + "base");
  }
  ~Workspace() {
    files.reset();
    smallParts.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void Clean() const {
    for (const char* name : {"game.dat", "game", "game.ext"}) ::unlink((folder + name).c_str());
    for (int part = 1; part < 1000; ++part)
      if (::unlink(TTpBigFileStream::PartName(folder + "game.dat", part).c_str()) != 0) break;
  }

  void Write(const std::string& name, const uint8_t* data, size_t size) const {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
};

Workspace& Space() {
  static Workspace space;
  return space;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Workspace& w = Space();
  w.Clean();
  const int mode = data[0] % 4;
  const uint8_t* rest = data + 1;
  size_t left = size - 1;
  std::string name = "game.dat";
  TVrFileManager* files = w.files.get();
  if (mode == 1) {
    name = "game";
    w.Write(name, rest, left);
  } else if (mode == 2) {
    if (left < 2) return 0;
    size_t indexSize = std::min<size_t>(rest[0] | (rest[1] << 8), left - 2);
    w.Write("game.ext", rest + 2, indexSize);
    w.Write(name, rest + 2 + indexSize, left - 2 - indexSize);
  } else if (mode == 3) {
    files = w.smallParts.get();
    for (size_t at = 0, part = 0; at < left || part == 0; at += kSmallPart, ++part) {
      const size_t n = std::min<size_t>(kSmallPart, left - at);
      w.Write(TTpBigFileStream::PartName(name, static_cast<int>(part)), rest + at, n);
    }
  } else {
    w.Write(name, rest, left);
  }
  files->Clear();
  fuzz::EngineErrorsOnly([&] {
    files->AddArchive(w.folder + name);
    TVrFileCollection& c = files->Collection(0);
    for (int i = 0; i < c.Count(); ++i) {
      const std::string entry = c.Item(i)->Name();
      fuzz::EngineErrorsOnly([&] {
        if (!files->FileExists(entry)) return;
        files->LoadBytes(entry);
        std::unique_ptr<TRangeStream> range = files->OpenRange(entry);
        char buffer[4096];
        while (range && range->Read(buffer, sizeof buffer) > 0) {
        }
      });
    }
  });
  files->Clear();
  return 0;
}
