// The text metrics of a text component: characters measure by the cell rule, pictures named
// in the text by the pictures the engine reads for text components (one frame each), kept
// while the component shows them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "components/text_services.h"
#include "text/text_metrics.h"

namespace vorn {

class TTextPictures final : public TTextMetrics {
 public:
  // Pictures a text may keep at once; a text naming more reads the rest again when drawn.
  static constexpr size_t kMaxKept = 64;

  void SetSource(std::function<std::shared_ptr<const TextPicture>(const std::string&)> load) { load_ = std::move(load); }
  // Forgets the pictures (new text).
  void Clear() { kept_.clear(); }

  std::optional<TPictureInfo> Picture(const std::string& file) const override;
  TPictureFrame PictureFrame(const std::string& file, uint32_t clockMs) const override;

 private:
  const TextPicture* Get(const std::string& file) const;

  std::function<std::shared_ptr<const TextPicture>(const std::string&)> load_;
  mutable std::map<std::string, std::shared_ptr<const TextPicture>> kept_;
};

}  // namespace vorn
