// ScrivaToolbar3Library.cpp - the entry point of the ScrivaToolbar3 shared library: a container
// that loads the library registers the toolbar control's ProgID with itself through it.
#include "toolbar/eToolbarCtl.h"

extern "C" __attribute__((visibility("default"))) void ScrivaToolbar3_registerControls(platform::ui::ControlHost* host) {
    if (host) scrivane::registerToolbar(*host);
}
