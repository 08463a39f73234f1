// OptionTable.cpp - the 54 options, their lookup and the value readers of configuration files.
#include "cleaner/engine/OptionTable.h"

#include <array>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TagDictionary.h"

namespace scrivane::cleaner {

namespace {

using Kind = OptionKind;
using T = OptionTarget;

// One row of the static table. The name is spelled as a configuration file writes it, the kind
// picks the value reader in readValue, and the target tells that reader which setting to write.
struct Row {
    const char* name;
    Kind kind;
    T target;
};

// Kind and target must agree: a Flag or InverseFlag row needs a case in flagOf and an Integer row
// one in integerOf, because readValue writes through the pointer they return. Two names may share
// a target; with add-xml-pi and add-xml-decl, whichever comes later in a file decides.
const Row kOptionTable[] = {
    {"indent-spaces", Kind::Integer, T::IndentSpaces},
    {"wrap", Kind::Integer, T::Wrap},
    {"wrap-attributes", Kind::Flag, T::WrapAttributes},
    {"wrap-script-literals", Kind::Flag, T::WrapScriptLiterals},
    {"wrap-sections", Kind::Flag, T::WrapSections},
    {"wrap-asp", Kind::Flag, T::WrapAsp},
    {"wrap-jste", Kind::Flag, T::WrapJste},
    {"wrap-php", Kind::Flag, T::WrapPhp},
    {"literal-attributes", Kind::Flag, T::LiteralAttributes},
    {"tab-size", Kind::Integer, T::TabSize},
    {"markup", Kind::InverseFlag, T::Markup},
    {"quiet", Kind::Flag, T::Quiet},
    {"nvclean-mark", Kind::Flag, T::NvcleanMark},
    {"indent", Kind::Indent, T::Indent},
    {"indent-attributes", Kind::Flag, T::IndentAttributes},
    {"hide-endtags", Kind::Flag, T::HideEndtags},
    {"input-xml", Kind::Flag, T::InputXml},
    {"output-xml", Kind::Flag, T::OutputXml},
    {"output-xhtml", Kind::Flag, T::OutputXhtml},
    {"add-xml-pi", Kind::Flag, T::AddXmlDecl},
    {"add-xml-decl", Kind::Flag, T::AddXmlDecl},
    {"assume-xml-procins", Kind::Flag, T::AssumeXmlProcins},
    {"raw", Kind::Flag, T::Raw},
    {"uppercase-tags", Kind::Flag, T::UppercaseTags},
    {"uppercase-attributes", Kind::Flag, T::UppercaseAttributes},
    {"clean", Kind::Flag, T::Clean},
    {"logical-emphasis", Kind::Flag, T::LogicalEmphasis},
    {"word-2000", Kind::Flag, T::Word2000},
    {"drop-empty-paras", Kind::Flag, T::DropEmptyParas},
    {"drop-font-tags", Kind::Flag, T::DropFontTags},
    {"enclose-text", Kind::Flag, T::EncloseText},
    {"enclose-block-text", Kind::Flag, T::EncloseBlockText},
    {"alt-text", Kind::Text, T::AltText},
    {"add-xml-space", Kind::Flag, T::AddXmlSpace},
    {"fix-bad-comments", Kind::Flag, T::FixBadComments},
    {"split", Kind::Flag, T::Split},
    {"break-before-br", Kind::Flag, T::BreakBeforeBr},
    {"numeric-entities", Kind::Flag, T::NumericEntities},
    {"quote-marks", Kind::Flag, T::QuoteMarks},
    {"quote-nbsp", Kind::Flag, T::QuoteNbsp},
    {"quote-ampersand", Kind::Flag, T::QuoteAmpersand},
    {"write-back", Kind::Flag, T::WriteBack},
    {"keep-time", Kind::Flag, T::KeepTime},
    {"show-warnings", Kind::Flag, T::ShowWarnings},
    {"error-file", Kind::Text, T::ErrorFile},
    {"slide-style", Kind::Name, T::SlideStyle},
    {"new-inline-tags", Kind::TagList, T::NewInlineTags},
    {"new-blocklevel-tags", Kind::TagList, T::NewBlocklevelTags},
    {"new-empty-tags", Kind::TagList, T::NewEmptyTags},
    {"new-pre-tags", Kind::TagList, T::NewPreTags},
    {"char-encoding", Kind::Encoding, T::CharEncoding},
    {"doctype", Kind::Doctype, T::Doctype},
    {"fix-backslash", Kind::Flag, T::FixBackslash},
    {"gnu-emacs", Kind::Flag, T::GnuEmacs},
};
constexpr int kOptionRows = sizeof(kOptionTable) / sizeof(kOptionTable[0]);
static_assert(kOptionRows == 54, "the option table has 54 rows");

// 101 buckets; a name hashes by its upper-cased characters, new entries go to the front.
class OptionLookup {
public:
    OptionLookup() {
        // std::array leaves its pointers uninitialised, and insert walks a chain until it meets
        // null, so the buckets are cleared before the first row goes in.
        buckets_.fill(nullptr);
        for (const Row& r : kOptionTable) insert(r);
    }
    const OptionEntry* find(std::string_view name) const {
        // The hash ignores case but this comparison does not: "Wrap" and "wrap" share a bucket,
        // yet only the exact spelling is found.
        for (const OptionEntry* e = buckets_[hash(name)]; e; e = e->next)
            if (e->name == name) return e;
        return nullptr;
    }

private:
    static std::size_t hash(std::string_view name) {
        std::uint32_t h = 0;
        // Unsigned arithmetic, so long names wrap around harmlessly. For "raw" the steps are 82,
        // 82 * 31 + 65 = 2607 and 2607 * 31 + 87 = 80904, and 80904 % 101 gives bucket 3.
        for (char c : name) h = 31u * h + static_cast<unsigned char>(ToUpperAscii(c));
        return h % 101u;
    }
    void insert(const Row& r) {
        std::size_t b = hash(r.name);
        for (OptionEntry* e = buckets_[b]; e; e = e->next) {
            // A name already present takes over the new row's kind and target, so a chain holds
            // each name once and the last row wins.
            if (e->name == r.name) {
                e->kind = r.kind;
                e->target = r.target;
                return;
            }
        }
        // The new entry takes the old chain head as its next pointer; the bucket must be
        // redirected only after that, or the rest of the chain would be lost.
        entries_.push_back(std::make_unique<OptionEntry>(OptionEntry{r.name, r.kind, r.target, buckets_[b]}));
        buckets_[b] = entries_.back().get();
    }

