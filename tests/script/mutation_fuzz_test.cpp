// Mutation fuzzing of the script readers: page files of several versions holding every kind
// of command, and the project file (with its typed variables and folder list) at old and new
// versions. Damaged input may only raise the engine's errors.
#include <gtest/gtest.h>

#include "resources/binary_reader.h"
#include "resources/stream.h"
#include "script/command_state.h"
#include "script/page.h"
#include "script/page_compiler.h"
#include "script/project_setting.h"
#include "support/mutation_fuzz.h"
#include "support/reader_seeds.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

constexpr int kIterations = 2000;
constexpr uint64_t kSeed = 20261211;

void ReadPage(const std::vector<uint8_t>& bytes) {
  TPage page;
  page.LoadFromBytes("main.vsb", bytes);
}

FuzzFormat PageFormat() { return {"page file", testing::PageSeeds(), ReadPage}; }

FuzzFormat ProjectFormat() {
  return {"project file", testing::ProjectSeeds(), [](const std::vector<uint8_t>& bytes) {
            TProjectSetting s;
            s.LoadFromBytes(bytes);
          }};
}

// The authoring side's text readers (vornc): page sources and the project description.
FuzzFormat PageSourceFormat() {
  FuzzFormat f{"page source", {}, [](const std::vector<uint8_t>& bytes) {
                 CompilePageSource(std::string(bytes.begin(), bytes.end()))->SaveToBytes();
               }};
  for (const std::string& source : testing::SeedPageSources()) f.seeds.emplace_back(source.begin(), source.end());
  return f;
}

FuzzFormat ProjectSourceFormat() {
  const std::string text =
      "version = 116\ntitle = \"Demo\"\nscreen = 640x480\nfullscreen = 800x600\nstart = start.vsb\n"
      "end = end.vsb\nregistry = VornDemo\nid = 7\nkeepstatus = 1\nneverask = .wav.ogg\ntoolbar = 1\n"
      "diskmessage = \"disk %d\"\n// note\nvar int score = 0\nvar real r = 1.5\nvar flag f = TRUE\n"
      "var string s = \"x\"\nfolder data\\ = 2\n";
  return {"project source", {std::vector<uint8_t>(text.begin(), text.end())}, [](const std::vector<uint8_t>& bytes) {
            CompileProjectSource(std::string(bytes.begin(), bytes.end())).SaveToBytes();
          }};
}

FuzzFormat CommandStateFormat() {
  MemoryStream m;
  BinaryWriter w(m);
  WriteCommandStateTag(w);
  w.I32(7);
  return {"command state tag", {m.Data()}, [](const std::vector<uint8_t>& bytes) {
            MemoryView v(bytes);
            BinaryReader r(v, "state");
            ReadCommandStateTag(r);
          }};
}

// Inputs the fuzzing found, kept as fixed cases: each must end (quickly) in "ok" or the
// engine's error.
struct KnownCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* outcome;
};

TEST(ScriptMutationFuzz, KnownDamagedPages) {
  const std::vector<KnownCase> cases = {
      // Version 116, result type 1, 0x7FFFFFFF property sets of 0 bytes, no commands: the sets
      // beyond the known kinds hold nothing, so there is nothing to step through one by one.
      {"two billion empty property sets", {116, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}, "ok"},
  };
  for (const KnownCase& c : cases)
    EXPECT_EQ(testing::ReadOutcome({c.what, {}, ReadPage}, c.bytes), c.outcome) << c.what;
}

TEST(ScriptMutationFuzz, DamagedFilesRaiseOnlyEngineErrors) {
  testing::RunMutationFuzzAll({PageFormat(), ProjectFormat(), CommandStateFormat(), PageSourceFormat(), ProjectSourceFormat()},
                             kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
