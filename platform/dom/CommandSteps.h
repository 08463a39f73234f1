// CommandSteps.h - one document command: how it runs and how its state is read.
//
// Internal to platform/dom. Each group of commands lives in its own file (InlineCommands.cpp,
// BlockCommands.cpp, ...) and adds its rows from one registration function; commandTable()
// calls them once, in order.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "platform/com/Variant.h"

namespace platform::dom {

class Document;
class Range;

struct CommandStep {
    std::function<bool(Document&, Range&, const platform::com::Variant&)> run;
    std::function<bool(Document&, Range&)> enabled;   // none: always enabled
    std::function<bool(Document&, Range&)> state;     // none: never latched
    std::function<bool(Document&, Range&)> indeterm;  // none: never indeterminate
    std::function<platform::com::Variant(Document&, Range&)> value;
};

using CommandTable = std::unordered_map<std::string, CommandStep>;

// Lower-case command name to step.
const CommandTable& commandTable();
// The `enabled` of the commands that a selected control (a picture, a table) refuses.
bool notControl(Document& d, Range& r);

void registerInlineCommands(CommandTable& table);
void registerSelectionCommands(CommandTable& table);
void registerBlockCommands(CommandTable& table);
void registerFontCommands(CommandTable& table);
void registerInsertCommands(CommandTable& table);
void registerClipboardCommands(CommandTable& table);
// Puts what a paste or a drop brings in place of the range, its markup if it has any, else its
// text; the range then ends after it.
void putTransferred(Document& d, Range& r, const std::string& html, const std::string& text);

}  // namespace platform::dom
