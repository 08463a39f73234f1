// CMediaFileInfo_byname.cpp - the record's public members by name: the property table that the
// script face and the by-name operations (setProperty, getProperty ...) share.
//
// Passwords can be written by name but never read: a page script gets an empty text for
// Password and FWPassword, so a password given to the editor never travels back into the page.
#include <map>

#include "editor/media/CMediaFileInfo.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// One row of the by-name table. Both functions take the record as an argument, so a single table
// can serve more than one record. Reads and writes pass through the record's own getters and
// setters, never straight to the fields, so a write by name has the same side effects as a direct
// call.
struct Property {
    std::function<Variant(CMediaFileInfo&)> get;
    std::function<void(CMediaFileInfo&, const Variant&)> put;  // empty: read only
};

using PropertyTable = std::map<std::string, Property, platform::com::NoCaseLess>;

// The name serves both as the key text and as the overloaded getter and setter, so both must exist
// under exactly that name. The value is converted before the setter is entered, so a failed
// conversion leaves the record untouched.
#define MEDIA_BOOL(name) {#name, {[](CMediaFileInfo& r) { return Variant(r.name()); }, [](CMediaFileInfo& r, const Variant& v) { r.name(vb::CBool(v)); }}}
#define MEDIA_INT(name) {#name, {[](CMediaFileInfo& r) { return Variant(r.name()); }, [](CMediaFileInfo& r, const Variant& v) { r.name(vb::CInt(v)); }}}
#define MEDIA_LONG(name) {#name, {[](CMediaFileInfo& r) { return Variant(r.name()); }, [](CMediaFileInfo& r, const Variant& v) { r.name(vb::CLng(v)); }}}
// Some getters return a reference and others a new string; the explicit std::string hands Variant
// the same type in both cases.
#define MEDIA_TEXT(name) {#name, {[](CMediaFileInfo& r) { return Variant(std::string(r.name())); }, [](CMediaFileInfo& r, const Variant& v) { r.name(vb::CStr(v)); }}}
// The reader ignores the record. All by-name reads, getPropertyString included, go through the
// table's reader, so this one entry masks them all. Listing a password with MEDIA_TEXT instead
// would reveal it to scripts.
#define MEDIA_SECRET(name) {#name, {[](CMediaFileInfo&) { return Variant(std::string()); }, [](CMediaFileInfo& r, const Variant& v) { r.name(vb::CStr(v)); }}}

const PropertyTable& KnownProperties() {
    // Built on the first call and constant afterwards. Several names may lead to one field:
    // DefDestinationDir writes through the TransferRoot setter, and IsValid and ValidConnection
    // write the same flag, though reading ValidConnection also looks at the transfer method.
    static const PropertyTable table = {
        MEDIA_BOOL(RootToBaseURL),
        MEDIA_BOOL(ShowResolutionOverride),
        MEDIA_BOOL(EnablePathResolution),
        MEDIA_BOOL(AllowUpload),
        MEDIA_TEXT(ResolveMethod),
        MEDIA_TEXT(ResolvePath),
        MEDIA_BOOL(ValidConnection),
        MEDIA_TEXT(XferType),
        MEDIA_TEXT(Alignment),
        MEDIA_INT(HorizontalSpacing),
        MEDIA_INT(VerticalSpacing),
        {"WebPathName", {[](CMediaFileInfo& r) { return Variant(r.WebPathName()); }, [](CMediaFileInfo&, const Variant&) {}}},
        {"RemotePathFileName",
         {[](CMediaFileInfo& r) { return Variant(r.RemotePathFileName()); }, [](CMediaFileInfo&, const Variant&) {}}},
        MEDIA_TEXT(DefDestinationDir),
        MEDIA_TEXT(Domain),
        MEDIA_BOOL(IsValid),
        MEDIA_INT(Error),
        MEDIA_BOOL(IsLocal),
        {"HandledInternally", {[](CMediaFileInfo& r) { return Variant(r.HandledInternally()); }, [](CMediaFileInfo&, const Variant&) {}}},
        MEDIA_INT(BitDepth),
        MEDIA_INT(ImageHeight),
        MEDIA_INT(ImageWidth),
        MEDIA_INT(ShowHeight),
        MEDIA_INT(ShowWidth),
        MEDIA_LONG(FileSize),
        MEDIA_TEXT(FileType),
        MEDIA_TEXT(SrcFileLocationName),
        MEDIA_TEXT(FileTitle),
        MEDIA_INT(BorderSize),
        MEDIA_TEXT(ValidExtensions),
        MEDIA_INT(MaxFileSizeK),
        MEDIA_TEXT(TransferMethod),
        MEDIA_BOOL(AllowSubDirectories),
        MEDIA_BOOL(UsePassV),
        MEDIA_BOOL(ConfirmBeforeUpload),
        MEDIA_TEXT(TransferRoot),
        MEDIA_TEXT(WebRoot),
        MEDIA_TEXT(DefSourceDir),
        MEDIA_TEXT(LoginName),
        MEDIA_SECRET(Password),
        MEDIA_TEXT(ProxyServer),
        MEDIA_INT(Port),
        MEDIA_BOOL(FWUse),
        MEDIA_BOOL(FWUsePassV),
        MEDIA_TEXT(FWLoginName),
        MEDIA_SECRET(FWPassword),
        MEDIA_TEXT(FWProxyServer),
        MEDIA_INT(FWPort),
    };
    return table;
}

#undef MEDIA_BOOL
#undef MEDIA_INT
#undef MEDIA_LONG
#undef MEDIA_TEXT
#undef MEDIA_SECRET

// Returns null for an unknown name. The pointer stays good after the call because the table is
// static and never changes.
const Property* FindProperty(std::string_view name) {
    auto it = KnownProperties().find(std::string(name));
    return it == KnownProperties().end() ? nullptr : &it->second;
}

