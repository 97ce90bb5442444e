// Mutation fuzzing of the text engine's readers: compiled message text at every version, the
// markup itself, and a page's save record. Each damaged input is read, expanded, laid out
// and revealed; it may only raise the engine's errors.
#include <gtest/gtest.h>

#include <stdexcept>

#include "params/param_collection.h"
#include "resources/error.h"
#include "resources/stream.h"
#include "support/mutation_fuzz.h"
#include "support/reader_seeds.h"
#include "text_test_util.h"

namespace vorn {
namespace {

using testing::FuzzFormat;

constexpr int kIterations = 2000;
constexpr uint64_t kSeed = 20261214;


// Reads like the player: expand, lay out every page, reveal each for a while.
void Exercise(TViZaze& z) {
  TParamCollection vars;
  vars.CreateVariable("n", PT_INT, SCOPE_GLOBAL)->Value().SetInt(3);
  z.eventsEnabled = true;
  z.onEvent = [](const std::string&) {};
  z.ExpandVariables(0, -1, true, &vars);
  TWdPages pages;
  z.Layout(pages, 0, -1, TTextMetrics());
  for (TWdPage& p : pages) {
    p.Reset();
    p.SetOpacity(true);
    for (int i = 0; i < 20; ++i) p.Step(z, 17);
    p.HoverLink(z, 5, 5);
  }
  z.CollapseVariables(0, -1);
}

TViZaze Settings() {
  TViZaze z;
  z.width = 60;
  z.height = 40;
  z.waitRate = 256;
  z.fadeTime = 20;
  return z;
}

FuzzFormat StreamFormat() {
  FuzzFormat f{"message text", {}, [](const std::vector<uint8_t>& bytes) {
                 TViZaze z = Settings();
                 z.LoadStream(bytes);
                 Exercise(z);
                 z.SaveStream(101);
               }};
  f.seeds = testing::MessageTextSeeds();
  return f;
}

FuzzFormat MarkupFormat() {
  FuzzFormat f{"markup", {}, [](const std::vector<uint8_t>& bytes) {
                 TViZaze z = Settings();
                 try {
                   z.Parse(std::string(bytes.begin(), bytes.end()), 50);
                 } catch (const EVornError&) {
                   // An A tag without HREF: the glyphs before it are shown.
                 }
                 Exercise(z);
                 // What the compiler writes must read back as written.
                 const std::vector<uint8_t> compiled = z.SaveStream();
                 TViZaze back;
                 back.LoadStream(compiled);
                 if (back.SaveStream() != compiled) throw std::logic_error("compiled text does not read back");
               }};
  f.seeds = testing::MarkupSeeds();
  return f;
}

FuzzFormat PageRecordFormat() {
  auto layout = [](TViZaze& z, TWdPages& pages) {
    testing::ParseUtf8(z, testing::SeedMarkupTexts()[0]);
    z.Layout(pages, 0, -1, TTextMetrics());
  };
  FuzzFormat f{"page record", {}, [layout](const std::vector<uint8_t>& bytes) {
                 TViZaze z = Settings();
                 TWdPages pages;
                 layout(z, pages);
                 MemoryView v(bytes);
                 BinaryReader r(v, "page");
                 for (TWdPage& p : pages) {
                   p.LoadState(r, z);
                   for (int i = 0; i < 10; ++i) p.Step(z, 17);
                 }
               }};
  TViZaze z = Settings();
  TWdPages pages;
  layout(z, pages);
  MemoryStream m;
  BinaryWriter w(m);
  for (TWdPage& p : pages) {
    p.Reset();
    p.SetOpacity(true);
    for (int i = 0; i < 5; ++i) p.Step(z, 17);
    p.SaveState(w);
  }
  f.seeds.push_back(m.Data());
  return f;
}

TEST(TextMutationFuzz, DamagedInputRaisesOnlyEngineErrors) {
  testing::RunMutationFuzzAll({StreamFormat(), MarkupFormat(), PageRecordFormat()}, kIterations, kSeed);
}

}  // namespace
}  // namespace vorn
