// Windows Media sound items and the plain wave items.
#include "media/wmp_items.h"

#include <algorithm>

#include "media/ffmpeg_audio.h"
#include "media/ogg_stream.h"
#include "resources/error.h"
#include "resources/vr_file_manager.h"

namespace vorn {

namespace {

// The whole file in memory, decoded by FFmpeg; "サウンドデータが不正です" with the reason as
// a warning when it cannot be.
std::unique_ptr<PcmDecoder> OpenMediaDecoder(const MediaContext& context, const std::string& name) {
  auto bytes = std::make_unique<MemoryStream>(context.files->LoadBytes(name));
  try {
    return std::make_unique<FfmpegAudioDecoder>(std::move(bytes), name);
  } catch (const EVornError& e) {
    context.Warn(e.what());
    throw EVornError(kBadSoundDataMessage);
  }
}

}  // namespace

TWmpItem::TWmpItem(TWmpManager& manager, const std::string& name, const MediaContext& context)
    : TVoiceItem<TDMediaItem>(*context.voices, OpenMediaDecoder(context, name), manager) {}

TWmpItem* TWmpManager::AddItem(const std::string& name) {
  return Append(std::make_unique<TWmpItem>(*this, name, context_));
}

void TWaveItem::Play() {
  if (DeferPlay()) return;
  playing_ = true;
  paused_ = false;
}

TWaveItem* TWaveManager::AddItem() { return Append(std::make_unique<TWaveItem>(*this)); }

}  // namespace vorn
