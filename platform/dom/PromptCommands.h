// PromptCommands.h - the commands that ask the user through the component's prompts: font,
// picture, link and the properties of the selected object.
//
// Internal to platform/dom: the editing component calls them; each answers true when it changed
// the document.
#pragma once

#include "platform/dom/EditingPrompts.h"

namespace platform::dom {

class Document;

namespace prompts {

// The font of a stretch of selected text.
bool fontEnabled(Document& document);
// A selected object, or a selection inside a link.
bool propertiesEnabled(Document& document);
bool runFont(Document& document, EditingPrompts& prompts);
bool runImage(Document& document, EditingPrompts& prompts);
bool runLink(Document& document, EditingPrompts& prompts);
bool runProperties(Document& document, EditingPrompts& prompts);

}  // namespace prompts
}  // namespace platform::dom
