// EditorFeatures.h - the one list of the editor's built-in features and services.
//
// Each feature folder plugs its classes into the class table from a registration function of its
// own; this list calls them all, so that the container program and the library's entry point
// plug in the whole editor at once and a test can plug in only the features it is about.
#pragma once

namespace scrivane {

class CEditorClasses;

// Adds every built-in feature and service class of the editor to the table.
void registerEditorFeatures(CEditorClasses& classes);

}  // namespace scrivane
