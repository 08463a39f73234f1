// ScrivaRTF3Library.cpp - the entry point of the ScrivaRTF3 shared library: a container that loads
// the library registers the rich-text control's ProgID with itself through it.
#include "richtext/ScrivaRTFCtl.h"

extern "C" __attribute__((visibility("default"))) void ScrivaRTF3_registerControls(platform::ui::ControlHost* host) {
    if (host) scrivane::registerRichText(*host);
}