    std::array<OptionEntry*, 101> buckets_;
    // Owns the entries. Each is allocated separately, so the raw pointers in the buckets, in the
    // chains and in callers' hands stay valid while the vector grows.
    std::vector<std::unique_ptr<OptionEntry>> entries_;
};

const OptionLookup& lookup() {
    // Built on the first call; the language guarantees that concurrent first calls construct it
    // only once.
    static const OptionLookup l;
    return l;
}

// Maps a target to its bool in the given settings, or null when the target is not a plain flag.
// T::Indent is absent because it sets two fields and has its own branch in readValue.
bool* flagOf(Options& s, T target) {
    switch (target) {
    case T::WrapAttributes: return &s.wrapAttributes;
    case T::WrapScriptLiterals: return &s.wrapScriptLiterals;
    case T::WrapSections: return &s.wrapSections;
    case T::WrapAsp: return &s.wrapAsp;
    case T::WrapJste: return &s.wrapJste;
    case T::WrapPhp: return &s.wrapPhp;
    case T::LiteralAttributes: return &s.literalAttributes;
    case T::Markup: return &s.markup;
    case T::Quiet: return &s.quiet;
    case T::NvcleanMark: return &s.nvcleanMark;
    case T::IndentAttributes: return &s.indentAttributes;
    case T::HideEndtags: return &s.hideEndtags;
    case T::InputXml: return &s.inputXml;
    case T::OutputXml: return &s.outputXml;
    case T::OutputXhtml: return &s.outputXhtml;
    case T::AddXmlDecl: return &s.addXmlDecl;
    case T::AssumeXmlProcins: return &s.assumeXmlProcins;
    case T::Raw: return &s.raw;
    case T::UppercaseTags: return &s.uppercaseTags;
    case T::UppercaseAttributes: return &s.uppercaseAttributes;
    case T::Clean: return &s.clean;
    case T::LogicalEmphasis: return &s.logicalEmphasis;
    case T::Word2000: return &s.word2000;
    case T::DropEmptyParas: return &s.dropEmptyParas;
    case T::DropFontTags: return &s.dropFontTags;
    case T::EncloseText: return &s.encloseText;
    case T::EncloseBlockText: return &s.encloseBlockText;
    case T::AddXmlSpace: return &s.addXmlSpace;
    case T::FixBadComments: return &s.fixBadComments;
    case T::Split: return &s.split;
    case T::BreakBeforeBr: return &s.breakBeforeBr;
    case T::NumericEntities: return &s.numericEntities;
    case T::QuoteMarks: return &s.quoteMarks;
    case T::QuoteNbsp: return &s.quoteNbsp;
    case T::QuoteAmpersand: return &s.quoteAmpersand;
    case T::WriteBack: return &s.writeBack;
    case T::KeepTime: return &s.keepTime;
    case T::ShowWarnings: return &s.showWarnings;
    case T::FixBackslash: return &s.fixBackslash;
    case T::GnuEmacs: return &s.gnuEmacs;
    default: return nullptr;
    }
}

int* integerOf(Options& s, T target) {
    switch (target) {
    case T::IndentSpaces: return &s.indentSpaces;
    case T::Wrap: return &s.wrap;
    case T::TabSize: return &s.tabSize;
    default: return nullptr;
    }
}

// Takes an int so that EOF can be passed in; EOF is not white, which ends the skipping loops at
// the end of the text.
bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A cursor over the file's characters with the reader's notion of lines.
class Reader {
public:
    // Loads the first character, since every reading method expects c_ to hold the character it is
    // to examine. The text is only viewed, not copied, and must outlive the reader.
    Reader(std::string_view text, ConfigReader& r) : text_(text), r_(r) { c_ = get(); }

