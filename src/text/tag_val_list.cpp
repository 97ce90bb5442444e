// The character style of the current markup state.
#include "text/tag_val_list.h"

namespace vorn {

TDecorate TTagValList::Decorate() const {
  TDecorate d;
  d.color = color.Top();
  d.borderColor = borderColor.Top();
  d.shadowColor = shadowColor.Top();
  d.size = size.Top();
  d.style = style;
  d.noBreak = noBreak ? 1 : 0;
  d.borderWidth = borderWidth.Top();
  d.shadowOffset = shadowOffset.Top();
  d.fontName = fontName.Top();
  d.ruby = ruby;
  return d;
}

}  // namespace vorn
