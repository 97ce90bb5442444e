// Media items and managers over generated game files: the two Ogg/wave paths, volume and
// pan scales, pausing by the managers, switched-off managers, the latched end, the wave
// mixer's millisecond conversions, CD audio on fake drives, MIDI on a fake sequencer, and
// damaged files.
#include <gtest/gtest.h>

#include <map>

#include "media/media_layer.h"
#include "media/ogg_stream.h"
#include "media/riff_wave.h"
#include "resources/cp932.h"
#include "resources/error.h"
#include "support/media_fixtures.h"

namespace vorn {
namespace {

using testing::MediaWorld;

// Builds a 16-bit PCM wave whose every sample on every channel holds value, frames times channels
// samples in all, so 44100 frames at the default rate is one second of stereo and any peak heard
// is value scaled by the item's volume or pan.
std::vector<uint8_t> ConstantWave(int16_t value, uint32_t frames, uint32_t rate = 44100, uint16_t channels = 2) {
  return WaveFile(PcmFormat::Pcm(rate, channels, 16),
                  testing::AsBytes(std::vector<int16_t>(static_cast<size_t>(frames) * channels, value)));
}

// Only the output path changes between worlds built here; delayTime stays 100 in every one.
MediaSettings Settings(bool directSound) {
  MediaSettings s;
  s.directSound = directSound;
  s.delayTime = 100;
  return s;
}

// With directSound false, AddSound hands back the wave-mixer item and opens the mixer's output at
// once. Volume -2500 halves the amplitude on this path (10000 to 5000), where the sound buffers
// would take 25 dB off.
TEST(MediaItems, DirectSoundOffPlaysOggAndWaveThroughTheWaveMixerWithoutPan) {
  MediaWorld world(Settings(false));
  world.Put("a.wav", ConstantWave(10000, 44100));
  TDMediaItem* item = world.media->AddSound("a.wav");
  ASSERT_NE(dynamic_cast<TOggWaveItem*>(item), nullptr);
  EXPECT_TRUE(world.media->Ogg().WavOut().IsOpen());
  // The pan is not kept on this path, so even a full left pan reads back as 0.
  item->SetPan(-10000);
  EXPECT_EQ(item->GetPan(), 0);
  item->SetVol(-2500);
  EXPECT_EQ(item->GetVol(), -2500);
  item->Play();
  const std::vector<int16_t> heard = world.Listen(200);
  // Half amplitude on both channels: the pan is ignored.
  EXPECT_EQ(testing::Peak(heard, 0), 5000);
  EXPECT_EQ(testing::Peak(heard, 1), 5000);
  // On the wave mixer -6000 gives silence, so a peak of 0 shows the new volume has reached the
  // output.
  item->SetVol(-6000);
  world.Listen(300);  // what was queued at the old volume plays out
  EXPECT_EQ(testing::Peak(world.Listen(100), 0), 0);
}

// With directSound true the item plays through the sound buffers, and volume and pan both count in
// hundredths of a decibel.
TEST(MediaItems, DirectSoundOnPlaysThroughTheSoundBuffersWithDecibelsAndPan) {
  MediaWorld world(Settings(true));
  world.Put("a.wav", ConstantWave(10000, 44100));
  TDMediaItem* item = world.media->AddSound("a.wav");
  ASSERT_NE(dynamic_cast<TOggItem*>(item), nullptr);
  item->SetVol(-2500);
  item->Play();
  std::vector<int16_t> heard = world.Listen(100);
  // -25 dB: 10000 x 10^(-25/20) = 562.
  EXPECT_EQ(testing::Peak(heard, 0), 562);
  EXPECT_EQ(testing::Peak(heard, 1), 562);
  item->SetVol(0);
  // The right channel goes to 10000 x 10^(-10/20) = 3162 while the left keeps full level.
  item->SetPan(-1000);  // to the left: the right channel loses 10 dB
  // The first window after a change is thrown away, so that the one measured is wholly mixed at
  // the new settings.
  world.Listen(100);
  heard = world.Listen(100);
  EXPECT_EQ(testing::Peak(heard, 0), 10000);
  EXPECT_EQ(testing::Peak(heard, 1), 3162);
  item->SetPan(20000);  // clamped: the left channel is silent
  EXPECT_EQ(item->GetPan(), 10000);
  world.Listen(100);
  heard = world.Listen(100);
  EXPECT_EQ(testing::Peak(heard, 0), 0);
  EXPECT_EQ(testing::Peak(heard, 1), 10000);
}

TEST(MediaItems, PauseAllPausesOnlyWhatPlaysAndResumeAllExactlyThat) {
  // The same checks run on both paths, and directSound is streamed into each failure to tell them
  // apart.
  for (bool directSound : {true, false}) {
    MediaWorld world(Settings(directSound));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) world.Put(name, ConstantWave(1000, 44100 * 4));
    TDMediaItem* playing = world.media->AddSound("a.wav");
    TDMediaItem* paused = world.media->AddSound("b.wav");
    TDMediaItem* idle = world.media->AddSound("c.wav");
    playing->Play();
    paused->Play();
    paused->Pause();
    // A short listen puts the playing item past its start before the managers pause anything.
    world.Listen(50);
    // Only items that were playing get PausedByManager, so ResumeAll restarts the one item and
    // leaves the user-paused and the never-started items as they were.
    world.media->PauseAll();
    EXPECT_TRUE(playing->IsPaused());
    EXPECT_TRUE(playing->PausedByManager);
    EXPECT_FALSE(paused->PausedByManager);
    EXPECT_FALSE(idle->PausedByManager);
    world.media->ResumeAll();
    EXPECT_FALSE(playing->IsPaused()) << directSound;
    EXPECT_TRUE(playing->IsPlaying()) << directSound;
    EXPECT_TRUE(paused->IsPaused()) << directSound;
    EXPECT_FALSE(idle->IsPlaying()) << directSound;
  }
}

// Switching the sound off pauses what plays. A Play asked for meanwhile is held as a manager
// pause, and switching back on starts it together with the items it paused. An item that was never
// played stays idle throughout.
TEST(MediaItems, SoundSwitchedOffResumesExactlyWhatPlayedAndStartsWhatWasAskedMeanwhile) {
  MediaWorld world(Settings(true));
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) world.Put(name, ConstantWave(1000, 44100 * 4));
  TDMediaItem* a = world.media->AddSound("a.wav");
  TDMediaItem* b = world.media->AddSound("b.wav");
  a->Play();
  world.Listen(50);
  world.media->SetSoundOn(false);
  EXPECT_FALSE(world.media->SoundOn());
  EXPECT_TRUE(a->IsPaused());
  // Started while switched off: nothing plays yet, it waits for the switch.
  TDMediaItem* c = world.media->AddSound("c.wav");
  c->Play();
  EXPECT_FALSE(c->IsPlaying());
  EXPECT_TRUE(c->PausedByManager);
  world.media->SetSoundOn(false);  // no change
  world.media->SetSoundOn(true);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_FALSE(b->IsPlaying());
  // The window's pause does nothing on a switched-off manager.
  world.media->SetSoundOn(false);
  world.media->ResumeAll();
  EXPECT_TRUE(a->IsPaused());
}

