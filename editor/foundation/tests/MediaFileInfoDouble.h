// MediaFileInfoDouble.h - a service with no name of its own, so known by its class name alone:
// the framework finds it as its media record, "CMediaFileInfo".
#pragma once

#include "editor/foundation/Service.h"

namespace scrivane::testing {

class CMediaFileInfo : public CServiceBase {};

}  // namespace scrivane::testing
