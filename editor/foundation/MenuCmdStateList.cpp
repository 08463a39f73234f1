// MenuCmdStateList.cpp - CMenuCmdStateList.
#include "editor/foundation/MenuCmdStateList.h"

namespace scrivane {

// Fills a new record before storing it and returns the very record the list holds, so requests
// made through the result reach the list.
CMenuCmdStateList::StatePtr CMenuCmdStateList::Add(std::string_view cmdName, std::int16_t index, bool, bool,
                                                   std::string_view sKey) {
    auto s = std::make_shared<CMenuCmdStateInfo>();
    s->CmdName = std::string(cmdName);
    s->Index = index;
    store_.Add(s, sKey);
    return s;
}

}  // namespace scrivane