    void run() {
        while (c_ != EOF) {
            while (c_ == '/') nextProperty();
            if (c_ == EOF) break;
            std::string name;
            // Collects the name up to the colon without trimming, so "wrap :" yields "wrap " with
            // its space and matches no option. The limit of 60 bounds the name when no colon turns
            // up.
            while (c_ != ':' && c_ != EOF && name.size() < 60) {
                name.push_back(static_cast<char>(c_));
                c_ = get();
            }
            // Only a name that was ended by a colon is looked up; at the end of the text or at the
            // length limit the property is passed over like an unknown one.
            const OptionEntry* e = c_ == ':' ? FindOption(name) : nullptr;
            if (e) {
                c_ = get();
                readValue(*e);
            } else {
                nextProperty();
            }
        }
    }

private:
    // The cast to unsigned char keeps byte 0xFF distinct from EOF. At the end pos_ stays put, so
    // further calls go on returning EOF.
    int get() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : EOF; }
    int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : EOF; }

    std::ostream& diag() { return r_.diagnostics ? *r_.diagnostics : std::cerr; }
    void malformed(const OptionEntry& e) { ReportBadOptionArgument(diag(), e.name); }

    // Steps over one line break (LF, CR or CR LF) at the current character.
    void stepOverLineBreak() {
        if (c_ == '\r') {
            c_ = get();
            if (c_ == '\n') c_ = get();
        } else if (c_ == '\n') {
            c_ = get();
        }
    }

    // To the end of the line, then over every following line that begins with white space.
    void nextProperty() {
        for (;;) {
            while (c_ != EOF && c_ != '\n' && c_ != '\r') c_ = get();
            if (c_ == EOF) return;
            stepOverLineBreak();
            // A line break counts as white too, so blank lines are passed over here along with
            // indented continuation lines, including those below a comment.
            if (!isWhite(c_)) return;
        }
    }

    void skipWhite() {
        while (isWhite(c_)) c_ = get();
    }

    std::string word(std::size_t limit) {
        std::string w;
        // Stops at the limit without consuming the rest of the word; callers drop that remainder
        // with nextProperty.
        while (c_ != EOF && !isWhite(c_) && w.size() < limit) {
            w.push_back(static_cast<char>(c_));
            c_ = get();
        }
        return w;
    }

