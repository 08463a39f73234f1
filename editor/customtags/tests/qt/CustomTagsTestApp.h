// CustomTagsTestApp.h - the one Qt application of the custom tags' view and dialog tests.
#pragma once

#include "platform/dom/qt/tests/WebEngineTestApp.h"

namespace scrivane::testing {

inline QApplication& CustomTagsApp() { return platform::dom::testing::webEngineTestApp("scrivane_customtags_qt_test"); }

}  // namespace scrivane::testing
