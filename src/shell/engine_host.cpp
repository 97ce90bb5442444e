/*
 * Passes the component host's wipe requests on to the engine, which builds the transition of the
 * requested kind.
 */
#include "shell/engine_host.h"

#include "shell/engine.h"

namespace vorn {

std::unique_ptr<TCustomWipe> EngineComponentHost::CreateWipe(int kind, TCustomDIBX& target, TCustomDIBX& from,
                                                             TCustomDIBX& to) {
  return engine_.CreateTransition(kind, target, from, to);
}

}  // namespace vorn
