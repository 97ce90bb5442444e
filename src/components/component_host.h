// ComponentHost: what the component model asks of the rest of the engine. The shell
// implements it; every method has a neutral default, so tests and the cinema lists can run
// without one.
#pragma once

#include <memory>
#include <string>

#include "components/text_services.h"
#include "components/vorn_motion.h"
#include "graphics/wipe.h"

namespace vorn {

class TVornControl;

class ComponentHost {
 public:
  virtual ~ComponentHost() = default;
  // The panel's pointer: the named cursor file as the custom cursor, or the standard arrow
  // for an empty name.
  virtual void SetCursorFile(const std::string& /*file*/) {}
  // The project's default cursor file (empty: none).
  virtual std::string DefaultCursorFile() const { return {}; }
  // The transition of a kind 1..38 from `from` to `to` onto `target`, or null.
  virtual std::unique_ptr<TCustomWipe> CreateWipe(int /*kind*/, TCustomDIBX& /*target*/, TCustomDIBX& /*from*/,
                                                  TCustomDIBX& /*to*/) {
    return nullptr;
  }
  // The film of a motion file for a control, or null when it cannot be had.
  virtual std::unique_ptr<MotionFilm> LoadFilm(const std::string& /*file*/, TVornControl& /*control*/) {
    return nullptr;
  }
  // Sound was switched on or off (the media managers follow).
  virtual void SoundEnabledChanged(bool /*on*/) {}
  // The glyph cache, read marks and the rest the text components use.
  virtual TextServices Text() { return {}; }
};

}  // namespace vorn
