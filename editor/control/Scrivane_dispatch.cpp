// Scrivane_dispatch.cpp - the script interface reached by name and by dispatch id, as a page's
// script reaches it, and the property access by name.
#include "editor/control/Scrivane.h"

#include "editor/foundation/TBCreator.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "toolbar/Automation.h"

namespace scrivane {

using platform::com::Variant;
namespace vb = platform::vb;

// The table is built on the first call and shared by all controls. Callers may hold on to an id,
// so existing numbers have to stay as they are. A new member needs an entry here and a branch in
// ScrivaneObject::member, and a property also needs its name in IsPropertyName.
const platform::com::DispatchIds& Scrivane::DispIds() {
    // The interface's member order; a property's get and set share their id.
    static const platform::com::DispatchIds ids{
        {"XmlInfo", 1},         {"XMLProcessor", 2},     {"isEditorReady", 3},
        {"TagCount", 4},        {"IsTagApplied", 5},     {"EstimateContentSize", 6},
        {"version", 7},         {"getDocument", 8},      {"setDocument", 9},
        {"getBodyHTML", 10},    {"getBodyText", 11},     {"getSelectedHTML", 12},
        {"pasteHTML", 13},      {"getSelectedText", 14}, {"pasteText", 15},
        {"setProperty", 16},    {"getProperty", 17},     {"getPropertyString", 18},
        {"getPropertyInteger", 19}, {"getPropertyBoolean", 20}, {"BaseURL", 21},
        {"Menus", 22},          {"Toolbars", 23},        {"SrcPath", 24},
        {"Locale", 25},         {"Name", 26},            {"Config", 27},
        {"ExecCommand", 28},    {"focus", 29},           {"Clear", 30},
        {"CharSet", 31},        {"Title", 32},           {"StyleSheet", 33},
        {"BodyStyle", 34},      {"ReadOnly", 35},        {"IsDirty", 36},
        {"WDDX", 37},           {"HideAboutButton", 38}, {"addInlineStyle", 39},
        {"addLinkedStyleSheet", 40}, {"disableStyleSheet", 41}, {"disableAllStyleSheets", 42},
        {"setHeadHTML", 43},    {"getHeadHTML", 44},     {"populateTagsWithStyles", 45},
        {"getActiveStyleSheetTitles", 46}, {"setAttributeMeta", 47}, {"getAttributeMeta", 48},
        {"showStylesBySelectors", 49}, {"clearStylesFromTags", 50}, {"PreventFocusCapture", 51},
        {"MediaFile", 52},      {"getRawDoc", 53},       {"RaiseNewToolbarEvent", 54},
        {"CurrentLocationChanged", 55},
    };
    return ids;
}

namespace {

// The properties reachable by name: the property members and IsDirty (get only).
bool IsPropertyName(std::string_view name) {
    // This list decides which names member treats as properties and which names the control's
    // setProperty and getProperty functions accept. A method name such as "getDocument" is not in
    // it, so getProperty("getDocument") gives an empty value instead of running the method.
    static const char* names[] = {"XmlInfo", "version", "BaseURL", "Menus",      "SrcPath", "Locale",
                                  "Name",    "Config",  "CharSet", "Title",      "StyleSheet", "BodyStyle",
                                  "ReadOnly", "WDDX",   "HideAboutButton", "IsDirty"};
    // Case is ignored, as it is in member, so "readonly" finds "ReadOnly" in both places.
    for (const char* n : names)
        if (platform::com::iequals(n, name)) return true;
    return false;
}

// The toolbar and menu builder's face, or nothing.
platform::com::ObjectRef MenusObject(CTBCreator* menus) { return menus ? menus->Object() : nullptr; }

// Adapts calls by name to the typed members of the control. The control keeps this object in
// object_, while c_ is a plain pointer back that owns nothing, so the control has to outlive every
// call made through it.
class ScrivaneObject : public Automation {
public:
    explicit ScrivaneObject(Scrivane* control) : c_(control) {}
    std::string typeName() const override { return "Scrivane"; }
    const platform::com::DispatchIds& ids() const override { return Scrivane::DispIds(); }

