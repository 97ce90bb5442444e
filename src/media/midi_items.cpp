// MIDI items, the port list and the hand-over to the sequencer.
#include "media/midi_items.h"

#include <algorithm>

#include "resources/engine_state.h"
#include "resources/error.h"
#include "resources/vr_file_manager.h"

namespace vorn {

// The name of port 0, also returned for any out-of-range port index.
const char* const kMidiMapperName = "MIDI\x83\x7d\x83\x62\x83\x70\x81\x5b";

TMidiItem::TMidiItem(TMidiManager& manager, std::string name)
    : TDMediaItem(manager), midi_(manager), name_(std::move(name)) {}

TMidiItem::~TMidiItem() {
  // Only the current item touches the sequencer. RemoveItem and FreeItems call Forget first, which
  // clears current_, so by then this does nothing.
  if (IsCurrent()) {
    MidiSequencer* seq = midi_.Sequencer();
    if (seq->IsPlaying()) seq->Stop();
    seq->Close();
    midi_.SetCurrent(nullptr);
  }
}

// Without a sequencer no item counts as current, so the getters answer from stored values.
bool TMidiItem::IsCurrent() const { return midi_.Current() == this && midi_.Sequencer(); }

// Integer division truncates toward zero. For example, -10000 gives 0, -2500 gives 75, -250 gives
// 98, and 0 or any positive volume gives 100.
int TMidiItem::VolumePercent(int32_t volume) { return std::clamp(volume / 100 + 100, 0, 100); }

bool TMidiItem::Load() {
  MidiSequencer* seq = midi_.Sequencer();
  if (!seq) return false;
  const std::vector<uint8_t> data = midi_.Context().files->LoadBytes(name_);
  // An empty or missing file leaves the previous current item and its playback untouched.
  if (data.empty()) return false;
  if (seq->IsPlaying()) seq->Stop();
  midi_.SetCurrent(this);
  seq->Load(data);
  length_ = seq->Length();
  // The loop flag set before the item was current takes effect now.
  seq->SetLooping(loop_);
  return true;
}

bool TMidiItem::GetAutoRepeat() { return IsCurrent() ? midi_.Sequencer()->Looping() : loop_; }

void TMidiItem::SetAutoRepeat(bool repeat) {
  loop_ = repeat;
  if (IsCurrent()) midi_.Sequencer()->SetLooping(repeat);
}

void TMidiItem::SetVol(int32_t volume) {
  volume_ = volume;
  if (IsCurrent()) midi_.Sequencer()->SetControllerPercent(7, VolumePercent(volume));
}

int32_t TMidiItem::GetPosition() { return IsCurrent() ? midi_.Sequencer()->Position() : remembered_; }

void TMidiItem::SetPosition(int32_t ms) {
  // A current, unpaused item jumps at once. Otherwise the position is kept for the next Play, and
  // negative values become 0.
  if (IsCurrent() && !paused_) midi_.Sequencer()->PlayFrom(std::max(ms, 0));
  else remembered_ = std::max(ms, 0);
}

int32_t TMidiItem::GetLen() {
  // length_ is -1 until measured, and the value is cached after the first answer.
  if (length_ >= 0) return length_;
  // Measured with a sequencer of its own, so the one playing is not disturbed.
  if (!midi_.Factory()) return 0;
  std::unique_ptr<MidiSequencer> probe = midi_.Factory()();
  if (!probe) return 0;
  const std::vector<uint8_t> data = midi_.Context().files->LoadBytes(name_);
  if (data.empty()) return 0;
  probe->Load(data);
  length_ = probe->Length();
  return length_;
}

bool TMidiItem::IsEnd() { return IsCurrent() && midi_.Sequencer()->IsEnd(); }
bool TMidiItem::IsPlaying() { return IsCurrent() && midi_.Sequencer()->IsPlaying(); }

void TMidiItem::Play() {
  if (DeferPlay()) return;
  const MediaContext& context = midi_.Context();
  if (context.state && context.state->TerminateRequested) return;
  // Play runs in this order: the deferral check, the quit check, loading when not current, opening
  // the device, General MIDI reset, starting at the remembered position, and finally volume.
  if (!IsCurrent() && !Load()) return;
  MidiSequencer* seq = midi_.Sequencer();
  // Port i corresponds to device i-1, so port 0 opens device -1, the mapper, and port 2 opens
  // device 1.
  if (!seq->IsOpen() && !seq->Open(midi_.CurrentPortIndex() - 1)) return;
  seq->Prepare();
  seq->PlayFrom(remembered_);
  seq->SetControllerPercent(7, VolumePercent(volume_));
  paused_ = false;
}

void TMidiItem::Pause() {
  if (IsCurrent()) {
    // The position is saved so that the next Play resumes there. paused_ is set even for an item
    // that is not current.
    remembered_ = midi_.Sequencer()->Position();
    midi_.Sequencer()->Stop();
  }
  paused_ = true;
}

TMidiManager::TMidiManager(const MediaContext& context, MidiSequencerFactory factory)
    : context_(context), factory_(std::move(factory)) {
  if (factory_) sequencer_ = factory_();
  // Port 0 is always the mapper, followed by the device names in device order, which keeps the
  // port-to-device offset at one.
  ports_.push_back(kMidiMapperName);
  if (sequencer_)
    for (const std::string& name : sequencer_->DeviceNames()) ports_.push_back(name);
}

TMidiManager::~TMidiManager() {
  // Items are freed while the sequencer still exists, because Forget and item destructors stop and
  // close it. The base destructor then finds the list empty.
  FreeItems();
  sequencer_.reset();
}

TMidiItem* TMidiManager::AddItem(const std::string& name) { return Append(std::make_unique<TMidiItem>(*this, name)); }

void TMidiManager::Forget(TDMediaItem* item) {
  if (item == current_ && sequencer_) {
    if (sequencer_->IsPlaying()) sequencer_->Stop();
    sequencer_->Close();
    current_ = nullptr;
  }
}

int TMidiManager::PortCount() const { return static_cast<int>(ports_.size()); }

std::string TMidiManager::PortName(int index) const {
  if (index < 0 || index >= PortCount()) return kMidiMapperName;
  return ports_[static_cast<size_t>(index)];
}

void TMidiManager::SelectPort(int index) {
  // For example, with 3 ports, 7 becomes 2 and -1 becomes 0.
  index = std::clamp(index, 0, PortCount() - 1);
  if (!sequencer_) {
    port_ = index;
    return;
  }
  const bool playing = sequencer_->IsPlaying();
  const int32_t at = playing ? sequencer_->Position() : 0;
  if (playing) sequencer_->Stop();
  port_ = index;
  // An open device belongs to the old port: the next Play (or the restart here) opens the new one.
  if (sequencer_->IsOpen()) sequencer_->Close();
  if (playing) {
    // If the new port fails to open, playback stays stopped.
    if (sequencer_->Open(port_ - 1)) {
      sequencer_->Prepare();
      sequencer_->PlayFrom(at);
    }
  }
}

void TMidiManager::SelectPort(const std::string& name) {
  for (int i = 0; i < PortCount(); ++i)
    if (ports_[static_cast<size_t>(i)] == name) return SelectPort(i);
}

}  // namespace vorn
