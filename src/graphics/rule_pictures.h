// FileRulePictures: the rule pictures of the transitions, read from the game's files through
// the virtual file manager and decoded to their first frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/wipe.h"
#include "resources/stream.h"

namespace vorn {

class TVrFileManager;

class FileRulePictures final : public RulePictureSource {
 public:
  // Decodes a picture file into a surface (its first frame); raises EVornError on bad data.
  using Decoder = std::function<void(Stream& stream, const std::string& name, TDIBSurface& out)>;
  // Told the message when a named picture exists but cannot be read.
  using Warn = std::function<void(const std::string& message)>;

  // Without a decoder the general picture loader is used (bitmaps, PNG, JPEG, GIF, TGA).
  explicit FileRulePictures(TVrFileManager& files, Decoder decode = {}, Warn warn = {});

  // Null when the game holds no such file, or when it is damaged (the transition then runs
  // as without a rule picture, and `warn` hears why).
  std::unique_ptr<TDIBSurface> LoadRulePicture(const std::string& name) override;

 private:
  TVrFileManager& files_;
  Decoder decode_;
  Warn warn_;
};

}  // namespace vorn
