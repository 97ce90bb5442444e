// vorn_fuzz_seeds OUTDIR SOURCEDIR: writes the seed corpus of every fuzz target, one folder
// per target (OUTDIR/page, OUTDIR/png, ...), from the project's own writers and compilers and
// the demo game's page sources. Run by the build; nothing of it is checked in.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "media/riff_wave.h"
#include "resources/archive.h"
#include "resources/stream.h"
#include "script/page_compiler.h"
#include "support/media_encoders.h"
#include "support/gale_fixtures.h"
#include "support/reader_seeds.h"
#include "support/test_components.h"

namespace fs = std::filesystem;
using namespace vorn;
using testing::SeedBytes;

namespace {

void WriteSeeds(const fs::path& out, const std::string& target, const std::vector<SeedBytes>& seeds) {
  const fs::path folder = out / target;
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream f(folder / ("seed-" + std::to_string(i)), std::ios::binary);
    f.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    if (!f) throw std::runtime_error("cannot write " + (folder / ("seed-" + std::to_string(i))).string());
  }
}

SeedBytes Prefixed(std::initializer_list<uint8_t> head, const SeedBytes& body) {
  SeedBytes out(head);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The archive-from-file target's layouts (see archive_file_fuzz.cpp).
std::vector<SeedBytes> ArchiveFileSeeds() {
  std::vector<SeedBytes> seeds;
  for (int version : {0, 99, 100, 101, 102}) seeds.push_back(Prefixed({0}, testing::ArchiveSeed(version)));
  const SeedBytes archive = testing::ArchiveSeed(102);
  // An executable with the archive appended behind its trailer.
  MemoryStream exe;
  const SeedBytes code(48, 0x90);
  exe.Write(code.data(), code.size());
  exe.Write(archive.data(), archive.size());
  WriteExecutableTrailer(exe, static_cast<int64_t>(code.size()));
  seeds.push_back(Prefixed({1}, exe.Data()));
  // The index in the side file: the archive serves as both index and data.
  SeedBytes side = Prefixed({2, static_cast<uint8_t>(archive.size()), static_cast<uint8_t>(archive.size() >> 8)}, archive);
  side.insert(side.end(), archive.begin(), archive.end());
  seeds.push_back(side);
  seeds.push_back(Prefixed({3}, archive));
  return seeds;
}

// The demo game's pages, compiled together as the build compiles them.
std::vector<SeedBytes> DemoPages(const fs::path& sourceDir) {
  PageCompiler compiler;
  for (const auto& e : fs::directory_iterator(sourceDir / "examples/demo/pages")) {
    if (e.path().extension() != ".vps") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    compiler.AddSource(e.path().stem().string() + ".vsb", e.path().string(), text.str());
  }
  std::vector<SeedBytes> seeds;
  for (const auto& page : compiler.Compile()) seeds.push_back(page->SaveToBytes());
  return seeds;
}

// The test scene saved at the current version and at the oldest; the first byte picks the
// version the target reads at (an index into its version list: 13 is 140, 0 is 101).
std::vector<SeedBytes> SavedBasesSeeds() {
  std::vector<SeedBytes> seeds;
  for (auto [index, version] : {std::pair{uint8_t{13}, 140}, std::pair{uint8_t{0}, 101}}) {
    SeedBytes seed{index};
    const std::vector<uint8_t> bytes = test::SavedScene(version);
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

// Wave files of every layout the mixer's table takes: 8 and 16 bits, mono and stereo, 44 100
// and 22 050 Hz; short, so the fuzzer spends its time on the headers.
std::vector<SeedBytes> WaveSeeds() {
  std::vector<SeedBytes> seeds;
  for (uint16_t bits : {8, 16})
    for (uint16_t channels : {1, 2})
      for (uint32_t rate : {44100u, 22050u}) {
        const PcmFormat format = PcmFormat::Pcm(rate, channels, bits);
        std::vector<uint8_t> samples = testing::AsBytes(testing::Sine(rate, channels, 64, 9000));
        if (bits == 8) {
          std::vector<uint8_t> narrow;
          for (size_t i = 1; i < samples.size(); i += 2) narrow.push_back(static_cast<uint8_t>(samples[i] + 128));
          samples = std::move(narrow);
        }
        seeds.push_back(WaveFile(format, samples));
      }
  return seeds;
}

// The probing target's inputs: a first byte of 0 for sound (wave, Ogg Vorbis, Windows Media
// audio), 1 for video (Windows Media video with sound, MPEG-4 in AVI).
std::vector<SeedBytes> MediaProbeSeeds() {
  std::vector<SeedBytes> seeds;
  const std::vector<int16_t> tone = testing::Sine(22050, 1, 2205, 9000);
  seeds.push_back(Prefixed({0}, WaveSeeds().front()));
  seeds.push_back(Prefixed({0}, testing::OggVorbisFile(tone, 22050, 1)));
  seeds.push_back(Prefixed({0}, testing::WmaFile(tone, 22050, 1)));
  testing::VideoClip clip;
  clip.width = 16;
  clip.height = 16;
  clip.colours = {0xff0000, 0x00ff00, 0x0000ff};
  clip.withSound = true;
  seeds.push_back(Prefixed({1}, testing::VideoFile(clip)));
  clip.withSound = false;
  clip.container = "avi";
  seeds.push_back(Prefixed({1}, testing::VideoFile(clip)));
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vorn_fuzz_seeds OUTDIR SOURCEDIR\n";
    return 2;
  }
  try {
    const fs::path out = argv[1];
    std::vector<SeedBytes> archives;
    for (int version : {0, 99, 100, 101, 102}) archives.push_back(testing::ArchiveSeed(version));
    WriteSeeds(out, "archive_memory", archives);
    WriteSeeds(out, "archive_file", ArchiveFileSeeds());
    WriteSeeds(out, "project", testing::ProjectSeeds());
    std::vector<SeedBytes> pages = testing::PageSeeds();
    for (SeedBytes& demo : DemoPages(argv[2])) pages.push_back(std::move(demo));
    WriteSeeds(out, "page", pages);
    WriteSeeds(out, "page_run", pages);
    WriteSeeds(out, "expression", testing::ExpressionSeeds());
    for (const char* format : {"bmp", "tga", "png", "jpeg", "gif"}) WriteSeeds(out, format, testing::PictureSeeds(format));
    std::vector<SeedBytes> icons = testing::PictureSeeds("ico");
    for (SeedBytes& cursor : testing::PictureSeeds("cur")) icons.push_back(std::move(cursor));
    WriteSeeds(out, "ico", icons);
    WriteSeeds(out, "markup", testing::MarkupSeeds());
    WriteSeeds(out, "vizaze_stream", testing::MessageTextSeeds());
    WriteSeeds(out, "saved_bases", SavedBasesSeeds());
    WriteSeeds(out, "riff_wave", WaveSeeds());
    WriteSeeds(out, "media_probe", MediaProbeSeeds());
    WriteSeeds(out, "read_list", testing::ReadListSeeds());
    WriteSeeds(out, "message_window", testing::MessageWindowSeeds());
    WriteSeeds(out, "gale", testing::GaleMutationSeeds());
    std::ofstream(out / "seeds.stamp") << "seeds written\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vorn_fuzz_seeds: " << e.what() << "\n";
    return 1;
  }
}
