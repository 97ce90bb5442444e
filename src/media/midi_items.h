// MIDI music (".mid", ".sgt"): TMidiItem hands the file to the MIDI sequencer (a module of
// its own builds it; until one is given, MIDI items play nothing and report length 0), and
// TMidiManager owns the sequencer, the current item and the output port list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/media_context.h"
#include "media/media_item.h"

namespace vorn {

// The sequencer as the MIDI items use it (TMidiPlayV). Main thread.
class MidiSequencer {
 public:
  virtual ~MidiSequencer() = default;
  // Stops playback and loads the standard MIDI file.
  virtual void Load(const std::vector<uint8_t>& data) = 0;
  virtual int32_t Length() = 0;                // ms
  virtual bool Open(int device) = 0;           // -1: the system's MIDI mapper
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual void Prepare() = 0;                  // General MIDI System On
  virtual void PlayFrom(int32_t ms) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsEnd() = 0;
  virtual int32_t Position() = 0;              // ms
  virtual bool Looping() = 0;
  virtual void SetLooping(bool loop) = 0;
  virtual void SetControllerPercent(int controller, int percent) = 0;
  // The output devices, in device order.
  virtual std::vector<std::string> DeviceNames() = 0;
};

using MidiSequencerFactory = std::function<std::unique_ptr<MidiSequencer>()>;

// "MIDIマッパー", port 0.
extern const char* const kMidiMapperName;

class TMidiManager;

class TMidiItem final : public TDMediaItem {
 public:
  TMidiItem(TMidiManager& manager, std::string name);
  ~TMidiItem() override;

  bool GetAutoRepeat() override;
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

  // The controller-7 percentage of a volume: v div 100 + 100, within 0..100.
  static int VolumePercent(int32_t volume);

 private:
  bool IsCurrent() const;
  // Reads the file and gives it to the sequencer; false for an empty or missing file.
  bool Load();

  TMidiManager& midi_;
  std::string name_;
  bool loop_ = false;
  bool paused_ = false;
  int32_t volume_ = 0;
  int32_t remembered_ = 0;
  int32_t length_ = -1;
};

class TMidiManager final : public TMediaManager {
 public:
  TMidiManager(const MediaContext& context, MidiSequencerFactory factory);
  ~TMidiManager() override;

  TMidiItem* AddItem(const std::string& name);

  int PortCount() const;
  // The name of port i, or "MIDIマッパー" when i is out of range.
  std::string PortName(int index) const;
  std::string CurrentPort() const { return PortName(port_); }
  int CurrentPortIndex() const { return port_; }
  // Clamps to 0..count-1; a playing sequence moves to the new port at its position.
  void SelectPort(int index);
  void SelectPort(const std::string& name);

  MidiSequencer* Sequencer() { return sequencer_.get(); }
  const MidiSequencerFactory& Factory() const { return factory_; }
  TMidiItem* Current() const { return current_; }
  void SetCurrent(TMidiItem* item) { current_ = item; }
  const MediaContext& Context() const { return context_; }

 protected:
  void Forget(TDMediaItem* item) override;

 private:
  MediaContext context_;
  MidiSequencerFactory factory_;
  std::unique_ptr<MidiSequencer> sequencer_;
  TMidiItem* current_ = nullptr;
  std::vector<std::string> ports_;
  int port_ = 0;
};

}  // namespace vorn
