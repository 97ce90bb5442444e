// Rule pictures through the file manager: a name the game does not hold gives no picture, and
// a damaged file gives none either, so a transition never fails over its rule picture.
#include "graphics/rule_pictures.h"

#include "graphics/picture_io.h"
#include "resources/error.h"
#include "resources/vr_file_manager.h"

namespace vorn {

FileRulePictures::FileRulePictures(TVrFileManager& files, Decoder decode, Warn warn)
    : files_(files), decode_(std::move(decode)), warn_(std::move(warn)) {
  if (!decode_)
    decode_ = [](Stream& stream, const std::string& name, TDIBSurface& out) {
      LoadPicture(out, stream, name);
    };
}

std::unique_ptr<TDIBSurface> FileRulePictures::LoadRulePicture(const std::string& name) {
  if (name.empty() || !files_.FileExists(name)) return nullptr;
  try {
    MemoryStream stream;
    files_.LoadFile(stream, name);
    auto picture = std::make_unique<TDIBSurface>();
    decode_(stream, name, *picture);
    if (picture->IsEmpty()) return nullptr;
    return picture;
  } catch (const std::exception& e) {
    if (warn_) warn_(name + ": " + e.what());
    return nullptr;
  }
}

}  // namespace vorn
