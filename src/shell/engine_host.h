// The engine's side of the component model: what the screen-base list asks of the rest of the
// player. Transitions come from the engine, with the game's rule pictures and its seeded
// generator; the other requests keep their neutral answers until their subsystems exist.
#pragma once

#include "components/component_host.h"

namespace vorn {

class Engine;

class EngineComponentHost final : public ComponentHost {
 public:
  explicit EngineComponentHost(Engine& engine) : engine_(engine) {}

  std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from,
                                          TCustomDIBX& to) override;

 private:
  Engine& engine_;
};

}  // namespace vorn
