// Pictures in text: read once per text and measured or drawn from what was read.
#include "components/text_pictures.h"

namespace vorn {

const TextPicture* TTextPictures::Get(const std::string& file) const {
  if (auto it = kept_.find(file); it != kept_.end()) return it->second.get();
  if (!load_) return nullptr;
  std::shared_ptr<const TextPicture> picture = load_(file);
  if (kept_.size() >= kMaxKept) kept_.clear();
  // A file that cannot be read is remembered too, so it is not read again every frame.
  return kept_.emplace(file, std::move(picture)).first->second.get();
}

std::optional<TPictureInfo> TTextPictures::Picture(const std::string& file) const {
  const TextPicture* p = Get(file);
  if (!p) return std::nullopt;
  return TPictureInfo{p->pixels.Width(), p->pixels.Height(), false};
}

TPictureFrame TTextPictures::PictureFrame(const std::string& file, uint32_t) const {
  const TextPicture* p = Get(file);
  if (!p) return {};
  return {&p->pixels, p->mask.get(), p->pixels.Bounds()};
}

}  // namespace vorn
