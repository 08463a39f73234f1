// HTMLTemplate_dispatch.cpp - the template engine's members and its working text called by name,
// as the site's pages call an engine they create by ProgID (MemberTable.h).
#include "cms/core/HTMLTemplate.h"
#include "cms/core/MemberTable.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

using platform::com::Variant;

namespace {

using namespace byname;
using T = HTMLTemplate;

// Maps member names, matched without regard to case, to small adapters that convert a list of
// Variants into the arguments of the typed HTMLTemplate method and wrap its result in a Variant.
// The engine's get, put and call hand themselves to this one table, which holds no engine and so
// serves them all. A method without a result answers a default Variant through the comma
// expression. A name added to the engine can be called by pages once it has a row here.
const MemberTable<T>& members() {
    // Built on the first call and only read afterwards; the adapters capture nothing, so the table
    // can outlive the engines.
    static const MemberTable<T> table(
        {
            {"connect", [](T& t, Args& a) { return t.connect(required(a, 0)), Variant(); }},
            {"blockExists", [](T& t, Args& a) { return Variant(t.blockExists(text(a, 0))); }},
            {"emailToLinks", [](T& t, Args&) { return t.emailToLinks(), Variant(); }},
            {"extractBlock", [](T& t, Args& a) { return Variant(t.extractBlock(text(a, 0))); }},
            {"extractCustomBlock", [](T& t, Args& a) { return Variant(t.extractCustomBlock(text(a, 0), text(a, 1))); }},
            {"getNodeId", [](T& t, Args& a) { return Variant(t.getNodeId(number(a, 0))); }},
            {"getPageId", [](T& t, Args& a) { return Variant(t.getPageId(text(a, 0))); }},
            {"iTagExists", [](T& t, Args& a) { return Variant(t.iTagExists(text(a, 0))); }},
            {"jsEncode", [](T& t, Args& a) { return Variant(t.jsEncode(text(a, 0))); }},
            {"load", [](T& t, Args& a) { return Variant(t.load(text(a, 0), shortInt(a, 1, -2))); }},
            {"loadAppTpl", [](T& t, Args& a) { return Variant(t.loadAppTpl(text(a, 0), text(a, 1), text(a, 2, "L"))); }},
            {"removeTags", [](T& t, Args&) { return t.removeTags(), Variant(); }},
            {"replaceAllBlocks", [](T& t, Args& a) { return t.replaceAllBlocks(text(a, 0), text(a, 1)), Variant(); }},
            {"replaceBlock", [](T& t, Args& a) { return t.replaceBlock(text(a, 0), text(a, 1)), Variant(); }},
            {"replaceCustomBlock",
             [](T& t, Args& a) { return t.replaceCustomBlock(text(a, 0), text(a, 1), text(a, 2)), Variant(); }},
            {"replaceTag", [](T& t, Args& a) {
                 // Called with two arguments, this passes "" and -1 for the rest; an Empty in
                 // either place does the same.
                 return t.replaceTag(text(a, 0), text(a, 1), text(a, 2, ""), shortInt(a, 3, -1)), Variant();
             }},
            {"save", [](T& t, Args& a) { return Variant(t.save(text(a, 0), flag(a, 1, false))); }},
            {"syncFrames", [](T& t, Args& a) { return t.syncFrames(text(a, 0)), Variant(); }},
            {"tagExists", [](T& t, Args& a) { return Variant(t.tagExists(text(a, 0))); }},
        },
        {
            {"strVal",
             {[](T& t) { return Variant(t.strVal()); }, [](T& t, const Variant& v) { t.setStrVal(platform::vb::CStr(v)); }}},
        });
    return table;
}

}  // namespace

// A property answers first, then a method without arguments: get("removeTags") runs that method
// and changes the template, while get("load") raises 5 because its first text is missing.
Variant HTMLTemplate::get(std::string_view name) { return members().get(*this, name); }
// Only strVal can be written, and the value passes through CStr first, so a Null raises instead of
// emptying the text.
void HTMLTemplate::put(std::string_view name, const Variant& value) { members().put(*this, name, value); }
// A property is read here only when args is empty: call("strVal") with one argument raises 438.
Variant HTMLTemplate::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
