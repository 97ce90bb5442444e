// Sound through the whole engine on the headless platform: --record-audio keeps what the
// mixers made, exactly the game clock's worth of samples, on both paths game.ini chooses;
// and the player executable writes the recording.
#include <gtest/gtest.h>

#include "media/media_layer.h"
#include "media/riff_wave.h"
#include "platform/native.h"
#include "shell/engine.h"
#include "shell/main_loop.h"
#include "support/game_folder.h"
#include "support/media_fixtures.h"
#include "support/player_process.h"

namespace vorn {
namespace {

struct Recording {
  PcmFormat format;
  std::vector<int16_t> samples;
};

Recording ReadRecording(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes) return {};
  MemoryStream s(*bytes);
  const RiffWaveInfo info = ReadRiffWave(s);
  Recording r;
  r.format = info.format;
  r.samples = testing::AsSamples(std::vector<uint8_t>(bytes->begin() + info.dataOffset,
                                                      bytes->begin() + info.dataOffset + info.dataSize));
  return r;
}

class RecordAudioTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    testing::GameSpec game;
    game.pages["main.vsb"] = "Wait\n";
    testing::WriteGameFolder(folder_.Path(), game);
    const std::vector<uint8_t> wave = WaveFile(PcmFormat::Pcm(44100, 2, 16),
                                               testing::AsBytes(std::vector<int16_t>(44100 * 2, 12000)));
    WriteFileAtomic(folder_.File("tone.wav"), wave.data(), wave.size());
    test::WriteTextFile(folder_.File("game.ini"),
                        std::string("[Sound]\nDirectSound=") + (GetParam() ? "1" : "0") + "\nDelayTime=100\n");
  }

  // Runs `frames` frames of 15 ms; the tone starts at volume -2500 before the first frame.
  Recording Run(uint32_t frames) {
    std::string why;
    BackendOptions options;
    EngineConfig config;
    config.gameArgs = {folder_.Path()};
    config.exeFolder = folder_.Path() + "/";
    config.gameIniPath = folder_.File("game.ini");
    config.recordAudioFile = folder_.File("out.wav");
    Engine engine(CreateHeadlessPlatform(options, why), config);
    engine.Start();
    EXPECT_FALSE(engine.State().TerminateRequested);
    TDMediaItem* tone = engine.Media()->AddSound("tone.wav");
    tone->SetVol(-2500);
    tone->Play();
    LoopOptions loop;
    loop.maxFrames = frames;
    EXPECT_EQ(RunMainLoop(engine, loop), frames);
    engine.FinalizeEngine();
    EXPECT_EQ(engine.ExitStatus(), 0);
    return ReadRecording(folder_.File("out.wav"));
  }

  test::TempFolder folder_;
};

TEST_P(RecordAudioTest, TheRecordingHoldsTheGameClocksSamplesAtTheVolumesScale) {
  const Recording r = Run(40);
  EXPECT_EQ(r.format, PcmFormat::Pcm(44100, 2, 16));
  // 40 frames of 15 ms: 600 ms of game clock, 26 460 frames exactly.
  ASSERT_EQ(r.samples.size(), 26460u * 2);
  // The wave mixer halves the tone at -2500; the sound buffers take it down by 25 dB.
  const int expected = GetParam() ? 12000 * 1843 / 32768 : 6000;
  EXPECT_EQ(testing::Peak(r.samples, 0, 13000), expected);
  EXPECT_EQ(testing::Peak(r.samples, 1, 13000), expected);
  // Nothing sounds before the first mixing step.
  EXPECT_EQ(testing::Peak(r.samples, 0, 0, 200), 0);
}

TEST_P(RecordAudioTest, TheSameRunRecordsTheSameSamples) {
  const Recording a = Run(30);
  const Recording b = Run(30);
  EXPECT_EQ(a.samples, b.samples);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, RecordAudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DirectSound" : "WaveMixer"; });

TEST(RecordAudioE2e, ThePlayerWritesTheRecording) {
  test::TempFolder folder;
  testing::GameSpec game;
  game.pages["main.vsb"] = "Wait\n";
  testing::WriteGameFolder(folder.Path(), game);
  const std::string out = folder.File("run.wav");
  const test::ProcessResult r = test::RunProcess(
      VORN_PLAYER_EXE, {"--headless", "--frames", "25", "--frame-ms", "20", "--record-audio", out, folder.Path()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Recording rec = ReadRecording(out);
  EXPECT_EQ(rec.samples.size(), 25u * 20 * 441 / 10 * 2);
  // A recording that cannot be written fails the run, naming the file.
  const test::ProcessResult bad = test::RunProcess(
      VORN_PLAYER_EXE, {"--headless", "--frames", "2", "--record-audio", folder.File("no/such/x.wav"), folder.Path()});
  EXPECT_NE(bad.exitStatus, 0);
  EXPECT_NE(bad.err.find("x.wav"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace vorn
