// CD audio items and the choice of the drive.
#include "media/cdda_items.h"

#include <algorithm>
#include <cctype>

#include "media/voice_mixer.h"

namespace vorn {

namespace {

// The characters from the fourth one on must all be digits, and the first three are not checked.
// "CD_07" gives 7 and "CD_0" gives 0. Names of 3 or fewer characters, or more than 12, give -1,
// which also keeps the number within nine digits.
int TrackOf(const std::string& name) {
  if (name.size() <= 3 || name.size() > 12) return -1;
  int track = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    track = track * 10 + (name[i] - '0');
  }
  return track;
}

}  // namespace

TCddaItem::TCddaItem(TCddaManager& manager, const std::string& name)
    : TDMediaItem(manager), cdda_(manager), track_(TrackOf(name)) {}

TCddaItem::~TCddaItem() {
  // Only the current item has the player. Destroying it stops and closes the drive and clears the
  // manager's pointer, so the manager never points at a freed item.
  if (IsCurrent()) {
    cdda_.Player().Stop();
    cdda_.Player().Close();
    cdda_.SetCurrent(nullptr);
  }
}

bool TCddaItem::IsCurrent() const { return cdda_.Current() == this; }

bool TCddaItem::MakeCurrent() {
  if (IsCurrent()) return true;
  TCDP& player = cdda_.Player();
  // The old item's track is stopped and the current item cleared first, so a failure below leaves
  // no current item.
  player.Stop();
  cdda_.SetCurrent(nullptr);
  // Tracks are numbered from 1; "CD_0" and names without a number play nothing.
  if (track_ < 1 || !cdda_.OpenDrive() || track_ > player.TrackCount()) return false;
  cdda_.SetCurrent(this);
  player.SetRepeat(loop_);
  player.SetPlayList(track_);
  // The length is cached in milliseconds, but only in whole seconds.
  lengthMs_ = player.TrackLengthSeconds(track_) * 1000;
  return true;
}

void TCddaItem::ApplyVolume() {
  if (!IsCurrent() || !cdda_.Player().IsOpen()) return;
  // The CD line's volume: full at 0, silent at -5000 and below.
  const int v = std::clamp(volume_, -5000, 0);
  // -5000..0 is mapped linearly onto 0..32768: -2500 gives 16384, and -1000 gives 4000*32768/5000
  // = 26214.
  cdda_.Player().SetVolume((v + 5000) * 32768 / 5000);
}

void TCddaItem::SetAutoRepeat(bool repeat) {
  loop_ = repeat;
  if (IsCurrent()) cdda_.Player().SetRepeat(repeat);
}

void TCddaItem::SetVol(int32_t volume) {
  volume_ = volume;
  ApplyVolume();
}

int32_t TCddaItem::GetPosition() {
  if (!IsCurrent() || !cdda_.Player().IsOpen()) return 0;
  // The position only has whole-second resolution.
  return cdda_.Player().PositionSeconds() * 1000;
}

void TCddaItem::SetPosition(int32_t ms) {
  // Division truncates: 2999 ms gives 2 seconds, and a negative value is raised to 0 below or in
  // PlayFrom.
  const int seconds = ms / 1000;
  // While the item is playing, the track restarts at the new second. Otherwise the second is kept
  // for the next Play.
  if (IsCurrent() && cdda_.Player().IsOpen() && !paused_) {
    cdda_.Player().PlayFrom(seconds);
    ApplyVolume();
  } else {
    remembered_ = std::max(seconds, 0);
  }
}

int32_t TCddaItem::GetLen() {
  // -1 means not known yet. A failure returns 0 without caching it, so a later call tries the
  // drive again.
  if (lengthMs_ >= 0) return lengthMs_;
  if (track_ < 1 || !cdda_.OpenDrive() || track_ > cdda_.Player().TrackCount()) return 0;
  lengthMs_ = cdda_.Player().TrackLengthSeconds(track_) * 1000;
  return lengthMs_;
}

bool TCddaItem::IsPlaying() { return IsCurrent() && cdda_.Player().IsPlaying(); }

// A paused CD is stopped too, but it has not reached its end.
bool TCddaItem::IsEnd() { return IsCurrent() && !paused_ && !cdda_.Player().IsPlaying(); }

void TCddaItem::Play() {
  if (DeferPlay()) return;
  paused_ = false;
  if (!MakeCurrent()) return;
  // Play starts from the second kept by Pause or SetPosition.
  cdda_.Player().PlayFrom(remembered_ > 0 ? remembered_ : 0);
  ApplyVolume();
}

void TCddaItem::Pause() {
  if (IsCurrent() && cdda_.Player().IsPlaying()) {
    // Playback resumes one second before the reported position, never below 0: paused at 42 s, it
    // resumes at 41 s. Stopping drops the voice.
    remembered_ = std::max(cdda_.Player().PositionSeconds() - 1, 0);
    cdda_.Player().Stop();
  }
  // paused_ is set even when nothing was playing, so IsEnd reports false until the next Play.
  paused_ = true;
}

TCddaManager::TCddaManager(const MediaContext& context, std::unique_ptr<CdDriveList> drives)
    : context_(context), drives_(std::move(drives)), player_(*context.voices) {}

TCddaManager::~TCddaManager() {
  FreeItems();
  player_.Close();
}

TCddaItem* TCddaManager::AddItem(const std::string& name) { return Append(std::make_unique<TCddaItem>(*this, name)); }

void TCddaManager::Forget(TDMediaItem* item) {
  // Closing the drive means the next item reopens it through OpenDrive, which keeps the chosen
  // index.
  if (item == current_) {
    player_.Stop();
    player_.Close();
    current_ = nullptr;
  }
}

bool TCddaManager::OpenDrive() {
  if (player_.IsOpen()) return true;
  // While a search is running (driveIndex_ -2), a nested call fails at once instead of searching
  // again.
  if (!drives_ || driveIndex_ == -2) return false;
  const std::vector<std::string> names = drives_->Drives();
  // Once a drive is chosen, the same index is reopened. If the index is now out of range or the
  // open fails, the call fails without a new search.
  if (driveIndex_ >= 0) {
    if (driveIndex_ < static_cast<int>(names.size())) player_.Open(drives_->Open(names[driveIndex_]));
    return player_.IsOpen();
  }
  driveIndex_ = -2;
  for (size_t i = 0; i < names.size(); ++i) {
    // When the settings name a drive, only that name is tried.
    if (!context_.settings.cdDrive.empty() && names[i] != context_.settings.cdDrive) continue;
    std::unique_ptr<CdDrive> drive = drives_->Open(names[i]);
    // Drives that fail to open or report no tracks are skipped; the first drive with a track is
    // kept.
    if (drive && drive->TrackCount() >= 1) {
      driveIndex_ = static_cast<int>(i);
      player_.Open(std::move(drive));
      return true;
    }
  }
  // The index goes back to -1 so that a later call searches again.
  driveIndex_ = -1;
  return false;
}

}  // namespace vorn