TEST(MediaItems, TheLatchedEndIsReportedOnceEachTimeTheEndIsReached) {
  MediaWorld world(Settings(true));
  // 4410 frames at 44100 Hz is 100 ms, so each 400 ms listen runs well past the end.
  world.Put("a.ogg", ConstantWave(1000, 4410));  // 100 ms; the content decides the decoder
  world.Put("b.wma", testing::WmaFile(testing::Sine(44100, 2, 4410, 8000), 44100, 2));
  for (const char* name : {"a.ogg", "b.wma"}) {
    TDMediaItem* item = world.media->AddSound(name);
    item->Play();
    world.Listen(400);
    // The managers look at the end without using the latch up.
    world.media->PauseAll();
    world.media->ResumeAll();
    // The first IsEnd after the end reports true and clears the latch, so the second call reads
    // false.
    EXPECT_TRUE(item->IsEnd()) << name;
    EXPECT_FALSE(item->IsEnd()) << name;
    EXPECT_FALSE(item->IsPlaying()) << name;
    // Setting the position to 0 plays the item again, and reaching the end sets the latch once
    // more.
    item->SetPosition(0);
    world.Listen(400);
    EXPECT_TRUE(item->IsEnd()) << name << " after playing again";
    EXPECT_FALSE(item->IsEnd()) << name;
    // Removing the item leaves the managers empty before the next file is tried.
    world.media->RemoveItem(item);
  }
}

