// Transitions of light and opacity: the cross-fade, fades through white or black, the flash,
// the spot of light and the blurs through white or black.
#pragma once

#include <vector>

#include "graphics/wipe.h"

namespace vorn {

// Cross-fade; `to` slides in from the offset (param 0, param 1) while it fades in.
class TWipeFade : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeFade"; }

 protected:
  void Render() override;
};

// `from` brightens to white over the first half, `to` comes back from white over the second.
class TWipeWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeWhite"; }

 protected:
  void Render() override;
  virtual bool Darkens() const { return false; }
};

class TWipeBlack : public TWipeWhite {
 public:
  using TWipeWhite::TWipeWhite;
  const char* ClassName() const override { return "TWipeBlack"; }

 protected:
  bool Darkens() const override { return true; }
};

// `to` emerges from white.
class TWipeFlash : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeFlash"; }

 protected:
  void Render() override;
};

// A ring of light grows from the centre (shrinks towards it when reversed): where it passes,
// `from` brightens to white and `to` comes back from white.
class TWipeSpot : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeSpot"; }
  void SetReverse(bool reverse) override;
  // The distance of every pixel from the centre as the ring meets it, and the whole range.
  const std::vector<int32_t>& Distances() const { return distance_; }
  int64_t Range() const { return range_; }

 protected:
  void PrepareKind() override;
  void Render() override;

 private:
  void BuildDistances();

  std::vector<int32_t> distance_;
  int64_t range_ = 512;
};

// `from` blurs, brightens to white, `to` comes back from white blurred and sharpens.
class TWipeBlurWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  const char* ClassName() const override { return "TWipeBlurWhite"; }

 protected:
  void PrepareKind() override;
  void Render() override;
  virtual bool Darkens() const { return false; }

 private:
  // Blurred copies, made when first shown: the pictures are the ones on screen then, not
  // the ones the bases held when the flip began.
  const TDIBX& Blurred(bool ofTo);

  TDIBX blurredFrom_, blurredTo_;
  bool haveFrom_ = false, haveTo_ = false;
};

class TWipeBlurBlack : public TWipeBlurWhite {
 public:
  using TWipeBlurWhite::TWipeBlurWhite;
  const char* ClassName() const override { return "TWipeBlurBlack"; }

 protected:
  bool Darkens() const override { return true; }
};

}  // namespace vorn
