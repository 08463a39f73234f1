// StyleSheetClasses.h - plugs the style-sheet classes into the editor's class table: the services
// "CStyleSheetService" and "CStyleBlock" that the editing surface creates, and the standard
// feature's apply-style helper.
#pragma once

namespace scrivane {

class CEditorClasses;

void registerStyleSheets(CEditorClasses& classes);

}  // namespace scrivane
