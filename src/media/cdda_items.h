// CD audio tracks ("CD_" followed by the track number): TCddaItem and TCddaManager, which
// owns the CD player, the current item and the chosen drive. Without a drive or a disc, or
// for a track the disc does not have, nothing plays and the length is 0.
#pragma once

#include <memory>
#include <string>

#include "media/cd_audio.h"
#include "media/media_context.h"
#include "media/media_item.h"

namespace vorn {

class TCddaManager;

class TCddaItem final : public TDMediaItem {
 public:
  TCddaItem(TCddaManager& manager, const std::string& name);
  ~TCddaItem() override;

  // The track number from the fourth character on; -1 when it is not a number.
  int Track() const { return track_; }
  bool GetAutoRepeat() override { return loop_; }
  void SetAutoRepeat(bool repeat) override;
  int32_t GetVol() override { return volume_; }
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsEnd() override;
  bool IsPlaying() override;
  bool IsPaused() override { return paused_; }
  void Play() override;
  void Pause() override;
  bool AtEnd() override { return IsEnd(); }

 private:
  bool IsCurrent() const;
  // Makes this the item on the player; false when nothing can be played for it.
  bool MakeCurrent();
  void ApplyVolume();

  TCddaManager& cdda_;
  int track_ = -1;
  bool loop_ = false;
  bool paused_ = false;
  int32_t volume_ = 0;
  int remembered_ = 0;  // seconds to play from
  int lengthMs_ = -1;   // cached track length
};

class TCddaManager final : public TMediaManager {
 public:
  // `drives` null: no CD audio at all.
  TCddaManager(const MediaContext& context, std::unique_ptr<CdDriveList> drives);
  ~TCddaManager() override;

  TCddaItem* AddItem(const std::string& name);
  TCDP& Player() { return player_; }
  TCddaItem* Current() const { return current_; }
  void SetCurrent(TCddaItem* item) { current_ = item; }
  // Opens the drive when it is not open: the chosen one, or (the first time) the drive the
  // settings name, else the first drive that reports at least one track. False when none.
  bool OpenDrive();
  // -1 not chosen yet, -2 being chosen, else the index in the drive list.
  int DriveIndex() const { return driveIndex_; }

 protected:
  void Forget(TDMediaItem* item) override;

 private:
  MediaContext context_;
  std::unique_ptr<CdDriveList> drives_;
  TCDP player_;
  TCddaItem* current_ = nullptr;
  int driveIndex_ = -1;
};

}  // namespace vorn
