// The engine's side of the component model: what the screen-base list asks of the rest of the
// player. Transitions come from the engine, with the game's rule pictures and its seeded
// generator; the text components' services come from the text host; the other requests keep
// their neutral answers until their subsystems exist.
#pragma once

#include "components/component_host.h"

namespace vorn {

class Engine;

class EngineComponentHost final : public ComponentHost {
 public:
  explicit EngineComponentHost(Engine& engine) : engine_(engine) {}

  std::unique_ptr<TCustomWipe> CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from,
                                          TCustomDIBX& to) override;
  TextServices Text() override { return text_ ? text_->Text() : TextServices{}; }

  // The host of the glyph cache and read marks (null: none); it must outlive the list.
  void SetTextHost(ComponentHost* text) { text_ = text; }

 private:
  Engine& engine_;
  ComponentHost* text_ = nullptr;
};

}  // namespace vorn
