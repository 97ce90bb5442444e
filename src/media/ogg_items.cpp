// Ogg and wave items and their manager.
#include "media/ogg_items.h"

#include <algorithm>

#include "media/sound_decoder.h"
#include "resources/error.h"
#include "resources/numeric.h"
#include "resources/vr_file_manager.h"

namespace vorn {

namespace {

// The game's file as a decoder, or "サウンドデータが不正です" with the reason as a warning.
std::unique_ptr<PcmDecoder> OpenItemDecoder(const MediaContext& context, const std::string& name) {
  // The range is opened outside the try, so an error from the file manager (such as a missing
  // file) reaches the caller unchanged and no warning is written.
  std::unique_ptr<Stream> range = context.files->OpenRange(name);
  try {
    return OpenSoundDecoder(std::move(range), name);
  } catch (const EVornError& e) {
    // The decoder's own reason goes out as a warning; the caller only sees the general bad-data
    // error raised next.
    context.Warn(e.what());
    throw EVornError(kBadSoundDataMessage);
  }
}

}  // namespace

TCustomOggItem::TCustomOggItem(TOggManager& manager, std::string name)
    : TDMediaItem(manager), name_(std::move(name)) {}

// ---- TOggItem ---------------------------------------------------------------------------

TOggItem::TOggItem(TOggManager& manager, const std::string& name, const MediaContext& context)
    : TVoiceItem<TCustomOggItem>(*context.voices, OpenItemDecoder(context, name), manager, name) {}

// ---- TOggWaveItem -----------------------------------------------------------------------

int OggWaveVolume(int32_t volume) {
  // Volumes are clamped to -5000..0 first, so anything below -5000 gives 0 and anything above 0
  // gives 256; for example -2500 becomes (2500 × 256) / 5000 = 128.
  volume = std::clamp(volume, -5000, 0);
  return ((volume + 5000) * 256) / 5000;
}

TOggWaveItem::TOggWaveItem(TOggManager& manager, const std::string& name, const MediaContext& context,
                           TWavOut& mixer)
    : TCustomOggItem(manager, name), mixer_(mixer) {
  // As in OpenItemDecoder, an error from opening the range is not caught here and passes through
  // without a warning.
  std::unique_ptr<Stream> range = context.files->OpenRange(name);
  std::string detail;
  try {
    stream_ = std::make_unique<TOggStream>(std::move(range), LowerExtension(name) == ".ogg", name, &detail);
  } catch (const EVornError&) {
    // On failure TOggStream has written its decoder's reason into `detail`, and the error it
    // raised is passed on as it is.
    context.Warn(detail);
    throw;
  }
  // The mixer is given a raw pointer to the stream, which stream_ owns, so the stream must stay
  // alive while the buffer is registered.
  buffer_ = mixer_.AddBuffer(stream_->Format(), stream_.get());
}

TOggWaveItem::~TOggWaveItem() {
  // The mixing step no longer sees the buffer once it is removed; then the stream can go.
  mixer_.RemoveBuffer(buffer_);
  // This runs only after RemoveBuffer, so the mixer is no longer using the stream when it is
  // freed.
  stream_.reset();
}

int64_t TOggWaveItem::BytesPerSecond() const {
  const PcmFormat& f = buffer_->Format();
  // Bytes per second are worked out from the format fields, for example 16 × 2 × 44100 / 8 =
  // 176400; a format with a zero field gives 0.
  return int64_t{f.bitsPerSample} * f.channels * f.samplesPerSec / 8;
}

namespace {

// A zero rate gives 0 rather than dividing by zero. Otherwise the result is rounded half to even
// and clamped to the int32 range; for example 264600 bytes at 176400 per second is 1500 ms.
int32_t BytesToMs(int64_t bytes, int64_t perSecond) {
  if (perSecond <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(RoundHalfEven(static_cast<long double>(bytes) * 1000 / perSecond),
                                                  INT32_MIN, INT32_MAX));
}

int64_t MsToBytes(int32_t ms, int64_t perSecond) {
  // Negative milliseconds count as 0; for example 500 ms at 176400 bytes per second is 88200
  // bytes.
  return RoundHalfEven(static_cast<long double>(std::max(ms, 0)) * perSecond / 1000);
}

}  // namespace

bool TOggWaveItem::GetAutoRepeat() { return buffer_->Looping(); }
void TOggWaveItem::SetAutoRepeat(bool repeat) { buffer_->SetLooping(repeat); }
int32_t TOggWaveItem::GetRepeatPos() { return BytesToMs(buffer_->RepeatPos(), BytesPerSecond()); }
void TOggWaveItem::SetRepeatPos(int32_t ms) { buffer_->SetRepeatPos(MsToBytes(ms, BytesPerSecond())); }

void TOggWaveItem::SetVol(int32_t volume) {
  // The caller's value is kept before clamping, so GetVol returns exactly what was set, even if it
  // lies outside -5000..0.
  volume_ = volume;
  buffer_->SetVolume(OggWaveVolume(volume));
}

int32_t TOggWaveItem::GetPosition() { return BytesToMs(buffer_->PlayedBytes(), BytesPerSecond()); }
void TOggWaveItem::SetPosition(int32_t ms) { buffer_->Seek(MsToBytes(ms, BytesPerSecond())); }
int32_t TOggWaveItem::GetLen() { return static_cast<int32_t>(buffer_->LengthMs()); }

bool TOggWaveItem::IsPlaying() {
  // A missing buffer, a pause or a finished buffer each count as not playing.
  return buffer_ && buffer_->Playing() && !buffer_->Paused() && !buffer_->IsFinished();
}

// Unlike AtEnd, this query has a side effect: it restarts a looping buffer that has finished.
bool TOggWaveItem::IsEnd() {
  if (!buffer_) return true;
  if (!buffer_->IsFinished()) return false;
  if (buffer_->Looping()) {
    // A looping sound found finished starts again from its repeat position.
    buffer_->Seek(buffer_->RepeatPos());
    buffer_->Play();
    return false;
  }
  return true;
}

// Reports the end without restarting anything, even for a looping buffer.
bool TOggWaveItem::AtEnd() { return !buffer_ || buffer_->IsFinished(); }

void TOggWaveItem::Play() {
  // When DeferPlay holds the request, the buffer is not started and paused_ is left as it was.
  if (DeferPlay()) return;
  buffer_->Play();
  paused_ = false;
}

void TOggWaveItem::Pause() {
  buffer_->Pause();
  paused_ = true;
}

// ---- TOggManager ------------------------------------------------------------------------

TOggManager::TOggManager(const MediaContext& context)
    : context_(context), wavOut_(std::make_unique<TWavOut>(*context.output, context.settings.delayTime)) {}

TOggManager::~TOggManager() {
  // Items hold buffers of the mixer: they go first.
  FreeItems();
  wavOut_.reset();
}

TCustomOggItem* TOggManager::AddItem(const std::string& name) {
  if (context_.settings.directSound) return Append(std::make_unique<TOggItem>(*this, name, context_));
  // The wave mixer is opened on the first wave item, and only if it is not open yet; with
  // DirectSound on it is never opened here.
  if (!wavOut_->IsOpen()) wavOut_->Open(true);
  return Append(std::make_unique<TOggWaveItem>(*this, name, context_, *wavOut_));
}

}  // namespace vorn
