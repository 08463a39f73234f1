// OptionTable.h - the option table, its hashed lookup and the configuration-file reader.
//
// A configuration file holds lines "name: value"; lines that begin with "/" are comments, lines
// that begin with white space continue the property above them. Names match exactly (Wrap is
// not wrap) and unknown names are skipped silently. Malformed values are reported on the
// diagnostics stream (standard error), never among a run's messages, and take the value the
// value reader gives. The lookup is built once per process and never changes afterwards.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "cleaner/engine/Options.h"

namespace scrivane::cleaner {

class MessageSink;
class TagDictionary;

enum class OptionKind : int { Integer, Flag, InverseFlag, Indent, Text, Name, TagList, Encoding, Doctype };

// Which setting an option writes.
enum class OptionTarget : int {
    IndentSpaces, Wrap, WrapAttributes, WrapScriptLiterals, WrapSections, WrapAsp, WrapJste, WrapPhp,
    LiteralAttributes, TabSize, Markup, Quiet, NvcleanMark, Indent, IndentAttributes, HideEndtags, InputXml,
    OutputXml, OutputXhtml, AddXmlDecl, AssumeXmlProcins, Raw, UppercaseTags, UppercaseAttributes, Clean,
    LogicalEmphasis, Word2000, DropEmptyParas, DropFontTags, EncloseText, EncloseBlockText, AltText, AddXmlSpace,
    FixBadComments, Split, BreakBeforeBr, NumericEntities, QuoteMarks, QuoteNbsp, QuoteAmpersand, WriteBack,
    KeepTime, ShowWarnings, ErrorFile, SlideStyle, NewInlineTags, NewBlocklevelTags, NewEmptyTags, NewPreTags,
    CharEncoding, Doctype, FixBackslash, GnuEmacs,
};

struct OptionEntry {
    std::string name;
    OptionKind kind;
    OptionTarget target;
    OptionEntry* next = nullptr;  // bucket chain
};

// The entry for a name (exact comparison), or null.
const OptionEntry* FindOption(std::string_view name);
// Number of rows of the option table.
int OptionTableSize();

// Called with kind 0 inline, 1 block-level, 2 empty, 3 pre for each tag-list name of a file.
using NewTagHook = std::function<void(int kind, const std::string& name)>;

struct ConfigReader {
    Options& settings;
    TagDictionary* tags = nullptr;       // receives the declared tag-list names
    NewTagHook newTag;                   // may be empty
    MessageSink* messages = nullptr;     // receives "Can't open"
    std::ostream* diagnostics = nullptr; // malformed values; standard error when null
};

// Reads a configuration file into the settings; reports nothing to its caller.
void ReadConfigFile(const std::string& path, ConfigReader reader);
// The same over text held in memory.
void ReadConfigText(std::string_view text, ConfigReader reader);

}  // namespace scrivane::cleaner
