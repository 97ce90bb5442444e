// Milliseconds of PCM, and the reading side of block decoders.
#include "media/pcm_decoder.h"

#include <algorithm>
#include <cstring>

namespace vorn {

uint32_t PcmBytesToMs(int64_t bytes, const PcmFormat& format) {
  // The rate is taken as samplesPerSec × blockAlign; the header's avgBytesPerSec field is not
  // used.
  const int64_t perSecond = int64_t{format.samplesPerSec} * format.blockAlign;
  if (perSecond <= 0 || bytes <= 0) return 0;
  // Whole seconds and the remainder are computed apart so that bytes × 1000 cannot overflow; for
  // example 264600 bytes at 176400 gives 1 × 1000 + 88200 × 1000 / 176400 = 1500.
  const int64_t ms = bytes / perSecond * 1000 + bytes % perSecond * 1000 / perSecond;
  return static_cast<uint32_t>(std::min<int64_t>(ms, INT32_MAX));
}

int64_t BlockPcmDecoder::Seek(int64_t position) {
  position = std::clamp<int64_t>(position, 0, size_);
  // The position is aligned down to a 4-byte output frame; for example 1003 becomes 1000.
  position -= position % static_cast<int64_t>(kOutputFrameBytes);
  // If Restart refuses, the old position and the waiting bytes stay as they were, so reading
  // carries on where it was.
  if (!Restart(position / static_cast<int64_t>(kOutputFrameBytes))) return position_;
  // Bytes still waiting belong to the old position; ended_ is cleared so that Produce is called
  // again after the seek.
  pending_.clear();
  pendingStart_ = 0;
  ended_ = false;
  position_ = position;
  return position_;
}

size_t BlockPcmDecoder::Read(void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  // The request is limited to what remains before size_ and then cut to whole output frames.
  size_t want = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(n), 0, size_ - position_));
  want -= want % kOutputFrameBytes;
  size_t got = 0;
  while (got < want) {
    // Bytes left over from the last Produce are handed out before a new block is asked for.
    if (pendingStart_ < pending_.size()) {
      const size_t take = std::min(want - got, pending_.size() - pendingStart_);
      std::memcpy(out + got, pending_.data() + pendingStart_, take);
      pendingStart_ += take;
      got += take;
      continue;
    }
    pending_.clear();
    pendingStart_ = 0;
    // Once Produce has reported the end, it is not called again until a seek.
    if (ended_) break;
    // Produce may add nothing yet return true; the loop then simply asks again.
    ended_ = !Produce(pending_);
  }
  position_ += static_cast<int64_t>(got);
  // The blocks ended before the size said: what was read is all there is.
  if (got < want) size_ = position_;
  return got;
}

}  // namespace vorn
