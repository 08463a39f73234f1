// NvCleanOptions.cpp - the options object's properties, Reset and Load.
#include "cleaner/com/NvCleanOptions.h"

#include <span>

#include "cleaner/com/ComSupport.h"
#include "cleaner/com/NvCleanTypeLibrary.h"
#include "cleaner/engine/CleanerCore.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/OptionTable.h"
#include "cleaner/engine/SharedSettings.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace scrivane::cleaner::com {

using platform::com::Variant;
using platform::vb::CLng;

namespace {

// Reads and writes cleaner options by name. kProperties ties each name to a read and a write
// function; findProperty looks a name up, and Property and SetProperty run the function found
// inside SharedSettings::With. Part of the values live in the process-wide Options, which other
// objects see as well, and part in record_, which is shared with one cleaner object. Reset and
// Load change both stores inside a single With call. Null and Empty count as empty text when a
// text property is written.
std::string textArgument(const Variant& value) {
    if (value.isNull() || value.isEmpty()) return {};
    return ValidText(platform::vb::CStr(value));
}

// One row of the property table. read and write receive both stores, so a caller need not know
// which one holds the value.
struct Access {
    std::string_view name;
    Variant (*read)(const Options&, const NvCleanObjectSettings&);
    void (*write)(Options&, NvCleanObjectSettings&, const Variant&);
};

// The member is a template argument, so the lambdas capture nothing and convert to the plain
// function pointers that Access holds. One pair of functions is made for each member named.
template <bool Options::*M>
constexpr Access flag(std::string_view name) {
    return {name, [](const Options& o, const NvCleanObjectSettings&) { return Variant(o.*M); },
            [](Options& o, NvCleanObjectSettings&, const Variant& v) { o.*M = OptionSwitch(v); }};
}

template <int Options::*M>
constexpr Access integer(std::string_view name) {
    return {name, [](const Options& o, const NvCleanObjectSettings&) { return Variant(static_cast<std::int32_t>(o.*M)); },
            [](Options& o, NvCleanObjectSettings&, const Variant& v) { o.*M = CLng(v); }};
}

template <std::string NvCleanObjectSettings::*M>
constexpr Access recordText(std::string_view name) {
    return {name, [](const Options&, const NvCleanObjectSettings& r) { return Variant(r.*M); },
            [](Options&, NvCleanObjectSettings& r, const Variant& v) { r.*M = textArgument(v); }};
}

template <bool NvCleanObjectSettings::*M>
constexpr Access recordFlag(std::string_view name) {
    return {name, [](const Options&, const NvCleanObjectSettings& r) { return Variant(r.*M); },
            [](Options&, NvCleanObjectSettings& r, const Variant& v) { r.*M = OptionSwitch(v); }};
}

Variant readDoctype(const Options& o, const NvCleanObjectSettings&) {
    switch (o.doctype) {
    case DoctypeMode::Omit: return Variant("omit");
    case DoctypeMode::Auto: return Variant("auto");
    case DoctypeMode::Strict: return Variant("strict");
    case DoctypeMode::Loose: return Variant("loose");
    case DoctypeMode::User: return Variant(o.doctypeText.value_or(std::string()));
    }
    return Variant("");
}

void writeDoctype(Options& o, NvCleanObjectSettings&, const Variant& v) {
    std::string text = textArgument(v);
    // Keywords match in any case, so STRICT reads back as strict. Empty text selects auto, and any
    // other text is taken as the declaration itself. The keyword branches leave doctypeText as it
    // was, which does not show, as readDoctype uses it in user mode alone.
    if (TextEqualsNoCase(text, "omit")) o.doctype = DoctypeMode::Omit;
    else if (text.empty() || TextEqualsNoCase(text, "auto")) o.doctype = DoctypeMode::Auto;
    else if (TextEqualsNoCase(text, "strict")) o.doctype = DoctypeMode::Strict;
    else if (TextEqualsNoCase(text, "loose")) o.doctype = DoctypeMode::Loose;
    else {
        o.doctype = DoctypeMode::User;
        o.doctypeText = std::move(text);
    }
}

Variant readAltText(const Options& o, const NvCleanObjectSettings&) { return Variant(o.altText.value_or(std::string())); }

void writeAltText(Options& o, NvCleanObjectSettings&, const Variant& v) {
    std::string text = textArgument(v);
    // Text of blanks and tabs removes altText instead of being stored. Other text is kept with its
    // outer blanks: a space followed by x stays two characters.
    if (text.find_first_not_of(" \t") == std::string::npos) o.altText.reset();
    else o.altText = std::move(text);
}

Variant readEncoding(const Options& o, const NvCleanObjectSettings&) {
    return Variant(static_cast<std::int32_t>(o.charEncoding));
}

void writeEncoding(Options& o, NvCleanObjectSettings&, const Variant& v) {
    std::int32_t n = CLng(v);
    // The range test comes before the cast, so a number outside 0 to 5 does not reach the enum: 5
    // is kept, while 6 and -1 become Ascii without raising.
    o.charEncoding = (n >= 0 && n <= 5) ? static_cast<CharEncoding>(n) : CharEncoding::Ascii;
}

Variant readIndent(const Options& o, const NvCleanObjectSettings&) {
    IndentScheme s = !o.indent ? IndentScheme::NoIndent : o.indentSmart ? IndentScheme::AutoIndent : IndentScheme::IndentBlocks;
    return Variant(static_cast<std::int32_t>(s));
}

void writeIndent(Options& o, NvCleanObjectSettings&, const Variant& v) {
    std::int32_t n = CLng(v);
    // 1 sets indent alone, 2 sets both flags, and other numbers such as 0, 3 or -1 clear both.
    o.indent = n == 1 || n == 2;
    o.indentSmart = n == 2;
}

// Adding a row is enough to make a property readable and writable through get, put and call. flag
// and integer rows act on the shared options, recordText and recordFlag rows on the object's
// record. The search takes the first match, so names must differ by more than case.
const Access kProperties[] = {
    {"Doctype", readDoctype, writeDoctype},
    flag<&Options::nvcleanMark>("NvCleanMark"),
    flag<&Options::hideEndtags>("HideEndtags"),
    flag<&Options::encloseText>("EncloseText"),
    flag<&Options::encloseBlockText>("EncloseBlockText"),
    recordText<&NvCleanObjectSettings::NewEmptyTags>("NewEmptyTags"),
    recordText<&NvCleanObjectSettings::NewInlineTags>("NewInlineTags"),
    recordText<&NvCleanObjectSettings::NewBlocklevelTags>("NewBlocklevelTags"),
    recordText<&NvCleanObjectSettings::NewPreTags>("NewPreTags"),
    flag<&Options::clean>("Clean"),
    flag<&Options::dropFontTags>("DropFontTags"),
    flag<&Options::logicalEmphasis>("LogicalEmphasis"),
    flag<&Options::dropEmptyParas>("DropEmptyParas"),
    flag<&Options::word2000>("Word2000"),
    flag<&Options::fixBadComments>("FixBadComments"),
    flag<&Options::fixBackslash>("FixBackslash"),
    {"AltText", readAltText, writeAltText},
    flag<&Options::inputXml>("InputXml"),
    flag<&Options::outputXml>("OutputXml"),
    flag<&Options::outputXhtml>("OutputXhtml"),
    flag<&Options::addXmlDecl>("AddXmlDecl"),
    flag<&Options::assumeXmlProcins>("AssumeXmlProcins"),
    flag<&Options::addXmlSpace>("AddXmlSpace"),
    {"CharEncoding", readEncoding, writeEncoding},
    flag<&Options::numericEntities>("NumericEntities"),
    flag<&Options::quoteMarks>("QuoteMarks"),
    flag<&Options::quoteNbsp>("QuoteNbsp"),
    flag<&Options::quoteAmpersand>("QuoteAmpersand"),
    {"Indent", readIndent, writeIndent},
    integer<&Options::indentSpaces>("IndentSpaces"),
    integer<&Options::wrap>("Wrap"),
    integer<&Options::tabSize>("TabSize"),
    flag<&Options::indentAttributes>("IndentAttributes"),
    flag<&Options::wrapAttributes>("WrapAttributes"),
    flag<&Options::wrapScriptLiterals>("WrapScriptLiterals"),
    flag<&Options::wrapAsp>("WrapAsp"),
    flag<&Options::wrapJste>("WrapJste"),
    flag<&Options::wrapPhp>("WrapPhp"),
    flag<&Options::breakBeforeBr>("BreakBeforeBr"),
    flag<&Options::uppercaseTags>("UppercaseTags"),
    flag<&Options::uppercaseAttributes>("UppercaseAttributes"),
    flag<&Options::literalAttributes>("LiteralAttributes"),
    flag<&Options::markup>("Markup"),
    flag<&Options::quiet>("Quiet"),
    flag<&Options::showWarnings>("ShowWarnings"),
    flag<&Options::split>("Split"),
    recordFlag<&NvCleanObjectSettings::KeepTime>("KeepTime"),
    recordText<&NvCleanObjectSettings::ErrorFile>("ErrorFile"),
    recordFlag<&NvCleanObjectSettings::GnuEmacs>("GnuEmacs"),
    recordText<&NvCleanObjectSettings::PreserveChars>("PreserveChars"),
};

// Returns null for an unknown name, so get and call can try the name as a method; the pointer
// stays valid, as the table is static.
const Access* findProperty(std::string_view name) {
    for (const Access& a : kProperties)
        if (platform::com::iequals(a.name, name)) return &a;
    return nullptr;
}

const Access& propertyOrRaise(std::string_view name) {
    const Access* a = findProperty(name);
    if (!a) platform::com::raise(platform::com::err::NotSupported);
    return *a;
}

}  // namespace

