// The table of component kinds by type code.
#include "components/component_factory.h"

#include "components/component_types.h"
#include "components/vorn_base_list.h"
#include "components/vorn_cabinet.h"
#include "components/vorn_cg_label.h"
#include "components/vorn_label.h"
#include "components/vorn_mes.h"

namespace vorn {

TVornObject* CreateByType(TVornBaseList& list, int code) {
  code &= 0x7F;
  switch (code) {
    // 0 LT_NONE, 1 LT_AUDIO and 10 LT_MAP make nothing.
    // 2 box, 3 button, 4 cinema, 5 edit, 6 fire, 7 HTTP, 8 images, 9 label, 11 memo, 12 menu,
    // 13 message window, 14 particle, 15 timer, 16 video, 17 sound, 18 map image, 19 wave,
    // 20 tile, 21 slider, 22 scroll bar, 23 gauge, 24 picture caption, 25 preview menu and
    // 26 property motion join this table as their kinds are built.
    case LT_CABINET: return list.Create<TVornCabinet>();
    case LT_LABEL: return list.Create<TVornLabel>();
    case LT_MES: return list.Create<TVornMes>();
    case LT_CGLABEL: return list.Create<TVornCGLabel>();
    default: break;
  }
  if (code != LT_NONE && code != LT_AUDIO && code != LT_MAP && list.ExtraKinds()) return list.ExtraKinds()(list, code);
  return nullptr;
}

}  // namespace vorn
