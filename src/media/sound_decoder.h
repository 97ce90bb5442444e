// Opens the right decoder for a sound by its content: Ogg pages go to libvorbisfile, wave
// files with plain PCM to our own RIFF reader, everything else (compressed wave files,
// Windows Media audio) to FFmpeg.
#pragma once

#include <memory>
#include <string>

#include "media/pcm_decoder.h"
#include "resources/stream.h"

namespace vorn {

// `what` names the sound in errors. Raises EFormatError when no decoder takes the data.
std::unique_ptr<PcmDecoder> OpenSoundDecoder(std::unique_ptr<Stream> stream, const std::string& what);

}  // namespace vorn
