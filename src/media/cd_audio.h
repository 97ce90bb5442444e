// CD audio: the drives (libcdio when the system has one; tests give their own), the player
// TCDP that plays one track of the disc by reading its audio sectors into the sound-buffer
// mixer (no analogue cable or drive-side playback is needed), and the PCM decoder over a
// track's sectors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/pcm_decoder.h"
#include "media/voice_mixer.h"

namespace vorn {

constexpr size_t kCdSectorBytes = 2352;  // 588 frames of 44 100 Hz 16-bit stereo

// One drive with a disc in it.
class CdDrive {
 public:
  virtual ~CdDrive() = default;
  virtual int TrackCount() = 0;                 // tracks numbered 1..count
  virtual bool IsAudioTrack(int track) = 0;
  virtual int32_t TrackSectors(int track) = 0;  // 0 when unknown
  // Reads `count` audio sectors of the track from `sector` (0 = its first); false on error.
  virtual bool ReadSectors(int track, int32_t sector, int count, uint8_t* out) = 0;
};

class CdDriveList {
 public:
  virtual ~CdDriveList() = default;
  // The CD drives of the system, in order (device names).
  virtual std::vector<std::string> Drives() = 0;
  // Null when the drive cannot be opened or holds no readable disc.
  virtual std::unique_ptr<CdDrive> Open(const std::string& device) = 0;
};

// The system's drives through libcdio.
std::unique_ptr<CdDriveList> CreateCdioDriveList();

// The audio of one track as PCM.
class CdTrackDecoder final : public PcmDecoder {
 public:
  CdTrackDecoder(CdDrive& drive, int track);
  const PcmFormat& Format() const override { return format_; }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return position_; }
  int64_t Seek(int64_t position) override;
  size_t Read(void* buffer, size_t n) override;

 private:
  CdDrive& drive_;
  int track_;
  PcmFormat format_ = OutputFormat();
  int64_t size_ = 0;
  int64_t position_ = 0;
  std::vector<uint8_t> sector_;
};

// TCDP: the CD player of the CD manager.
class TCDP {
 public:
  explicit TCDP(VoiceMixer& voices) : voices_(voices) {}
  ~TCDP();
  TCDP(const TCDP&) = delete;
  TCDP& operator=(const TCDP&) = delete;

  // Takes an opened drive (Close gives it up).
  void Open(std::unique_ptr<CdDrive> drive);
  bool IsOpen() const { return drive_ != nullptr; }
  void Close();
  int TrackCount();
  // Whole seconds; 0 when unknown.
  int TrackLengthSeconds(int track);
  void SetRepeat(bool repeat);
  bool Repeat() const { return repeat_; }
  // The play list: one track.
  void SetPlayList(int track) { track_ = track; }
  // Plays the play list's track from `second`.
  void PlayFrom(int second);
  void Stop();
  bool IsPlaying() const;
  int PositionSeconds() const;
  // Q15 gain on the CD's sound (the mixer line's volume).
  void SetVolume(int q15);

 private:
  void DropVoice();
  VoiceMixer& voices_;
  std::unique_ptr<CdDrive> drive_;
  SoundVoice* voice_ = nullptr;
  int track_ = 0;
  bool repeat_ = false;
  int volume_ = 32768;
};

}  // namespace vorn
