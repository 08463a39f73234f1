// Scrivane3Library.cpp - the entry point of the scrivane3 shared library: a container that loads
// the library registers the editor control's ProgID (and the controls it hosts) with itself
// through it.
#include "editor/control/Scrivane.h"
#include "editor/features/EditorFeatures.h"
#include "editor/foundation/EditorClasses.h"

extern "C" __attribute__((visibility("default"))) void scrivane3_registerControls(platform::ui::ControlHost* host) {
    if (!host) return;
    scrivane::registerEditorFeatures(scrivane::CEditorClasses::Instance());
    scrivane::registerScrivane(*host);
}
