// Speed of the text engine on a 2,000-character Japanese message with ruby and tags: parsing
// the markup, laying the glyphs out into pages, and both, reported per character. Beside
// them, in the same run, a plain CP932 decode of the same markup bytes as the reference of a
// minimal pass over every character.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "resources/cp932.h"
#include "resources/sjis_string.h"
#include "text/vizaze.h"

namespace {

using namespace vorn;

constexpr int kChars = 2000;

// Markup (CP932) of about kChars visible characters: sentences with ruby, colours, bold,
// waits and line breaks, as a message of a game would have them.
struct Message {
  std::string markup;
  int chars = 0;
  Message() {
    const std::string sentences[] = {
        Utf8ToCp932("「<RUBY VALUE=きょう>今日</RUBY>は<FONT COLOR=#FF8040>いい天気</FONT>ですね」と、彼女は言った。"),
        Utf8ToCp932("<B>窓の外</B>では、<RUBY VALUE=さくら>桜</RUBY>の花びらが<WAIT VALUE=120>ゆっくりと</WAIT>舞っている。"),
        Utf8ToCp932("僕は<FONT SIZE=16>少しだけ</FONT>考えてから、「そうだね」と答えた。<BR>"),
    };
    const std::string plain[] = {
        Utf8ToCp932("「今日はいい天気ですね」と、彼女は言った。"),
        Utf8ToCp932("窓の外では、桜の花びらがゆっくりと舞っている。"),
        Utf8ToCp932("僕は少しだけ考えてから、「そうだね」と答えた。"),
    };
    for (int i = 0; chars < kChars; ++i) {
      markup += sentences[i % 3];
      chars += JLength(plain[i % 3]);
    }
  }
};

const Message& Text() {
  static const Message m;
  return m;
}

void Setup(TViZaze& z) {
  z.width = 480;
  z.height = 120;
  z.fontSize = 20;
  z.lineSpace = 4;
}

void PerChar(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Text().chars);
  state.counters["per_char"] = benchmark::Counter(static_cast<double>(Text().chars),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseMarkup(benchmark::State& state) {
  TViZaze z;
  Setup(z);
  for (auto _ : state) {
    z.Parse(Text().markup, 50);
    benchmark::DoNotOptimize(z.GlyphCount());
  }
  PerChar(state);
}
BENCHMARK(BM_ParseMarkup);

void BM_LayoutPages(benchmark::State& state) {
  TViZaze z;
  Setup(z);
  z.Parse(Text().markup, 50);
  const TTextMetrics metrics;
  for (auto _ : state) {
    TWdPages pages;
    z.Layout(pages, 0, -1, metrics);
    benchmark::DoNotOptimize(pages.data());
  }
  PerChar(state);
}
BENCHMARK(BM_LayoutPages);

void BM_ParseAndLayout(benchmark::State& state) {
  TViZaze z;
  Setup(z);
  const TTextMetrics metrics;
  for (auto _ : state) {
    z.Parse(Text().markup, 50);
    TWdPages pages;
    z.Layout(pages, 0, -1, metrics);
    benchmark::DoNotOptimize(pages.data());
  }
  PerChar(state);
}
BENCHMARK(BM_ParseAndLayout);

// Reference: decoding the same markup bytes to UTF-8, one character at a time.
void BM_ReferenceCp932Decode(benchmark::State& state) {
  for (auto _ : state) {
    std::string utf8 = Cp932ToUtf8(Text().markup);
    benchmark::DoNotOptimize(utf8.data());
  }
  PerChar(state);
}
BENCHMARK(BM_ReferenceCp932Decode);

// Reference: copying the same markup bytes.
void BM_ReferenceMemcpy(benchmark::State& state) {
  std::string copy(Text().markup.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), Text().markup.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
  }
  PerChar(state);
}
BENCHMARK(BM_ReferenceMemcpy);

}  // namespace