    // A text value; quoted values end at their quote, others at the end of the line. A line
    // break followed by white space continues the value.
    std::string textValue() {
        int delim = 0;
        // Only a quote at the very start of the value acts as a delimiter; later ones in an
        // unquoted value are ordinary characters.
        if (c_ == '"' || c_ == '\'') {
            delim = c_;
            c_ = get();
        }
        std::string v;
        bool sawNonWhite = false;
        for (;;) {
            if (c_ == EOF) break;
            if (c_ == '\n' || c_ == '\r') {
                stepOverLineBreak();
                // Applies inside quotes as well: an unclosed quote ends at the first line break
                // that is not followed by white space.
                if (!isWhite(c_)) return v;  // the next property starts here
                continue;
            }
            // Without the test of delim, a NUL character in an unquoted value would equal the 0
            // that stands for "no quote" and end it early.
            if (delim && c_ == delim) {
                c_ = get();
                nextProperty();
                return v;
            }
            if (v.size() >= 8190) return v;  // the rest of the line reads as a new line
            if (isWhite(c_)) {
                // Leading white space is dropped, and each later white character becomes one
                // space. The line break itself adds nothing, so "abc", a break and two spaces
                // before "def" give "abc  def".
                if (sawNonWhite) v.push_back(' ');
            } else {
                sawNonWhite = true;
                v.push_back(static_cast<char>(c_));
            }
            c_ = get();
        }
        return v;
    }

    void readTagList(const OptionEntry& e) {
        // Hands a finished name to the dictionary, then to the hook, and empties it for the next
        // one. Empty names are ignored, so the comma and space in "a, b" declare "a" only once.
        auto declare = [&](std::string& name) {
            if (name.empty()) return;
            int kind = 0;
            if (r_.tags) {
                switch (e.target) {
                case T::NewInlineTags: r_.tags->AddCustomInlineTag(name); break;
                case T::NewBlocklevelTags: r_.tags->AddCustomBlockTag(name); break;
                case T::NewEmptyTags: r_.tags->AddCustomEmptyTag(name); break;
                default: r_.tags->AddCustomPreTag(name); break;
                }
            }
            // The numbers are those NewTagHook documents. They are worked out apart from the
            // dictionary calls because the hook is told of a name even when there is no
            // dictionary.
            switch (e.target) {
            case T::NewInlineTags: kind = 0; break;
            case T::NewBlocklevelTags: kind = 1; break;
            case T::NewEmptyTags: kind = 2; break;
            default: kind = 3; break;
            }
            if (r_.newTag) r_.newTag(kind, name);
            name.clear();
        };
        std::string name;
        for (;;) {
            if (c_ == EOF) break;
            if (c_ == '\n' || c_ == '\r') {
                declare(name);
                stepOverLineBreak();
                // The next line starts in its first column, so it is a new property and the list
                // is over; c_ already stands on that property's first character.
                if (!isWhite(c_)) break;
                continue;
            }
            if (c_ == ' ' || c_ == '\t' || c_ == ',') {
                declare(name);
            } else {
                // Caps a name at 1022 characters: a longer run is declared in pieces of that
                // length.
                if (name.size() >= 1022) declare(name);
                name.push_back(ToLowerAscii(static_cast<char>(c_)));
            }
            c_ = get();
        }
        // Declares a name cut short by the end of the text; after a line break the name is already
        // empty and nothing happens.
        declare(name);
    }

