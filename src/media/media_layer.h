// The media layer the engine creates at start-up: the sound-buffer mixer and the managers
// (video, plain wave, Windows Media, Ogg/wave, CD audio, MIDI), with the calls the shell
// makes on all of them together (window activation, @SoundON) and the choice of manager for
// a sound by its name, which the sound component uses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_output.h"
#include "media/cdda_items.h"
#include "media/media_context.h"
#include "media/midi_items.h"
#include "media/ogg_items.h"
#include "media/video_items.h"
#include "media/voice_mixer.h"
#include "media/wmp_items.h"

namespace vorn {

struct MediaLayerOptions {
  MediaContext context;                    // files, output, state, settings, warn (voices are made here)
  MidiSequencerFactory midiSequencer;      // null: MIDI plays nothing
  std::unique_ptr<CdDriveList> cdDrives;   // null: no CD audio
};

// Which manager plays a sound, by its name: ".mid"/".sgt" MIDI, ".wma"/".asf"/".wmv" Windows
// Media, ".ogg"/".wav" Ogg, "CD_..." CD audio; None for anything else.
enum class SoundKind { None, Midi, Wmp, Ogg, Cdda };
SoundKind SoundKindOf(const std::string& name);

class MediaLayer {
 public:
  // Creates the managers in the start-up order: video, Windows Media, Ogg, CD audio, MIDI
  // (and the plain wave manager).
  explicit MediaLayer(MediaLayerOptions options);
  // Frees what Shutdown has not freed yet, in its order.
  ~MediaLayer();
  MediaLayer(const MediaLayer&) = delete;
  MediaLayer& operator=(const MediaLayer&) = delete;

  TVideoManager& Video() { return *video_; }
  TWaveManager& Wave() { return *wave_; }
  TWmpManager& Wmp() { return *wmp_; }
  TOggManager& Ogg() { return *ogg_; }
  TCddaManager& Cdda() { return *cdda_; }
  TMidiManager& Midi() { return *midi_; }
  VoiceMixer& Voices() { return *voices_; }

  // A new item for the sound by the manager its name chooses; null when none takes it.
  TDMediaItem* AddSound(const std::string& name);
  // Gives an item back to whichever manager owns it (and frees it).
  void RemoveItem(TDMediaItem* item);

  // The main window lost or regained the focus: video, wave, Windows Media, Ogg, CD audio
  // and MIDI playback pause, and later exactly those resume.
  void PauseAll();
  void ResumeAll();
  // @SoundON: every audio manager on or off.
  void SetSoundOn(bool on);
  bool SoundOn() const;

  // Frees the managers in the shutdown order, calling checkpoint with "VideoMan.Free",
  // "WaveMan.Free", "WmpMan.Free", "OggMan.Free", "CddaMan.Free", "MidiMan.Free" before
  // each; the sound-buffer mixer goes last.
  void Shutdown(const std::function<void(const char*)>& checkpoint);

 private:
  // The managers in the order the shell pauses them; audioOnly leaves the video manager out.
  std::vector<TMediaManager*> Managers(bool audioOnly) const;

  MediaContext context_;
  std::unique_ptr<VoiceMixer> voices_;
  std::unique_ptr<TVideoManager> video_;
  std::unique_ptr<TWaveManager> wave_;
  std::unique_ptr<TWmpManager> wmp_;
  std::unique_ptr<TOggManager> ogg_;
  std::unique_ptr<TCddaManager> cdda_;
  std::unique_ptr<TMidiManager> midi_;
};

}  // namespace vorn