// 22050 frames a second at 2 bytes each make 44100 bytes a second, and the 88200 bytes written
// last 2000 ms.
TEST(MediaItems, OggWaveItemsConvertMillisecondsAndBytes) {
  MediaWorld world(Settings(false));
  // 22 050 Hz mono 16-bit: 44 100 bytes a second.
  world.Put("a.wav", ConstantWave(0, 22050 * 2, 22050, 1));
  auto* item = dynamic_cast<TOggWaveItem*>(world.media->AddSound("a.wav"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->BytesPerSecond(), 44100);
  EXPECT_EQ(item->GetLen(), 2000);
  // 1001 ms times 44.1 bytes per ms is 44144.1, which becomes 44144, an even offset and so a whole
  // 2-byte frame.
  item->SetPosition(1001);  // 44144.1 bytes -> 44144, a whole frame
  EXPECT_EQ(item->Buffer()->ReadPos(), 44144);
  // Converting 44144 bytes back gives 1000.997 ms, and the item reports 1001.
  EXPECT_EQ(item->GetPosition(), 1001);
  // A negative position clamps to 0.
  item->SetPosition(-5);
  EXPECT_EQ(item->GetPosition(), 0);
  // 250 ms is 11025 bytes, which is odd, so the buffer keeps 11024. The item still reports the 250
  // ms it was given.
  item->SetRepeatPos(250);
  EXPECT_EQ(item->Buffer()->RepeatPos(), 11024);  // 11025 bytes, aligned down
  EXPECT_EQ(item->GetRepeatPos(), 250);
  // Auto-repeat is passed on to the buffer's loop flag.
  item->SetAutoRepeat(true);
  EXPECT_TRUE(item->Buffer()->Looping());
}

TEST(MediaItems, DamagedOrMissingFilesGiveAClearErrorAndNoItem) {
  // The engine's message is kept in CP932 and compared here as the bytes it converts to.
  const std::string bad = Cp932ToUtf8(kBadSoundDataMessage);
  EXPECT_EQ(bad, "\xE3\x82\xB5\xE3\x82\xA6\xE3\x83\xB3\xE3\x83\x89\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF"
                 "\xE3\x81\x8C\xE4\xB8\x8D\xE6\xAD\xA3\xE3\x81\xA7\xE3\x81\x99");
  for (bool directSound : {true, false}) {
    MediaWorld world(Settings(directSound));
    std::vector<uint8_t> ogg = testing::OggVorbisFile(testing::Sine(44100, 2, 44100, 8000), 44100, 2);
    ogg.resize(60);  // the headers cut short
    world.Put("cut.ogg", ogg);
    // 5000 copies of one byte value and no header of any kind.
    world.Put("noise.wav", std::vector<uint8_t>(5000, 0x5A));
    // A file of zero bytes.
    world.Put("empty.wav", {});
    world.Put("noise.wma", std::vector<uint8_t>(5000, 0x33));
    for (const char* name : {"cut.ogg", "noise.wav", "empty.wav", "noise.wma"}) {
      try {
        world.media->AddSound(name);
        ADD_FAILURE() << name << " made an item";
      } catch (const EVornError& e) {
        EXPECT_EQ(std::string(e.what()), kBadSoundDataMessage) << name;
      }
    }
    EXPECT_EQ(world.warnings.size(), 4u) << "each failure names its reason once";
    // A name with no file behind it throws too.
    EXPECT_THROW(world.media->AddSound("missing.ogg"), EVornError);
    // No failed load leaves an item behind in either manager.
    EXPECT_EQ(world.media->Ogg().Count() + world.media->Wmp().Count(), 0u);
    // A name that no manager claims gives nullptr rather than an error.
    EXPECT_EQ(world.media->AddSound("a.mp3"), nullptr) << "no manager takes that name";
  }
}

// ---- CD audio ---------------------------------------------------------------------------

// A drive whose sector s of track t holds the constant sample 100 x t.
class FakeDrive final : public CdDrive {
 public:
  // sectors holds one sector count per track, in track order.
  explicit FakeDrive(std::vector<int32_t> sectors) : sectors_(std::move(sectors)) {}
  int TrackCount() override { return static_cast<int>(sectors_.size()); }
  bool IsAudioTrack(int) override { return true; }
  // Tracks are numbered from 1, and .at throws for any track outside the list.
  int32_t TrackSectors(int track) override { return sectors_.at(static_cast<size_t>(track - 1)); }
  bool ReadSectors(int track, int32_t, int count, uint8_t* out) override {
    auto* samples = reinterpret_cast<int16_t*>(out);
    // The start sector is ignored: every sector read gets count times kCdSectorBytes / 2 samples
    // of the same value, and the read always succeeds.
    std::fill(samples, samples + count * kCdSectorBytes / 2, static_cast<int16_t>(100 * track));
    return true;
  }

 private:
  std::vector<int32_t> sectors_;
};

// Maps each device name to the sector counts of the disc in that drive.
class FakeDrives final : public CdDriveList {
 public:
  explicit FakeDrives(std::map<std::string, std::vector<int32_t>> discs) : discs_(std::move(discs)) {}
  std::vector<std::string> Drives() override {
    std::vector<std::string> names;
    // A std::map iterates its keys in order, so the drive names come back sorted.
    for (const auto& [name, tracks] : discs_) names.push_back(name);
    return names;
  }
  std::unique_ptr<CdDrive> Open(const std::string& device) override {
    // opens counts each drive the manager opens, and .at throws for an unknown device.
    ++opens;
    return std::make_unique<FakeDrive>(discs_.at(device));
  }
  int opens = 0;

 private:
  std::map<std::string, std::vector<int32_t>> discs_;
};

TEST(CddaItems, TracksTheDiscDoesNotHavePlayNothing) {
  // The first drive has no tracks; the second has two (2 s and 1 s).
  auto drives = std::make_unique<FakeDrives>(std::map<std::string, std::vector<int32_t>>{{"a", {}}, {"b", {150, 75}}});
  MediaWorld world(Settings(true), nullptr, std::move(drives));
  // The manager settles on the second drive, index 1, because the first has no tracks; the disc
  // there has no track 3, so the item plays nothing and has length 0.
  TDMediaItem* three = world.media->AddSound("CD_3");
  three->Play();
  EXPECT_FALSE(three->IsPlaying());
  EXPECT_EQ(three->GetLen(), 0);
  EXPECT_EQ(world.media->Cdda().DriveIndex(), 1);
  // Names with no usable track number still make items, but they never play or end.
  for (const char* name : {"CD_0", "CD_", "CD_x1", "CD_-1"}) {
    TDMediaItem* item = world.media->AddSound(name);
    item->Play();
    EXPECT_FALSE(item->IsPlaying()) << name;
    EXPECT_EQ(item->GetLen(), 0) << name;
    EXPECT_FALSE(item->IsEnd()) << name;
  }
  TDMediaItem* two = world.media->AddSound("CD_2");
  // 75 sectors make one second of audio, so GetLen is 1000 ms.
  EXPECT_EQ(two->GetLen(), 1000);
  two->SetVol(-2500);  // the CD line at half
  two->Play();
  EXPECT_TRUE(two->IsPlaying());
  // Track 2 holds samples of 200, and the halved line gives a peak of 100.
  EXPECT_EQ(testing::Peak(world.Listen(100), 0), 100);
}

TEST(CddaItems, APausedCdDoesNotReportItsEndAndALoopFlagCanBeCleared) {
  auto drives = std::make_unique<FakeDrives>(std::map<std::string, std::vector<int32_t>>{{"a", {75}}});
  MediaWorld world(Settings(true), nullptr, std::move(drives));
  TDMediaItem* one = world.media->AddSound("CD_1");
  // The item's auto-repeat is passed on to the player's repeat flag, and clearing it later clears
  // the flag.
  one->SetAutoRepeat(true);
  one->Play();
  world.Listen(200);
  EXPECT_TRUE(world.media->Cdda().Player().Repeat());
  one->SetAutoRepeat(false);
  EXPECT_FALSE(world.media->Cdda().Player().Repeat());
  // A paused track is neither playing nor at its end.
  one->Pause();
  EXPECT_FALSE(one->IsPlaying());
  EXPECT_FALSE(one->IsEnd());
  one->Play();
  // 1500 ms is more than the one-second track, so playback reaches the end.
  world.Listen(1500);
  EXPECT_TRUE(one->IsEnd());
  world.media->RemoveItem(one);
  // Removing the last CD item closes the player.
  EXPECT_FALSE(world.media->Cdda().Player().IsOpen());
}

// ---- MIDI -------------------------------------------------------------------------------

struct SequencerLog {
  // Every call the fake receives, in order, for comparison with the expected sequence.
  std::vector<std::string> calls;
  // The last percent set for each controller number.
  std::map<int, int> percent;
  // The loop flag is kept in the log, so it can still be read after the manager has swapped
  // sequencers.
  bool looping = false;
};

class FakeSequencer final : public MidiSequencer {
 public:
  explicit FakeSequencer(SequencerLog& log) : log_(log) {}
  void Load(const std::vector<uint8_t>& data) override {
    log_.calls.push_back("Load " + std::to_string(data.size()));
    playing_ = false;
  }
  // Every file reports 1234 ms, whatever bytes it was given.
  int32_t Length() override { return 1234; }
  bool Open(int device) override {
    log_.calls.push_back("Open " + std::to_string(device));
    return open_ = true;
  }
  bool IsOpen() const override { return open_; }
  void Close() override {
    log_.calls.push_back("Close");
    open_ = false;
  }
  void Prepare() override { log_.calls.push_back("Prepare"); }
  void PlayFrom(int32_t ms) override {
    log_.calls.push_back("PlayFrom " + std::to_string(ms));
    playing_ = true;
    position_ = ms;
  }
  void Stop() override {
    log_.calls.push_back("Stop");
    playing_ = false;
  }
  bool IsPlaying() override { return playing_; }
  // This sequencer never reports an end of its own.
  bool IsEnd() override { return false; }
  int32_t Position() override { return position_; }
  bool Looping() override { return log_.looping; }
  void SetLooping(bool loop) override { log_.looping = loop; }
  void SetControllerPercent(int controller, int percent) override { log_.percent[controller] = percent; }
  std::vector<std::string> DeviceNames() override { return {"synth"}; }
  // Public so a test can set the position the sequencer will report.
  int32_t position_ = 0;

 private:
  SequencerLog& log_;
  bool open_ = false;
  bool playing_ = false;
};

TEST(MidiItems, TheSequencerGetsTheFileThePortAndTheVolume) {
  SequencerLog log;
  // Each sequencer the manager creates writes into the same log.
  MediaWorld world(Settings(true), [&log] { return std::make_unique<FakeSequencer>(log); });
  world.Put("a.mid", {'M', 'T', 'h', 'd'});
  TMidiManager& midi = world.media->Midi();
  // The ports are the MIDI mapper and the fake's single device. Index 7 is past both, yet its name
  // still comes back as the mapper's.
  EXPECT_EQ(midi.PortCount(), 2);
  EXPECT_EQ(midi.PortName(0), kMidiMapperName);
  EXPECT_EQ(midi.PortName(7), kMidiMapperName);
  EXPECT_EQ(Cp932ToUtf8(kMidiMapperName), "MIDI\xE3\x83\x9E\xE3\x83\x83\xE3\x83\x91\xE3\x83\xBC");
  TDMediaItem* item = world.media->AddSound("a.mid");
  EXPECT_EQ(item->GetLen(), 1234) << "measured with a sequencer of its own";
  log.calls.clear();
  item->SetAutoRepeat(true);  // before the item is current
  item->SetVol(-3000);
  item->Play();
  // Playing loads the 4 bytes and opens device -1, which is port 0, the mapper. Prepare comes
  // before PlayFrom 0.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Load 4", "Open -1", "Prepare", "PlayFrom 0"}));
  // VolumePercent maps -3000 to 70 on controller 7. The table below matches 100 + volume / 100,
  // clamped to the range 0 to 100.
  EXPECT_EQ(log.percent[7], 70);
  // The repeat flag set before Play still reaches the sequencer once the item is current.
  EXPECT_TRUE(log.looping);
  EXPECT_TRUE(item->IsPlaying());
  // A new port: the music moves there from where it was.
  static_cast<FakeSequencer*>(midi.Sequencer())->position_ = 500;
  log.calls.clear();
  // Asking for port 9 selects index 1, the synth. The sequencer is stopped and closed, device 0 is
  // opened, and play goes on from 500 ms without loading the file again.
  midi.SelectPort(9);
  EXPECT_EQ(midi.CurrentPortIndex(), 1);
  EXPECT_EQ(midi.CurrentPort(), "synth");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Stop", "Close", "Open 0", "Prepare", "PlayFrom 500"}));
  item->Pause();
  EXPECT_EQ(item->GetPosition(), 500);
  for (auto [volume, percent] : {std::pair{0, 100}, std::pair{-10000, 0}, std::pair{-20000, 0}, std::pair{500, 100}})
    EXPECT_EQ(TMidiItem::VolumePercent(volume), percent) << volume;
  world.media->RemoveItem(item);
  // Removing the item closes the sequencer.
  EXPECT_EQ(log.calls.back(), "Close");
}

// With no sequencer factory the item plays nothing and has no length, and the only port left is
// the mapper.
TEST(MidiItems, WithoutASequencerMidiPlaysNothing) {
  MediaWorld world(Settings(true));
  world.Put("a.mid", {'M', 'T', 'h', 'd'});
  TDMediaItem* item = world.media->AddSound("a.mid");
  item->Play();
  EXPECT_FALSE(item->IsPlaying());
  EXPECT_EQ(item->GetLen(), 0);
  EXPECT_EQ(world.media->Midi().PortCount(), 1);
}

}  // namespace
}  // namespace vorn
