// PCM decoders over memory, the capturing device and the paced output of the media tests.
#include "support/media_fixtures.h"

#include <algorithm>
#include <cstring>

namespace vorn::testing {

MemoryPcm::MemoryPcm(const PcmFormat& format, std::vector<uint8_t> data, int64_t claimedBytes, bool stall)
    : format_(format), data_(std::move(data)), size_(claimedBytes >= 0 ? claimedBytes : static_cast<int64_t>(data_.size())),
      stall_(stall) {}

int64_t MemoryPcm::Seek(int64_t position) {
  ++seeks;
  // Clamps into [0, size] and rounds down to a whole block, e.g. blockAlign 4 turns 10 into 8;
  // every call is counted, even one that does not move.
  position = std::clamp<int64_t>(position, 0, size_);
  if (format_.blockAlign > 0) position -= position % format_.blockAlign;
  position_ = position;
  return position_;
}

size_t MemoryPcm::Read(void* buffer, size_t n) {
  ++reads;
  // A stalled decoder returns 0 with position and size untouched.
  if (stall_) return 0;
  // Reads stop at the smaller of the claimed size and the real data, then are rounded down to
  // whole blocks.
  const int64_t available = std::min<int64_t>(size_, static_cast<int64_t>(data_.size())) - position_;
  size_t take = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(n), 0, std::max<int64_t>(available, 0)));
  if (format_.blockAlign > 0) take -= take % format_.blockAlign;
  std::memcpy(buffer, data_.data() + position_, take);
  position_ += static_cast<int64_t>(take);
  // Example: a claim of 100, 60 real bytes, position 56 and a 16-byte request give 4 bytes, then
  // size drops from 100 to 60; size only ever shrinks here.
  if (take < n && position_ < size_) size_ = position_;  // the data ended early
  return take;
}

bool CaptureDevice::Open(const AudioFormat& format) {
  format_ = format;
  open_ = true;
  return true;
}

void CaptureDevice::Pull(size_t bytes) {
  const size_t at = samples.size();
  // Appends bytes / 2 zeroed samples, then lets the fill callback write into them; without a
  // callback they stay silent.
  samples.resize(at + bytes / 2);
  if (fill_) fill_(reinterpret_cast<uint8_t*>(samples.data() + at), bytes);
}

PacedOutput::PacedOutput() {
  AudioOutputOptions options;
  // The device pointer and both callbacks refer to this object's own members, so the object has to
  // stay where it was built.
  options.device = &device;
  options.gameClock = [this] { return clock; };
  options.warn = [this](const std::string& line) { warnings.push_back(line); };
  output = std::make_unique<AudioOutput>(std::move(options));
  // Opened at once, so tests can advance the clock straight away.
  output->Open();
}

void PacedOutput::Advance(uint32_t ms) {
  // The clock moves first, because AdvanceTo renders up to the value the gameClock callback now
  // returns.
  clock += ms;
  output->AdvanceTo(clock);
}

}  // namespace vorn::testing

#include "platform/native.h"

namespace vorn::testing {

MediaWorld::MediaWorld(MediaSettings settings, MidiSequencerFactory midi, std::unique_ptr<CdDriveList> drives) {
  files = std::make_unique<TVrFileManager>(state);
  files->AddArchive("");
  // The file manager reads from the temporary folder that Put writes into.
  files->SetBaseFolder(folder.Path());
  MediaLayerOptions options;
  // The media layer gets raw pointers to this object's file manager, output and state.
  options.context.files = files.get();
  options.context.output = out.output.get();
  options.context.state = &state;
  options.context.settings = std::move(settings);
  options.context.warn = [this](const std::string& line) { warnings.push_back(line); };
  options.midiSequencer = std::move(midi);
  options.cdDrives = std::move(drives);
  media = std::make_unique<MediaLayer>(std::move(options));
}

// The media layer goes first, while the file manager, output and state it points into still exist.
MediaWorld::~MediaWorld() { media.reset(); }

void MediaWorld::Put(const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteFileAtomic(folder.File(name), bytes.data(), bytes.size());
}

std::vector<int16_t> MediaWorld::Listen(uint32_t ms) {
  // Notes how many samples were captured before advancing, so only what this advance renders is
  // returned.
  const size_t start = out.Samples().size();
  out.Advance(ms);
  return std::vector<int16_t>(out.Samples().begin() + static_cast<ptrdiff_t>(start), out.Samples().end());
}

}  // namespace vorn::testing
