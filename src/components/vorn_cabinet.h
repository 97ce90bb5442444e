// TVornCabinet: keeps controls aside for the cabinet commands. It is never visible and paints
// nothing; the controls in it are not ticked, not hit and not drawn, but are saved with it.
#pragma once

#include "components/vorn_control.h"

namespace vorn {

class TVornCabinet final : public TVornControl {
 public:
  int ComponentType() const override { return LT_CABINET; }
  bool Visible() const override { return false; }
  void SetVisible(bool) override {}
  bool ClipToClient(TRect&) const override { return false; }
  void Paint(TCustomDIBX&) override {}
  TVornControl* HitTest(int32_t, int32_t, int) override { return nullptr; }
};

}  // namespace vorn
