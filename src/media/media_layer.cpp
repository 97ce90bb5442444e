// Creation, the shared calls and the shutdown order of the media managers.
#include "media/media_layer.h"

#include "media/ffmpeg_input.h"

namespace vorn {

SoundKind SoundKindOf(const std::string& name) {
  // The "CD_" prefix is checked first and is case-sensitive, so "CD_03.ogg" is CD audio.
  // Extensions are compared lower-cased, so ".OGG" also goes to Ogg, and ".wav" goes to the Ogg
  // manager, not the wave manager.
  if (name.size() >= 3 && name.compare(0, 3, "CD_") == 0) return SoundKind::Cdda;
  const std::string ext = LowerExtension(name);
  if (ext == ".mid" || ext == ".sgt") return SoundKind::Midi;
  if (ext == ".wma" || ext == ".asf" || ext == ".wmv") return SoundKind::Wmp;
  if (ext == ".ogg" || ext == ".wav") return SoundKind::Ogg;
  return SoundKind::None;
}

MediaLayer::MediaLayer(MediaLayerOptions options) : context_(std::move(options.context)) {
  QuietFfmpegLog();
  // The mixer is stored into context_ before any manager receives the context.
  voices_ = std::make_unique<VoiceMixer>(*context_.output);
  context_.voices = voices_.get();
  video_ = std::make_unique<TVideoManager>(context_);
  wave_ = std::make_unique<TWaveManager>();
  wmp_ = std::make_unique<TWmpManager>(context_);
  ogg_ = std::make_unique<TOggManager>(context_);
  cdda_ = std::make_unique<TCddaManager>(context_, std::move(options.cdDrives));
  midi_ = std::make_unique<TMidiManager>(context_, std::move(options.midiSequencer));
}

MediaLayer::~MediaLayer() {
  // Shutdown returns at once once voices_ is gone, so an earlier explicit Shutdown makes this a
  // no-op.
  Shutdown([](const char*) {});
}

TDMediaItem* MediaLayer::AddSound(const std::string& name) {
  switch (SoundKindOf(name)) {
    // Each manager is checked for null because Shutdown may already have freed it.
    case SoundKind::Midi: return midi_ ? midi_->AddItem(name) : nullptr;
    case SoundKind::Wmp: return wmp_ ? wmp_->AddItem(name) : nullptr;
    case SoundKind::Ogg: return ogg_ ? ogg_->AddItem(name) : nullptr;
    case SoundKind::Cdda: return cdda_ ? cdda_->AddItem(name) : nullptr;
    case SoundKind::None: break;
  }
  return nullptr;
}

void MediaLayer::RemoveItem(TDMediaItem* item) {
  if (!item) return;
  // Removal goes to the item's own manager, and that manager frees the item.
  TMediaManager& owner = item->Manager();
  owner.RemoveItem(item);
}

std::vector<TMediaManager*> MediaLayer::Managers(bool audioOnly) const {
  std::vector<TMediaManager*> list;
  if (!audioOnly) list.push_back(video_.get());
  for (TMediaManager* m : std::initializer_list<TMediaManager*>{wave_.get(), wmp_.get(), ogg_.get(), cdda_.get(), midi_.get()})
    list.push_back(m);
  // Managers freed by Shutdown leave null entries, which are dropped here.
  std::erase(list, nullptr);
  return list;
}

void MediaLayer::PauseAll() {
  for (TMediaManager* m : Managers(false)) m->PauseAll();
}

void MediaLayer::ResumeAll() {
  for (TMediaManager* m : Managers(false)) m->ResumeAll();
}

void MediaLayer::SetSoundOn(bool on) {
  for (TMediaManager* m : Managers(true)) m->SetEnabled(on);
}

// The Ogg manager's state stands for all audio, and the result is true once it is freed.
bool MediaLayer::SoundOn() const { return !ogg_ || ogg_->Enabled(); }

void MediaLayer::Shutdown(const std::function<void(const char*)>& checkpoint) {
  if (!voices_) return;
  checkpoint("VideoMan.Free");
  video_.reset();
  checkpoint("WaveMan.Free");
  wave_.reset();
  checkpoint("WmpMan.Free");
  wmp_.reset();
  checkpoint("OggMan.Free");
  ogg_.reset();
  checkpoint("CddaMan.Free");
  cdda_.reset();
  checkpoint("MidiMan.Free");
  midi_.reset();
  // The mixer goes after every manager, whose items may still use it while being destroyed.
  voices_.reset();
}

}  // namespace vorn