NvCleanOptions::NvCleanOptions(std::shared_ptr<NvCleanObjectSettings> record) : record_(std::move(record)) {
    // The other methods dereference record_ without a test, so a missing record is replaced by a
    // private one.
    if (!record_) record_ = std::make_shared<NvCleanObjectSettings>();
}

void NvCleanOptions::SetPtr(std::int32_t) {}

void NvCleanOptions::Reset() {
    SharedSettings::Instance().With([this](ProcessSettings& p) { ResetOptions(*record_, p.options); });
}

void NvCleanOptions::Load(const std::optional<std::string>& configFile) {
    try {
        SharedSettings::Instance().With([&](ProcessSettings& p) {
            // Options absent from the file therefore start from their reset values rather than
            // from those of an earlier load. With no file named, the reset is followed by the
            // adjustment alone.
            ResetOptions(*record_, p.options);
            CleanerCore core(p.options);
            core.InitCore();
            std::string pending[4];  // inline, block-level, empty, pre
            if (configFile) {
                ConfigReader reader{core.options, &core.tags,
                                    [&pending](int kind, const std::string& name) {
                                        // kind indexes pending, so values outside 0 to 3 are
                                        // dropped.
                                        if (kind < 0 || kind > 3) return;
                                        if (!pending[kind].empty()) pending[kind] += ", ";
                                        pending[kind] += name;
                                    },
                                    nullptr, nullptr};
                ReadConfigFile(*configFile, std::move(reader));
            }
            AdjustSettings(core.options, &core.tags);
            core.FreeCore();
            Options& o = core.options;
            record_->NewEmptyTags = pending[2];
            record_->NewInlineTags = pending[0];
            record_->NewBlocklevelTags = pending[1];
            record_->NewPreTags = pending[3];
            // The name moves to the record, because runWithSettings opens the file named there. If
            // the configuration names none, the record keeps what the reset gave it.
            if (o.errorFile) {
                record_->ErrorFile = *o.errorFile;
                o.errorFile.reset();
            }
            // Switched off whatever the configuration asked for, so a load cannot turn it on.
            o.writeBack = false;
            // runWithSettings copies these two from the record over the options before each run,
            // so values left in the options alone would be lost.
            record_->KeepTime = o.keepTime;
            record_->GnuEmacs = o.gnuEmacs;
            // Assigned last, so other objects get the finished settings in one step; an exception
            // further up skips this line.
            p.options = o;
        });
    } catch (const std::exception&) {
        RaiseCleanerError("ZAVI Riru exception");
    }
}

