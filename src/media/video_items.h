// Video: TDsVideoItem (the default path) and TWmVideoItem (game.ini UseWMP) play any video
// FFmpeg decodes. Frames are decoded on the main thread when the manager's TickAll runs, so
// a headless run shows the same frame at the same tick every time; the sound track plays
// through the sound-buffer mixer. In capture mode the frame is handed to the video
// component as a surface (GetDC); in overlay mode the item draws itself over the composed
// screen (TVideoManager::DrawOverlays, which the engine calls after composing a frame).
#pragma once

#include <memory>
#include <string>

#include "graphics/dibx.h"
#include "media/ffmpeg_video.h"
#include "media/media_context.h"
#include "media/media_item.h"
#include "media/voice_mixer.h"

namespace vorn {

class TVideoManager;

// "ビデオデータが不正です": a video that cannot be decoded.
extern const char* const kBadVideoDataMessage;

// The playback both video item classes share.
class TFfmpegVideoItem : public TVideoItem {
 public:
  // Raises the file manager's error for a missing file and kBadVideoDataMessage (with the
  // reason as a warning) for data that holds no decodable picture.
  TFfmpegVideoItem(TVideoManager& manager, const std::string& name, bool capture, const MediaContext& context);
  ~TFfmpegVideoItem() override;

  bool GetAutoRepeat() override { return loop_; }
  void SetAutoRepeat(bool repeat) override { loop_ = repeat; }
  int32_t GetPan() override;
  int32_t GetVol() override;
  void SetPan(int32_t pan) override;
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsEnd() override { return ended_; }
  bool IsPlaying() override { return playing_ && !paused_ && !ended_; }
  bool IsPaused() override { return paused_; }
  void Play() override;
  void Pause() override;
  bool AtEnd() override { return ended_; }

  int32_t GetSourceHeight() override { return video_->Height(); }
  int32_t GetSourceWidth() override { return video_->Width(); }
  bool GetVisible() override { return visible_; }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool NeedPaint() override;
  void SetRect(const TRect& source, const TRect& dest) override;
  const TCustomDIBX* GetDC() override;
  void Tick() override;
  void SetFrameBitCount(int bits) override;
  void DrawOverlay(TCustomDIBX& screen) override;
  bool ShowsOverlay() override;
  bool Capturing() const override { return capture_; }

 private:
  int64_t Now() const;
  int64_t Position() const;
  void Restart(int64_t ms);
  void ShowFrame();

  const MediaContext& context_;
  std::unique_ptr<FfmpegVideoDecoder> video_;
  SoundVoice* voice_ = nullptr;  // null: the video has no sound
  TDIBX frame_;
  bool haveFrame_ = false;
  int bits_ = 32;
  bool capture_;
  bool visible_ = false;
  bool needPaint_ = false;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool ended_ = false;
  int64_t base_ = 0;       // position at startClock_ (ms)
  int64_t startClock_ = 0;  // the mixers' clock when it last started or moved
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  TRect source_{};
  TRect dest_{};
};

class TDsVideoItem final : public TFfmpegVideoItem {
 public:
  using TFfmpegVideoItem::TFfmpegVideoItem;
};

class TWmVideoItem final : public TFfmpegVideoItem {
 public:
  using TFfmpegVideoItem::TFfmpegVideoItem;
};

class TVideoManager final : public TMediaManager {
 public:
  explicit TVideoManager(const MediaContext& context) : TMediaManager(false), context_(context) {}
  ~TVideoManager() override { FreeItems(); }

  // TWmVideoItem with UseWMP, else TDsVideoItem.
  TVideoItem* AddItem(const std::string& name, bool capture);
  // Display-mode changes need nothing here; kept for the callers' order of steps.
  void Suspend() {}
  void Resume() {}
  // Once per main-loop frame: every item decodes up to its time.
  void TickAll();
  // After a frame was composed: the overlay-mode items draw over it.
  void DrawOverlays(TCustomDIBX& screen);
  // True when an overlay-mode item is visible with a frame: the screen must then be shown
  // each frame with the overlays drawn over a copy of the composition (the composition
  // itself stays as the bases painted it, so their dirty rectangles remain right).
  bool ShowsOverlays();

 private:
  MediaContext context_;
};

}  // namespace vorn
