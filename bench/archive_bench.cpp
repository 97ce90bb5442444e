// Reading every entry of a ~100 MB archive (compressed and stored entries mixed) through the
// file manager, beside the reference: raw zlib inflate plus memcpy of the same entries held
// in memory. And opening an archive of 200,000 entries (reading its index from the file),
// beside the reference: one read of the same file into memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <random>

#include "resources/archive.h"
#include "resources/vr_file_manager.h"
#include "support/archive_fixture.h"

namespace {

// Builds 200 entries, writes them into one archive in a scratch folder, then reopens that archive
// to copy each entry's bytes exactly as the file holds them, so the reference benchmark can work
// from memory on the same data.
struct BenchArchive {
  vorn::test::ScratchFolder dir;
  std::string path;
  std::vector<std::string> names;
  // The entries as stored in the archive, for the reference.
  std::vector<std::vector<uint8_t>> stored;
  // One flag per entry, in archive order, telling the reference whether to copy the bytes or
  // inflate them.
  std::vector<bool> isStored;
  // Length of each entry after decoding, which sizes the reference's output buffer.
  std::vector<size_t> plainSize;
  // Sum of all decoded lengths; both archive-reading benchmarks report it as bytes processed, so
  // their rates can be compared directly.
  int64_t totalPlain = 0;

  BenchArchive() {
    // A fixed seed gives the same archive, and so comparable timings, on every run.
    std::mt19937 rng(12345);
    const char* words[] = {"message ", "window ", "picture ", "button ", "sound ", "\x82\xA0\x82\xA2 ", "0123 "};
    std::vector<vorn::test::ArchiveFixtureEntry> entries;
    for (int i = 0; i < 200; ++i) {
      vorn::test::ArchiveFixtureEntry e;
      e.name = "data\\entry" + std::to_string(i) + (i % 2 ? ".ogg" : ".txt");
      // Odd indices become stored .ogg entries of random bytes, which do not compress; even
      // indices become .txt entries of repeated words, which compress well.
      e.stored = i % 2 == 1;
      // Sizes run from 300,000 to 699,999 bytes, about 500,000 on average, so 200 entries come to
      // roughly 100 MB.
      size_t size = 300000 + (rng() % 400000);
      e.content.reserve(size);
      while (e.content.size() < size) {
        if (e.stored) {
          e.content.push_back(static_cast<uint8_t>(rng()));
        } else {
          // A whole word is appended, which can run past the target size; the resize below trims
          // the content back to exactly that size.
          const char* w = words[rng() % 7];
          e.content.insert(e.content.end(), w, w + std::strlen(w));
        }
      }
      e.content.resize(size);
      totalPlain += static_cast<int64_t>(size);
      entries.push_back(std::move(e));
    }
    path = dir.Write("game.dat", vorn::test::FixtureArchiveBytes(entries, 102));
    vorn::TVrFileCollection c;
    c.OpenArchive(path);
    // Item i is paired with entries[i] for its plain size, so this relies on the collection
    // listing entries in the order the fixture wrote them.
    for (size_t i = 0; i < entries.size(); ++i) {
      const vorn::TVrFile* e = c.Item(static_cast<int>(i));
      names.push_back(e->Name());
      // Size bytes read from Offset are the entry's raw bytes in the file, so compressed entries
      // stay compressed here.
      std::vector<uint8_t> bytes(static_cast<size_t>(e->Size));
      c.Source()->ReadAt(e->Offset, bytes.data(), bytes.size());
      stored.push_back(std::move(bytes));
      isStored.push_back(e->Stored != 0);
      plainSize.push_back(entries[i].content.size());
    }
  }
};

// The function-local static builds the archive once, on first use, and both archive-reading
// benchmarks share it; the build runs before their timed loops.
BenchArchive& Archive() {
  static BenchArchive a;
  return a;
}

void BM_ArchiveLoadEveryEntry(benchmark::State& state) {
  BenchArchive& a = Archive();
  vorn::EngineState es;
  vorn::VrFileManagerOptions o;
  o.cdRoots = std::vector<std::string>{};
  vorn::TVrFileManager m(es, o);
  m.AddArchive("");
  m.AddArchive(a.path);
  // One stream is reused for every load in every iteration.
  vorn::MemoryStream target;
  for (auto _ : state) {
    for (const std::string& n : a.names) {
      m.LoadFile(target, n);
      benchmark::DoNotOptimize(target.Data().data());
    }
  }
  state.SetBytesProcessed(state.iterations() * a.totalPlain);
}
BENCHMARK(BM_ArchiveLoadEveryEntry)->Unit(benchmark::kMillisecond);

void BM_ReferenceInflateAndMemcpy(benchmark::State& state) {
  BenchArchive& a = Archive();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (size_t i = 0; i < a.stored.size(); ++i) {
      out.resize(a.plainSize[i]);
      if (a.isStored[i]) {
        std::memcpy(out.data(), a.stored[i].data(), a.stored[i].size());
      } else {
        // len goes in as the capacity of out and comes back as the number of bytes inflated.
        uLongf len = static_cast<uLongf>(out.size());
        uncompress(out.data(), &len, a.stored[i].data(), static_cast<uLong>(a.stored[i].size()));
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * a.totalPlain);
}
BENCHMARK(BM_ReferenceInflateAndMemcpy)->Unit(benchmark::kMillisecond);

// 200,000 small stored entries with names of a typical depth and length.
struct ManyEntryArchive {
  vorn::test::ScratchFolder dir;
  std::string path;
  // Size of the archive file, used both to size the reference's buffer and as bytes processed for
  // both open benchmarks.
  int64_t bytes = 0;

  ManyEntryArchive() {
    std::vector<vorn::test::ArchiveFixtureEntry> entries(200000);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Names are spread over 97 folders; for example, i = 200 gives "image\chara6\face200.png".
      entries[i].name = "image\\chara" + std::to_string(i % 97) + "\\face" + std::to_string(i) + ".png";
      // Each entry holds the low two bytes of its index.
      entries[i].content = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
      entries[i].stored = true;
    }
    std::vector<uint8_t> archive = vorn::test::FixtureArchiveBytes(entries, 102);
    bytes = static_cast<int64_t>(archive.size());
    path = dir.Write("game.dat", archive);
  }
};

ManyEntryArchive& ManyEntries() {
  static ManyEntryArchive a;
  return a;
}

void BM_ArchiveOpen200kEntries(benchmark::State& state) {
  ManyEntryArchive& a = ManyEntries();
  for (auto _ : state) {
    // A new collection each iteration, so the index is read from the file every time, and the
    // collection's destruction is timed as well.
    vorn::TVrFileCollection c;
    c.OpenArchive(a.path);
    benchmark::DoNotOptimize(c.Count());
  }
  state.SetBytesProcessed(state.iterations() * a.bytes);
}
BENCHMARK(BM_ArchiveOpen200kEntries)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadWholeFile(benchmark::State& state) {
  ManyEntryArchive& a = ManyEntries();
  // The buffer is allocated once, outside the loop, so only opening and reading the file are
  // timed.
  std::vector<char> buffer(static_cast<size_t>(a.bytes));
  for (auto _ : state) {
    std::ifstream in(a.path, std::ios::binary);
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * a.bytes);
}
BENCHMARK(BM_ReferenceReadWholeFile)->Unit(benchmark::kMillisecond);

}  // namespace
