// The system's CD drives through libcdio: audio tracks are read sector by sector.
#include <cdio/cdio.h>
#include <cdio/cd_types.h>
#include <cdio/logging.h>

#include <mutex>

#include "media/cd_audio.h"

namespace vorn {

namespace {

class CdioDrive final : public CdDrive {
 public:
  // Callers number tracks 1..count_, and first_ is libcdio's number for the first track. An
  // invalid track count becomes 0, which makes every track invalid.
  explicit CdioDrive(CdIo_t* cdio) : cdio_(cdio) {
    first_ = cdio_get_first_track_num(cdio_);
    const track_t count = cdio_get_num_tracks(cdio_);
    count_ = count == CDIO_INVALID_TRACK ? 0 : count;
  }
  // The drive owns the libcdio handle and destroys it with itself.
  ~CdioDrive() override { cdio_destroy(cdio_); }

  int TrackCount() override { return count_; }
  bool IsAudioTrack(int track) override {
    return Valid(track) && cdio_get_track_format(cdio_, Number(track)) == TRACK_FORMAT_AUDIO;
  }
  int32_t TrackSectors(int track) override {
    if (!Valid(track)) return 0;
    const lsn_t start = cdio_get_track_lsn(cdio_, Number(track));
    const lsn_t last = cdio_get_track_last_lsn(cdio_, Number(track));
    // Both ends are counted, so LSN 150 to 449 gives 300 sectors. Any invalid LSN or a reversed
    // range gives 0, which means unknown.
    return start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start ? 0 : last - start + 1;
  }
  bool ReadSectors(int track, int32_t sector, int count, uint8_t* out) override {
    // The sector is relative to the track's first LSN. Reads that would run past the track's last
    // sector, such as sector 299 with count 2 on a 300-sector track, are refused.
    if (!Valid(track) || sector < 0 || count <= 0 || sector + count > TrackSectors(track)) return false;
    const lsn_t start = cdio_get_track_lsn(cdio_, Number(track));
    return cdio_read_audio_sectors(cdio_, out, start + sector, static_cast<uint32_t>(count)) == DRIVER_OP_SUCCESS;
  }

 private:
  bool Valid(int track) const { return track >= 1 && track <= count_; }
  // This maps the caller's number onto libcdio's: with first_ 2, track 3 is disc track 4.
  track_t Number(int track) const { return static_cast<track_t>(first_ + track - 1); }
  CdIo_t* cdio_;
  int first_ = 1;
  int count_ = 0;
};

class CdioDriveList final : public CdDriveList {
 public:
  CdioDriveList() {
    static std::once_flag once;
    // The library-wide default log level is set above the assert level once per process, so
    // libcdio prints nothing. call_once keeps concurrent constructors from racing on it.
    std::call_once(once, [] { cdio_loglevel_default = static_cast<cdio_log_level_t>(CDIO_LOG_ASSERT + 1); });
  }
  std::vector<std::string> Drives() override {
    std::vector<std::string> names;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    // The device list is null-terminated, and a null list gives no names. The names are copied
    // before the list is freed.
    for (char** p = list; p && *p; ++p) names.emplace_back(*p);
    cdio_free_device_list(list);
    return names;
  }
  std::unique_ptr<CdDrive> Open(const std::string& device) override {
    CdIo_t* cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    if (!cdio) return nullptr;
    return std::make_unique<CdioDrive>(cdio);
  }
};

}  // namespace

std::unique_ptr<CdDriveList> CreateCdioDriveList() { return std::make_unique<CdioDriveList>(); }

}  // namespace vorn
