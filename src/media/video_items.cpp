// Video items: the clock, the frames, the sound track and the overlay.
#include "media/video_items.h"

#include <algorithm>

#include "media/audio_output.h"
#include "media/ffmpeg_audio.h"
#include "resources/error.h"
#include "resources/vr_file_manager.h"

namespace vorn {

const char* const kBadVideoDataMessage =
    "\x83\x72\x83\x66\x83\x49\x83\x66\x81\x5b\x83\x5e\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7";

// Now() reads the sound output's clock, so the output is opened before anything else. A decode
// failure is reported twice: its reason goes out as a warning, and kBadVideoDataMessage is raised.
// The sound track gets its own OpenRange, so the picture decoder and the sound decoder each read
// their own range. Only EFormatError makes the item silent; any other error from opening the sound
// leaves the constructor.
TFfmpegVideoItem::TFfmpegVideoItem(TVideoManager& manager, const std::string& name, bool capture,
                                   const MediaContext& context)
    : TVideoItem(manager), context_(context), capture_(capture) {
  // The video's clock is the sound output's.
  context.output->Open();
  try {
    video_ = std::make_unique<FfmpegVideoDecoder>(context.files->OpenRange(name), name);
  } catch (const EFormatError& e) {
    context.Warn(e.what());
    throw EVornError(kBadVideoDataMessage);
  }
  // The sound track, read through a range of its own; a video without one is silent.
  try {
    voice_ = context.voices->Add(std::make_unique<FfmpegAudioDecoder>(context.files->OpenRange(name), name));
  } catch (const EFormatError&) {
    voice_ = nullptr;
  }
}

// The mixer owns the voice, so only the mixer's Remove destroys it.
TFfmpegVideoItem::~TFfmpegVideoItem() {
  if (voice_) context_.voices->Remove(voice_);
}

int64_t TFfmpegVideoItem::Now() const { return context_.output->NowMs(); }

// The clock only runs while the item is playing, not paused and not ended; otherwise the position
// is just base_. For example, with base_ 1000 and startClock_ 5000, a clock reading of 5250 gives
// 1250 ms.
int64_t TFfmpegVideoItem::Position() const {
  int64_t at = base_;
  if (playing_ && !paused_ && !ended_) at += static_cast<uint32_t>(Now() - startClock_);
  return at;
}

int32_t TFfmpegVideoItem::GetPan() { return pan_; }
int32_t TFfmpegVideoItem::GetVol() { return volume_; }

void TFfmpegVideoItem::SetPan(int32_t pan) {
  pan_ = pan;
  if (voice_) context_.voices->SetPan(voice_, pan);
}

void TFfmpegVideoItem::SetVol(int32_t volume) {
  volume_ = volume;
  if (voice_) context_.voices->SetVolume(voice_, volume);
}

// The int64 position is capped at INT32_MAX so it fits the int32 interface.
int32_t TFfmpegVideoItem::GetPosition() { return static_cast<int32_t>(std::min<int64_t>(Position(), INT32_MAX)); }

// Negative targets become 0. Picture and sound are moved to the same millisecond and the clock
// restarts from now. Playing and paused flags stay as they were.
void TFfmpegVideoItem::Restart(int64_t ms) {
  base_ = std::max<int64_t>(ms, 0);
  startClock_ = Now();
  ended_ = false;
  video_->Seek(base_);
  if (voice_) context_.voices->SetPositionMs(voice_, base_);
}

// The new frame is shown at once, even while paused.
void TFfmpegVideoItem::SetPosition(int32_t ms) {
  Restart(ms);
  ShowFrame();
}

int32_t TFfmpegVideoItem::GetLen() { return static_cast<int32_t>(std::min<int64_t>(video_->DurationMs(), INT32_MAX)); }

// The clock restarts only when the item was stopped or paused. A second Play on a running item
// therefore does not move its position. Pause stored the position in base_, so a resume continues
// from there.
void TFfmpegVideoItem::Play() {
  if (ended_) Restart(0);
  if (!playing_ || paused_) startClock_ = Now();
  playing_ = true;
  paused_ = false;
  if (voice_) context_.voices->Play(voice_);
  ShowFrame();
}

// The position must be taken before paused_ is set. Once paused_ is set, Position() returns base_
// alone and the time played since startClock_ would be lost.
void TFfmpegVideoItem::Pause() {
  base_ = Position();
  paused_ = true;
  if (voice_) context_.voices->Pause(voice_);
}

// A frame is converted only when the decoder moved to a new one. needPaint_ therefore marks real
// changes.
void TFfmpegVideoItem::ShowFrame() {
  if (video_->AdvanceTo(Position())) {
    video_->ConvertCurrent(frame_, bits_);
    haveFrame_ = true;
    needPaint_ = true;
  }
}

// When looping, Restart seeks the voice to 0 and clears its end, and Play starts it again.
// Otherwise base_ is pinned at the later of the duration and the last frame's end, so GetPosition
// reports the end after the clock stops.
void TFfmpegVideoItem::Tick() {
  if (!playing_ || paused_ || ended_) return;
  ShowFrame();
  // The end: no frame is left and the last one's time is over.
  const int64_t at = Position();
  if (video_->Exhausted() && at >= video_->CurrentEndMs()) {
    if (loop_) {
      Restart(0);
      if (voice_) context_.voices->Play(voice_);
      ShowFrame();
    } else {
      base_ = std::max<int64_t>(video_->DurationMs(), video_->CurrentEndMs());
      ended_ = true;
    }
  }
}

// Reading the flag clears it, so each new frame is reported once.
bool TFfmpegVideoItem::NeedPaint() {
  const bool need = needPaint_;
  needPaint_ = false;
  return need;
}

void TFfmpegVideoItem::SetRect(const TRect& source, const TRect& dest) {
  source_ = source;
  dest_ = dest;
}

// A surface is handed out only in capture mode, and only after the first frame was decoded.
const TCustomDIBX* TFfmpegVideoItem::GetDC() { return capture_ && haveFrame_ ? &frame_ : nullptr; }

// Only 15, 16 and 32 bits are kept; any other depth becomes 32. The current frame is converted
// again so it matches the new depth.
void TFfmpegVideoItem::SetFrameBitCount(int bits) {
  if (bits != 15 && bits != 16) bits = 32;
  if (bits == bits_) return;
  bits_ = bits;
  if (haveFrame_) video_->ConvertCurrent(frame_, bits_);
}

bool TFfmpegVideoItem::ShowsOverlay() {
  return !capture_ && visible_ && haveFrame_ && dest_.right > dest_.left && dest_.bottom > dest_.top;
}

// The frame follows the screen's depth. If the conversion did not reach that depth, nothing is
// drawn. An empty source rectangle means the whole frame.
void TFfmpegVideoItem::DrawOverlay(TCustomDIBX& screen) {
  if (!ShowsOverlay()) return;
  if (screen.BitCount() != bits_) SetFrameBitCount(screen.BitCount());
  if (frame_.BitCount() != screen.BitCount()) return;
  const TRect source = source_.right > source_.left && source_.bottom > source_.top ? source_ : frame_.Bounds();
  screen.StretchDraw(dest_, frame_, 255, false, false, false, source);
}

// Both item classes play the same way; only the settings choose which one is made.
TVideoItem* TVideoManager::AddItem(const std::string& name, bool capture) {
  if (context_.settings.useWmp) return Append(std::make_unique<TWmVideoItem>(*this, name, capture, context_));
  return Append(std::make_unique<TDsVideoItem>(*this, name, capture, context_));
}

void TVideoManager::TickAll() {
  for (size_t i = 0; i < Count(); ++i) static_cast<TVideoItem*>(Item(i))->Tick();
}

void TVideoManager::DrawOverlays(TCustomDIBX& screen) {
  for (size_t i = 0; i < Count(); ++i) static_cast<TVideoItem*>(Item(i))->DrawOverlay(screen);
}

bool TVideoManager::ShowsOverlays() {
  for (size_t i = 0; i < Count(); ++i)
    if (static_cast<TVideoItem*>(Item(i))->ShowsOverlay()) return true;
  return false;
}

}  // namespace vorn