    void readValue(const OptionEntry& e) {
        Options& s = r_.settings;
        // Tag lists keep their leading white space, because readTagList must see a line break
        // itself to decide whether the list continues.
        if (e.kind != Kind::TagList) skipWhite();
        switch (e.kind) {
        case Kind::Integer: {
            std::uint32_t v = 0;
            bool digits = false;
            // Reads digits only and ignores what follows them, so "70x" gives 70. A sign is not
            // accepted: "-1" has no leading digit, is reported and stores 0.
            while (c_ >= '0' && c_ <= '9') {
                v = v * 10u + static_cast<std::uint32_t>(c_ - '0');
                digits = true;
                c_ = get();
            }
            if (!digits) malformed(e);
            *integerOf(s, e.target) = static_cast<int>(v);
            nextProperty();
            break;
        }
        case Kind::Flag: {
            bool* f = flagOf(s, e.target);
            // Only the first character counts, so "yes", "y" and "Yellow" all mean true. "on"
            // starts with neither set of letters, is reported and gives false.
            if (c_ == '1' || c_ == 't' || c_ == 'T' || c_ == 'y' || c_ == 'Y') {
                *f = true;
            } else if (c_ == '0' || c_ == 'f' || c_ == 'F' || c_ == 'n' || c_ == 'N') {
                *f = false;
            } else {
                malformed(e);
                *f = false;
            }
            nextProperty();
            break;
        }
        case Kind::InverseFlag: {
            bool* f = flagOf(s, e.target);
            // The stored flag is the opposite of the word: "markup: yes" stores false and output
            // is written. Digits are not accepted here, so "1" is reported and stores true, like
            // "no".
            if (c_ == 't' || c_ == 'T' || c_ == 'y' || c_ == 'Y') {
                *f = false;
            } else if (c_ == 'f' || c_ == 'F' || c_ == 'n' || c_ == 'N') {
                *f = true;
            } else {
                malformed(e);
                *f = true;
            }
            nextProperty();
            break;
        }
        case Kind::Name: {
            std::string w = word(254);
            // After skipWhite the word can be empty only at the end of the text; slideStyle then
            // holds an empty string rather than no value.
            if (w.empty()) malformed(e);
            s.slideStyle = w;
            nextProperty();
            break;
        }
        case Kind::Text: {
            // No nextProperty follows, because textValue has already consumed what belongs to the
            // value; another call would skip the property after it.
            std::string v = textValue();
            if (e.target == T::AltText) s.altText = v;
            else s.errorFile = v;
            break;
        }
        case Kind::TagList: readTagList(e); break;
        case Kind::Encoding: {
            std::string w = word(62);
            static const std::pair<const char*, CharEncoding> kWords[] = {
                {"ascii", CharEncoding::Ascii}, {"latin1", CharEncoding::Latin1}, {"raw", CharEncoding::Raw},
                {"utf8", CharEncoding::Utf8},   {"iso2022", CharEncoding::Iso2022}, {"mac", CharEncoding::MacRoman},
            };
            bool known = false;
            // The words match in any case, unlike option names. An unknown word is reported and
            // leaves the earlier encoding in force.
            for (const auto& [text, value] : kWords) {
                if (TextEqualsNoCase(w, text)) {
                    s.charEncoding = value;
                    known = true;
                }
            }
            if (!known) malformed(e);
            nextProperty();
            break;
        }
        case Kind::Indent: {
            std::string w = word(62);
            if (TextEqualsNoCase(w, "yes") || TextEqualsNoCase(w, "true")) {
                s.indent = true;
                // Both fields are written each time, so a later "indent: no" fully undoes "indent:
                // auto"; a leftover indentSmart would make AdjustSettings switch indent on again.
                s.indentSmart = false;
            } else if (TextEqualsNoCase(w, "no") || TextEqualsNoCase(w, "false")) {
                s.indent = false;
                s.indentSmart = false;
            } else if (TextEqualsNoCase(w, "auto")) {
                s.indent = true;
                s.indentSmart = true;
            } else {
                malformed(e);
            }
            nextProperty();
            break;
        }
        case Kind::Doctype: {
            // Only a double quote introduces a literal doctype. textValue consumes the opening
            // quote and moves on to the next property, hence no nextProperty on this path.
            if (c_ == '"') {
                s.doctypeText = textValue();
                s.doctype = DoctypeMode::User;
                break;
            }
            std::string w = word(62);
            // Auto is set first and stays for "auto" and for any word not matched below, which
            // draws no report; only an empty word does.
            s.doctype = DoctypeMode::Auto;
            if (TextEqualsNoCase(w, "omit")) s.doctype = DoctypeMode::Omit;
            else if (TextEqualsNoCase(w, "strict")) s.doctype = DoctypeMode::Strict;
            else if (TextEqualsNoCase(w, "loose") || TextEqualsNoCase(w, "transitional")) s.doctype = DoctypeMode::Loose;
            else if (w.empty()) malformed(e);
            nextProperty();
            break;
        }
        }
    }

    std::string_view text_;
    // Index of the character after c_, not of c_ itself.
    std::size_t pos_ = 0;
    int c_ = EOF;
    ConfigReader& r_;
};

}  // namespace

const OptionEntry* FindOption(std::string_view name) { return lookup().find(name); }

int OptionTableSize() { return kOptionRows; }

// The ConfigReader is a copy, but its settings member is a reference, so values land directly in
// the caller's Options. Properties apply in text order, and a later one overrides an earlier one.
void ReadConfigText(std::string_view text, ConfigReader reader) {
    Reader r(text, reader);
    r.run();
}

void ReadConfigFile(const std::string& path, ConfigReader reader) {
    // Binary mode hands line ends over unchanged; Reader copes with LF, CR and CR LF itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ReportCannotOpen(reader.messages, path);
        return;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // The temporary string lives until this call returns, which is as long as the reader's view of
    // it is needed. An empty file gives an empty text and changes no setting.
    ReadConfigText(bytes.str(), reader);
}

}  // namespace scrivane::cleaner