    // Property names are dealt with first, split into put and get; other names fall through to the
    // methods, where kind is not looked at. A method without a result returns an empty Variant.
    Variant member(std::string_view name, CallKind kind, std::vector<Variant>& a) override {
        Scrivane& c = *c_;
        auto is = [&](const char* n) { return platform::com::iequals(name, n); };
        // Converts an argument only when a branch asks for it, so arguments that a member does not
        // use cannot fail to convert.
        auto s = [&](std::size_t i) { return vb::CStr(Arg(a, i)); };
        const bool put = kind == CallKind::PropertyPut;
        if (IsPropertyName(name)) {
            if (put) {
                // The value is converted to the setter's type before the setter runs, so a failed
                // conversion leaves the property unchanged. Menus and IsDirty are property names
                // without a put branch and end in the final else.
                const Variant& v = Arg(a, 0);
                if (is("XmlInfo")) c.XmlInfo(vb::CStr(v));
                else if (is("version")) { std::string t = vb::CStr(v); c.version(t); }
                else if (is("BaseURL")) c.BaseURL(vb::CStr(v));
                else if (is("SrcPath")) c.SrcPath(vb::CStr(v));
                else if (is("Locale")) c.Locale(vb::CStr(v));
                else if (is("Name")) c.NameProperty(vb::CStr(v));
                else if (is("Config")) c.Config(vb::CStr(v));
                else if (is("CharSet")) c.CharSet(vb::CStr(v));
                else if (is("Title")) c.Title(vb::CStr(v));
                else if (is("StyleSheet")) c.StyleSheet(vb::CStr(v));
                else if (is("BodyStyle")) c.BodyStyle(vb::CStr(v));
                else if (is("ReadOnly")) c.ReadOnly(vb::CBool(v));
                else if (is("WDDX")) c.WDDX(vb::CStr(v));
                else if (is("HideAboutButton")) c.HideAboutButton(vb::CBool(v));
                else platform::com::raise(platform::com::err::NotSupported);  // read-only property
                return {};
            }
            if (is("XmlInfo")) return Variant(c.XmlInfo());
            if (is("version")) return Variant(c.version());
            if (is("BaseURL")) return Variant(c.BaseURL());
            // Goes through MenusObject, so a control without a builder yields an empty object
            // reference instead of a call on null. Toolbars below does the same.
            if (is("Menus")) return Variant(MenusObject(c.Menus()));
            if (is("SrcPath")) return Variant(c.SrcPath());
            if (is("Locale")) return Variant(c.Locale());
            if (is("Name")) return Variant(c.NameProperty());
            if (is("Config")) return Variant(c.Config());
            if (is("CharSet")) return Variant(c.CharSet());
            if (is("Title")) return Variant(c.Title());
            if (is("StyleSheet")) return Variant(c.StyleSheet());
            if (is("BodyStyle")) return Variant(c.BodyStyle());
            if (is("ReadOnly")) return Variant(c.ReadOnly());
            if (is("WDDX")) return Variant(c.WDDX());
            if (is("HideAboutButton")) return Variant(c.HideAboutButton());
            if (is("IsDirty")) return Variant(c.IsDirty());
        }
        // The control checks the name and its own state first, then hands the request to the
        // setProperty this object inherits.
        if (is("setProperty")) { c.setProperty(s(0), Arg(a, 1)); return {}; }
        if (is("getProperty")) return c.getProperty(s(0));
        if (is("getPropertyString")) return Variant(c.getPropertyString(s(0)));
        if (is("getPropertyInteger")) return Variant(c.getPropertyInteger(s(0)));
        if (is("getPropertyBoolean")) return Variant(c.getPropertyBoolean(s(0)));
        if (is("XMLProcessor")) return Variant(c.XMLProcessor());
        if (is("isEditorReady")) return Variant(c.isEditorReady());
        if (is("TagCount")) return Variant(c.TagCount(s(0)));
        if (is("IsTagApplied")) return Variant(c.IsTagApplied(s(0)));
        if (is("EstimateContentSize")) {
            // EstimateContentSize takes a non-const reference, which cannot bind to the temporary
            // that s(0) returns.
            std::string type = s(0);
            return Variant(c.EstimateContentSize(type));
        }
        if (is("getDocument")) return Variant(c.getDocument());
        if (is("setDocument")) { c.setDocument(s(0)); return {}; }
        if (is("getBodyHTML")) return Variant(c.getBodyHTML());
        if (is("getBodyText")) return Variant(c.getBodyText());
        if (is("getSelectedHTML")) return Variant(c.getSelectedHTML());
        if (is("pasteHTML")) { c.pasteHTML(s(0)); return {}; }
        if (is("getSelectedText")) return Variant(c.getSelectedText());
        if (is("pasteText")) { c.pasteText(s(0)); return {}; }
        if (is("Toolbars")) return Variant(MenusObject(c.Toolbars()));
        // An empty third argument counts as 0 and is not passed to CLng. Anything else has to
        // convert to a number.
        if (is("ExecCommand")) return Variant(c.ExecCommand(s(0), s(1), Arg(a, 2).isEmpty() ? 0 : vb::CLng(Arg(a, 2))));
        if (is("focus")) { c.focus(); return {}; }
        if (is("Clear")) { c.Clear(); return {}; }
        if (is("addInlineStyle")) return Variant(c.addInlineStyle(s(0), s(1)));
        if (is("addLinkedStyleSheet")) return Variant(c.addLinkedStyleSheet(s(0)));
        if (is("disableStyleSheet")) { c.disableStyleSheet(s(0), vb::CBool(Arg(a, 1))); return {}; }
        if (is("disableAllStyleSheets")) { c.disableAllStyleSheets(); return {}; }
        if (is("setHeadHTML")) { c.setHeadHTML(s(0)); return {}; }
        if (is("getHeadHTML")) return Variant(c.getHeadHTML());
        if (is("populateTagsWithStyles")) return Variant(c.populateTagsWithStyles());
        if (is("getActiveStyleSheetTitles")) return Variant(c.getActiveStyleSheetTitles());
        if (is("setAttributeMeta")) { c.setAttributeMeta(s(0), Arg(a, 1)); return {}; }
        if (is("getAttributeMeta")) return c.getAttributeMeta(s(0));
        if (is("showStylesBySelectors")) return Variant(c.showStylesBySelectors());
        if (is("clearStylesFromTags")) { c.clearStylesFromTags(); return {}; }
        if (is("PreventFocusCapture")) return c.PreventFocusCapture();
        if (is("MediaFile")) return Variant(c.MediaFile());
        if (is("getRawDoc")) return Variant(c.getRawDoc());
        if (is("RaiseNewToolbarEvent")) {
            bool full = vb::CBool(Arg(a, 0));
            return Variant(c.RaiseNewToolbarEvent(full));
        }
        if (is("CurrentLocationChanged")) return Variant(c.CurrentLocationChanged());
        // Reached when no name matched. No return follows, so raise has to leave by throwing.
        platform::com::raise(platform::com::err::NotSupported);
    }

private:
    Scrivane* c_;
};

// The cast holds because Object() stores nothing but a ScrivaneObject in object_. Going through
// Object() also creates the face on first use, so the reference is never taken from null.
ScrivaneObject& Face(Scrivane& c) { return static_cast<ScrivaneObject&>(*c.Object()); }

}  // namespace

// Made on first request and then kept, so later calls hand out the same object and a script can
// compare references to it.
platform::com::ObjectRef Scrivane::Object() {
    if (!object_) object_ = std::make_shared<ScrivaneObject>(this);
    return object_;
}

// A call before initialization or with an unknown name is ignored without an error. A property
// that cannot be set, such as IsDirty, passes this test; its refusal is left to the put branch of
// member.
void Scrivane::setProperty(const std::string& name, const Variant& value) {
    if (!m_bInitialized || !IsPropertyName(name)) return;
    Face(*this).setProperty(name, value);
}

// Gives an empty Variant where setProperty would ignore the call, so a caller cannot tell an
// unknown name from an empty value.
Variant Scrivane::getProperty(const std::string& name) {
    if (!m_bInitialized || !IsPropertyName(name)) return {};
    return Face(*this).getProperty(name);
}

// The three typed getters test only the name, not m_bInitialized, so they reach the property even
// before initialization. An unknown name gives empty text here.
std::string Scrivane::getPropertyString(const std::string& name) {
    return IsPropertyName(name) ? Face(*this).getPropertyString(name) : std::string();
}

// The 0 for an unknown name looks the same as a property whose value is 0.
std::int32_t Scrivane::getPropertyInteger(const std::string& name) {
    return IsPropertyName(name) ? Face(*this).getPropertyInteger(name) : 0;
}

// The name is tested first, so the face is neither created nor asked for an unknown name, and the
// answer is false.
bool Scrivane::getPropertyBoolean(const std::string& name) {
    return IsPropertyName(name) && Face(*this).getPropertyBoolean(name);
}

}  // namespace scrivane
