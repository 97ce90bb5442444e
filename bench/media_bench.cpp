// Sound: mixing 8 simultaneous streams in the wave mixer and in the sound-buffer mixer, as
// seconds of audio per second of one core (its inverse is the fraction of a core the mixing
// takes), beside the reference of copying the same source bytes with memcpy; and decoding an
// Ogg Vorbis and a Windows Media audio stream, as multiples of real time.
#include <benchmark/benchmark.h>

#include <cstring>

#include "media/ffmpeg_audio.h"
#include "media/ogg_stream.h"
#include "media/vorbis_decoder.h"
#include "media/voice_mixer.h"
#include "media/wav_out.h"
#include "support/media_fixtures.h"

namespace {

using namespace vorn;

constexpr int kStreams = 8;
constexpr uint32_t kSeconds = 5;

std::vector<uint8_t> Tone(uint32_t rate, int channels) {
  return testing::AsBytes(testing::Sine(rate, channels, rate * kSeconds, 6000));
}

// One chunk (100 ms) of 8 looping streams of mixed formats and volumes per iteration.
void BM_WaveMixerEightStreams(benchmark::State& state) {
  testing::PacedOutput out;
  TWavOut mixer(*out.output, 100);
  std::vector<std::unique_ptr<TOggStream>> streams;
  const PcmFormat formats[] = {PcmFormat::Pcm(44100, 2, 16), PcmFormat::Pcm(44100, 1, 16),
                               PcmFormat::Pcm(22050, 2, 16), PcmFormat::Pcm(22050, 1, 8)};
  for (int i = 0; i < kStreams; ++i) {
    const PcmFormat& f = formats[i % 4];
    const std::vector<int16_t> s = testing::Sine(f.samplesPerSec, f.channels, f.samplesPerSec * kSeconds, 6000);
    std::vector<uint8_t> bytes = testing::AsBytes(s);
    if (f.bitsPerSample == 8) {
      bytes.resize(s.size());
      for (size_t k = 0; k < s.size(); ++k) bytes[k] = static_cast<uint8_t>((s[k] >> 8) + 128);
    }
    streams.push_back(std::make_unique<TOggStream>(std::make_unique<testing::MemoryPcm>(f, bytes)));
    TWavBuffer* b = mixer.AddBuffer(f, streams.back().get());
    b->SetLooping(true);
    b->SetVolume(i % 2 ? 128 : 256);
    b->Play();
  }
  std::vector<int16_t> chunk(mixer.ChunkBytes() / 2);
  for (auto _ : state) {
    std::lock_guard<std::mutex> hold(mixer.Lock());
    benchmark::DoNotOptimize(mixer.MixInto(chunk.data()));
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.1, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WaveMixerEightStreams);

// The reference: copying 8 chunks' worth of output bytes.
void BM_MemcpyEightChunks(benchmark::State& state) {
  const size_t bytes = 17640;
  std::vector<uint8_t> src(bytes * kStreams, 1), dst(bytes * kStreams);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.1, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyEightChunks);

// 8 voices with volume and pan through the sound-buffer mixer and the paced output: 40 ms of
// audio (one chunk, its rendering included) per iteration.
void BM_SoundBufferMixerEightStreams(benchmark::State& state) {
  testing::PacedOutput out;
  VoiceMixer voices(*out.output);
  for (int i = 0; i < kStreams; ++i) {
    SoundVoice* v = voices.Add(std::make_unique<testing::MemoryPcm>(OutputFormat(), Tone(44100, 2)));
    voices.SetLooping(v, true);
    voices.SetVolume(v, -300 * i);
    voices.SetPan(v, 1000 * (i - 4));
    voices.Play(v);
  }
  for (auto _ : state) out.Advance(40);
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.04, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundBufferMixerEightStreams);

void DecodeAll(PcmDecoder& d) {
  std::vector<uint8_t> block(65536);
  d.Seek(0);
  while (d.Read(block.data(), block.size()) > 0) {
  }
}

// 5 s of 44.1 kHz stereo Ogg Vorbis per iteration; audio_s_per_s is the multiple of real time.
void BM_DecodeOggVorbis(benchmark::State& state) {
  const std::vector<uint8_t> file = testing::OggVorbisFile(testing::Sine(44100, 2, 44100 * kSeconds, 8000), 44100, 2);
  VorbisDecoder d(std::make_unique<MemoryStream>(file));
  for (auto _ : state) DecodeAll(d);
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOggVorbis)->Unit(benchmark::kMillisecond);

// 5 s of 44.1 kHz stereo Windows Media audio per iteration.
void BM_DecodeWindowsMediaAudio(benchmark::State& state) {
  const std::vector<uint8_t> file = testing::WmaFile(testing::Sine(44100, 2, 44100 * kSeconds, 8000), 44100, 2);
  FfmpegAudioDecoder d(std::make_unique<MemoryStream>(file), "bench.wma");
  for (auto _ : state) DecodeAll(d);
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeWindowsMediaAudio)->Unit(benchmark::kMillisecond);

}  // namespace