// Because this never returns, put can use its pointer after the check and call can end without a
// return value.
[[noreturn]] void NoSuchMember() { throw platform::com::ComError(438, "CMediaFileInfo", "Object doesn't support this property or method"); }

// A missing argument counts as empty text, so the methods below need no argument check of their
// own.
std::string TextArg(const std::vector<Variant>& args, std::size_t i) { return i < args.size() ? vb::CStr(args[i]) : std::string(); }

}  // namespace

// A name outside the table is tried as a method without arguments, so reading "FileProperName"
// runs that method. An unknown name ends in error 438 raised by call.
Variant CMediaFileInfo::get(std::string_view name) {
    if (const Property* p = FindProperty(name)) return p->get(*this);
    std::vector<Variant> none;
    return call(name, none);
}

void CMediaFileInfo::put(std::string_view name, const Variant& value) {
    const Property* p = FindProperty(name);
    if (!p) NoSuchMember();
    // An empty writer raises 383, whereas a writer that does nothing, as for WebPathName, accepts
    // the value silently.
    if (!p->put) throw platform::com::ComError(383, "CMediaFileInfo", "Property is read-only");
    p->put(*this, value);
}

Variant CMediaFileInfo::call(std::string_view name, std::vector<Variant>& args) {
    using platform::com::iequals;
    // A property takes no arguments: "Port" with one argument passes this line, matches no method
    // below and ends in error 438.
    if (const Property* p = FindProperty(name); p && args.empty()) return p->get(*this);
    if (iequals(name, "setProperty")) {
        setProperty(TextArg(args, 0), args.size() > 1 ? args[1] : Variant());
        return Variant();
    }
    if (iequals(name, "getProperty")) return getProperty(TextArg(args, 0));
    if (iequals(name, "getPropertyString")) return Variant(getPropertyString(TextArg(args, 0)));
    if (iequals(name, "getPropertyInteger")) return Variant(getPropertyInteger(TextArg(args, 0)));
    if (iequals(name, "getPropertyBoolean")) return Variant(getPropertyBoolean(TextArg(args, 0)));
    if (iequals(name, "FullRemotePath")) return Variant(FullRemotePath());
    if (iequals(name, "FullTransferPath")) return Variant(FullTransferPath());
    if (iequals(name, "FileExtension")) return Variant(FileExtension(TextArg(args, 0)));
    if (iequals(name, "FileProperName")) return Variant(FileProperName());
    if (iequals(name, "MakeStandardPath")) {
        MakeStandardPath();
        return Variant();
    }
    if (iequals(name, "FixRemotePath")) return Variant(FixRemotePath(TextArg(args, 0)));
    if (iequals(name, "FixLocalPath")) return Variant(FixLocalPath(TextArg(args, 0)));
    if (iequals(name, "FileExistsLocally")) return Variant(FileExistsLocally());
    if (iequals(name, "PortFromProtocol")) return Variant(PortFromProtocol());
    if (iequals(name, "UseHTMLString")) {
        std::string html = TextArg(args, 0);
        UseHTMLString(html);
        // UseHTMLString may edit its text, so it works on a local copy that is put back into the
        // argument; without this the caller would not see the changed tag.
        if (!args.empty()) args[0] = Variant(html);
        return Variant();
    }
    // The size is tested first, so args[0] is not touched when the argument is left out and bAsIs
    // is then false.
    if (iequals(name, "RetrieveHTMLString")) return Variant(RetrieveHTMLString(!args.empty() && vb::CBool(args[0])));
    // Answered here and not in the table, so writing this name raises 438.
    if (iequals(name, "AutomaticUpload")) return Variant(AutomaticUpload());
    NoSuchMember();
}

// Unlike put, a misspelt name or an unsuitable value gives the caller no sign that nothing was
// stored.
void CMediaFileInfo::setProperty(const std::string& name, const Variant& value) {
    try {
        put(name, value);
    } catch (...) {
        platform::com::passOver("the property keeps the value it had");
    }
}

// Looks only in the table and does not fall back to methods: "FileProperName" answers Empty here,
// while get would run it.
Variant CMediaFileInfo::getProperty(const std::string& name) {
    try {
        if (const Property* p = FindProperty(name)) return p->get(*this);
    } catch (...) {
        platform::com::passOver("the property reads as empty");
    }
    return Variant();
}

std::string CMediaFileInfo::getPropertyString(const std::string& name) {
    try {
        Variant v = getProperty(name);
        // Booleans are handled before CStr so that scripts get lower-case words; Visual Basic's
        // own conversion writes "True" and "False".
        if (v.type() == platform::com::VarType::Boolean) return v.asBool() ? "true" : "false";
        return vb::CStr(v);
    } catch (...) {
        platform::com::passOver("the property reads as empty");
    }
    return {};
}

std::int32_t CMediaFileInfo::getPropertyInteger(const std::string& name) {
    try {
        Variant v = getProperty(name);
        // Visual Basic converts True to -1, so a Boolean is mapped to 1 before CLng can see it.
        if (v.type() == platform::com::VarType::Boolean) return v.asBool() ? 1 : 0;
        return vb::CLng(v);
    } catch (...) {
        platform::com::passOver("the property reads as 0");
    }
    return 0;
}

bool CMediaFileInfo::getPropertyBoolean(const std::string& name) {
    try {
        // getProperty catches its own errors; the try is for CBool, which can fail on text that is
        // no truth value. Numbers follow the Visual Basic rule: a port of 21 reads as true, 0 as
        // false.
        return vb::CBool(getProperty(name));
    } catch (...) {
        platform::com::passOver("the property reads as false");
    }
    return false;
}

}  // namespace scrivane
