// The track decoder and the CD player.
#include "media/cd_audio.h"

#include <algorithm>
#include <cstring>

namespace vorn {

// The size is the track's sector count times the sector size, with a negative count from the drive
// taken as 0; for example, 750 sectors (ten seconds) give 1 764 000 bytes. The one-sector buffer
// is reused by every Read.
CdTrackDecoder::CdTrackDecoder(CdDrive& drive, int track) : drive_(drive), track_(track) {
  size_ = int64_t{std::max(drive.TrackSectors(track), 0)} * static_cast<int64_t>(kCdSectorBytes);
  sector_.resize(kCdSectorBytes);
}

int64_t CdTrackDecoder::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, size_);
  // The position is clamped to 0..size_ and then rounded down to a whole output frame, so later
  // reads always start on a sample boundary of both channels.
  position_ = position - position % static_cast<int64_t>(kOutputFrameBytes);
  return position_;
}

size_t CdTrackDecoder::Read(void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  // The request is cut to what is left of the track and then to whole frames. At the end, where
  // position_ equals size_, nothing is wanted and 0 is returned.
  size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), size_ - position_));
  want -= want % kOutputFrameBytes;
  size_t got = 0;
  while (got < want) {
    // Each pass reads the whole sector that holds position_ and copies from the offset up to the
    // sector's end or the request's end. For example, position 2000 with 1000 bytes wanted copies
    // 352 bytes from sector 0 and then 648 bytes from sector 1.
    const int64_t sector = position_ / static_cast<int64_t>(kCdSectorBytes);
    const size_t offset = static_cast<size_t>(position_ % static_cast<int64_t>(kCdSectorBytes));
    if (!drive_.ReadSectors(track_, static_cast<int32_t>(sector), 1, sector_.data())) {
      // Once size_ is shrunk, later Reads return 0 and later Seeks clamp here. Bytes already
      // copied in this call are still returned.
      size_ = position_;  // an unreadable sector ends the track here
      break;
    }
    const size_t take = std::min(want - got, kCdSectorBytes - offset);
    std::memcpy(out + got, sector_.data() + offset, take);
    got += take;
    position_ += static_cast<int64_t>(take);
  }
  return got;
}

TCDP::~TCDP() { Close(); }

void TCDP::Open(std::unique_ptr<CdDrive> drive) {
  // Any voice that is reading the old drive is removed before that drive is replaced.
  Close();
  drive_ = std::move(drive);
}

void TCDP::DropVoice() {
  if (voice_) voices_.Remove(voice_);
  voice_ = nullptr;
}

void TCDP::Close() {
  // The voice goes before the drive, since its decoder holds a reference to the drive.
  DropVoice();
  drive_.reset();
}

int TCDP::TrackCount() { return drive_ ? drive_->TrackCount() : 0; }

int TCDP::TrackLengthSeconds(int track) {
  if (!drive_ || track < 1 || track > drive_->TrackCount()) return 0;
  // Integer division truncates: 4 000 sectors give 53 seconds.
  return drive_->TrackSectors(track) / 75;  // 75 sectors a second
}

void TCDP::SetRepeat(bool repeat) {
  repeat_ = repeat;
  if (voice_) voices_.SetLooping(voice_, repeat);
}

void TCDP::PlayFrom(int second) {
  DropVoice();
  // The previous voice is already dropped, so asking for a missing or data track also stops what
  // was playing.
  if (!drive_ || track_ < 1 || track_ > drive_->TrackCount() || !drive_->IsAudioTrack(track_)) return;
  voice_ = voices_.Add(std::make_unique<CdTrackDecoder>(*drive_, track_));
  voices_.SetLooping(voice_, repeat_);
  voices_.SetLinearGain(voice_, volume_);
  // A negative second starts at the track's beginning.
  voices_.SetPositionMs(voice_, int64_t{std::max(second, 0)} * 1000);
  voices_.Play(voice_);
}

void TCDP::Stop() { DropVoice(); }

bool TCDP::IsPlaying() const { return voice_ && voices_.IsPlaying(voice_); }

int TCDP::PositionSeconds() const { return voice_ ? static_cast<int>(voices_.PositionMs(voice_) / 1000) : 0; }

void TCDP::SetVolume(int q15) {
  // Q15 gain, where 32768 is unity and 0 is silence.
  volume_ = std::clamp(q15, 0, 32768);
  if (voice_) voices_.SetLinearGain(voice_, volume_);
}

}  // namespace vorn
