// DhtmlEditHost.cpp - registration of the hosted editing component.
#include "editor/control/DhtmlEditHost.h"

namespace scrivane {

void registerDhtmlEdit(platform::ui::ControlHost& host) {
    host.Register(kDhtmlEditProgId, [](std::string name) { return std::make_shared<DhtmlEditHost>(std::move(name)); });
}

}  // namespace scrivane
