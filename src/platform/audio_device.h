// The sound output device: one stream of interleaved PCM that the media layer's output fills,
// either from the device's own thread (a real device) or on the engine's thread when the
// engine paces it (the headless null device: Pull renders as much as the game clock says).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vorn {

struct AudioFormat {
  int sampleRate = 44100;
  int bitsPerSample = 16;
  int channels = 2;
};

class AudioDevice {
 public:
  // Fills `bytes` bytes of samples; runs on the device's thread, must not block long.
  using FillCallback = std::function<void(uint8_t* buffer, size_t bytes)>;

  virtual ~AudioDevice() = default;
  // Opens the device in the given format, paused, playing silence until SetFill. Returns
  // false when there is no device (the player then runs without sound). Main thread.
  virtual bool Open(const AudioFormat& format) = 0;
  virtual bool IsOpen() const = 0;
  // The format actually obtained (valid while open).
  virtual AudioFormat Format() const = 0;
  // Replaces the fill callback (null plays silence); safe against the device thread.
  virtual void SetFill(FillCallback fill) = 0;
  virtual void Pause(bool paused) = 0;
  virtual void Close() = 0;
  // True for a device nobody plays from: the engine calls Pull with the bytes its clock has
  // moved on, and the fill callback runs inside that call. A real device returns false.
  virtual bool IsPaced() const { return false; }
  // A paced device runs the fill callback for `bytes` bytes and drops them; others ignore it.
  virtual void Pull(size_t bytes) { (void)bytes; }
};

}  // namespace vorn
