// DocumentCommands.h - the document's commands by name, run on a range of the document.
//
// Internal to platform/dom: Document::execCommand, TextRange::execCommand and the editing
// component come here. Names compare without regard to case. `exec` answers true when the
// command ran; an unknown name raises ComError 5.
#pragma once

#include <string_view>

#include "platform/com/Variant.h"

namespace platform::dom {

class Document;
class Range;

namespace commands {

bool supported(std::string_view name);
bool exec(Document& document, Range& range, std::string_view name, bool showUI, const platform::com::Variant& value);
bool enabled(Document& document, Range& range, std::string_view name);
bool state(Document& document, Range& range, std::string_view name);
bool indeterm(Document& document, Range& range, std::string_view name);
platform::com::Variant value(Document& document, Range& range, std::string_view name);

}  // namespace commands
}  // namespace platform::dom
