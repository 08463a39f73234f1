// CustomTags.h - the custom tags' registration in the editor's class table.
#pragma once

namespace scrivane {

class CEditorClasses;

// Plugs in the custom-tag collection that the DOM filter service of every hub keeps, and the
// feature "customtag".
void registerCustomTags(CEditorClasses& classes);

}  // namespace scrivane
