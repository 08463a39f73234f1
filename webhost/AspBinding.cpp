// AspBinding.cpp - intrinsic objects over the HTTP request.
#include "webhost/AspBinding.h"

namespace webhost {

void startSession(Exchange&, VisitorSession&) {}

}  // namespace webhost
