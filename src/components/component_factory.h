// CreateByType: the one place where component kinds are made from their type code (the
// component-creating commands, saved games, films and property motions all come here).
#pragma once

namespace vorn {

class TVornBaseList;
class TVornObject;

// Registers a new component of the kind `code & 0x7F` in the list (unnamed, without parent)
// and returns it; null for the codes that make nothing (0 none, 1 audio, 10 map) and for kinds
// this build does not have. Kinds the list's extra factory makes (tests) come after the
// built-in ones.
TVornObject* CreateByType(TVornBaseList& list, int code);

}  // namespace vorn