Variant NvCleanOptions::Property(std::string_view name) const {
    const Access& a = propertyOrRaise(name);
    return SharedSettings::Instance().With([&](ProcessSettings& p) { return a.read(p.options, *record_); });
}

void NvCleanOptions::SetProperty(std::string_view name, const Variant& value) {
    const Access& a = propertyOrRaise(name);
    SharedSettings::Instance().With([&](ProcessSettings& p) { a.write(p.options, *record_, value); });
}

Variant NvCleanOptions::get(std::string_view name) {
    if (findProperty(name)) return Property(name);
    // call tries method names, so reading Reset performs the reset.
    std::vector<Variant> none;
    return call(name, none);
}

void NvCleanOptions::put(std::string_view name, const Variant& value) { SetProperty(name, value); }

Variant NvCleanOptions::call(std::string_view name, std::vector<Variant>& args) {
    using platform::com::iequals;
    if (iequals(name, "Load")) {
        const Variant& file = Argument(args, 0);
        Load(file.isNull() || file.isEmpty() ? std::nullopt : std::optional<std::string>(platform::vb::CStr(file)));
        return {};
    }
    if (iequals(name, "Reset")) {
        Reset();
        return {};
    }
    if (iequals(name, "SetPtr")) {
        SetPtr(CLng(Argument(args, 0)));
        return {};
    }
    if (findProperty(name)) {
        if (args.empty()) return Property(name);
        // A property called with an argument is a write; arguments after the first are ignored.
        SetProperty(name, args[0]);
        return {};
    }
    return Dispatch::call(name, args);
}

}  // namespace scrivane::cleaner::com
