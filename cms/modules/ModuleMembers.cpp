// ModuleMembers.cpp - the content modules' members and properties called by name, as the site's
// pages call the objects they create by ProgID (MemberTable.h: 438 for an unknown name, 5 for a
// required argument left out, an optional one left out takes its default).
#include "cms/core/MemberTable.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Forum.h"
#include "cms/modules/Newsflash.h"
#include "cms/modules/msgBoard.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

using platform::com::Variant;

namespace {

using namespace byname;

// An output text: read by its own name, and read and written by its other name.
template <typename T>
using Property = typename MemberTable<T>::Property;
// The braces fill only the first part of Property, the reader. The writer, which readWrite gives
// as the second part, stays at its default.
template <typename T>
Property<T> readOnly(const std::string& (T::*read)() const) {
    return {[read](T& m) { return Variant((m.*read)()); }};
}
// The pair takes member function pointers, so one template serves each text property of any module
// class whose getter returns a string reference and whose setter takes a string.
template <typename T>
Property<T> readWrite(const std::string& (T::*read)() const, void (T::*write)(std::string)) {
    // CStr converts before the setter runs: a page that puts the number 5 stores the text "5".
    return {[read](T& m) { return Variant((m.*read)()); },
            [write](T& m, const Variant& v) { (m.*write)(platform::vb::CStr(v)); }};
}

// Builds the same entry for each module. It needs nothing but a connect that takes a Variant, so a
// new module class can use it unchanged.
template <typename T>
typename MemberTable<T>::Method connectMember() {
    // connect gives nothing back, but a table entry must answer with a value, hence the empty
    // Variant.
    return [](T& m, Args& a) {
        m.connect(required(a, 0));
        return Variant();
    };
}

// Entries written as "m.f(...), Variant()" use the comma operator: the void member runs first,
// then the empty value is returned. The dm_ names and the plain ones share a getter, so both read
// the same text.
const MemberTable<DynMenu>& dynMenuMembers() {
    // Built once, at the first call, and shared by all DynMenu objects from then on. That works
    // because the entries hold no object: each receives the one it acts on as m.
    static const MemberTable<DynMenu> table(
        {
            {"CleanUpDB", [](DynMenu& m, Args&) { return m.CleanUpDB(), Variant(); }},
            {"connect", connectMember<DynMenu>()},
            {"isPage", [](DynMenu& m, Args& a) { return Variant(m.isPage(text(a, 0), text(a, 1, "L"))); }},
            {"load", [](DynMenu& m, Args& a) { return Variant(m.load(text(a, 0), text(a, 1, ""))); }},
            {"publish", [](DynMenu& m, Args& a) { return m.publish(text(a, 0), text(a, 1)), Variant(); }},
        },
        {
            {"dm_template", readWrite(&DynMenu::dmTemplate, &DynMenu::setDmTemplate)},
            {"dm_header", readWrite(&DynMenu::dmHeader, &DynMenu::setDmHeader)},
            {"dm_content", readWrite(&DynMenu::dmContent, &DynMenu::setDmContent)},
            {"dmTemplate", readOnly(&DynMenu::dmTemplate)},
            {"dmHeader", readOnly(&DynMenu::dmHeader)},
            {"dmContent", readOnly(&DynMenu::dmContent)},
        });
    return table;
}

// A page that leaves out load's fourth argument gets the mode "", which Newsflash::load takes as
// the public view of the live rows. getNewsflashList falls back to 0 and "L" for its last two.
const MemberTable<Newsflash>& newsflashMembers() {
    static const MemberTable<Newsflash> table(
        {
            {"connect", connectMember<Newsflash>()},
            {"addCategory",
             [](Newsflash& m, Args& a) { return m.addCategory(shortInt(a, 0), shortInt(a, 1)), Variant(); }},
            {"getNewsflashList",
             [](Newsflash& m, Args& a) { return m.getNewsflashList(text(a, 0), text(a, 1), shortInt(a, 2, 0), text(a, 3, "L")); }},
            {"isNewsflash", [](Newsflash& m, Args& a) {
                 // All five arguments are required here, unlike load, whose last one may be left
                 // out.
                 return Variant(m.isNewsflash(text(a, 0), text(a, 1), shortInt(a, 2), shortInt(a, 3), text(a, 4)));
             }},
            {"load",
             [](Newsflash& m, Args& a) { return Variant(m.load(text(a, 0), text(a, 1), shortInt(a, 2), text(a, 3, ""))); }},
            {"publish", [](Newsflash& m, Args& a) { return m.publish(text(a, 0), text(a, 1)), Variant(); }},
        },
        {
            {"nf_template", readWrite(&Newsflash::nfTemplate, &Newsflash::setNfTemplate)},
            {"nf_header", readWrite(&Newsflash::nfHeader, &Newsflash::setNfHeader)},
            {"nf_content", readWrite(&Newsflash::nfContent, &Newsflash::setNfContent)},
            {"nfTemplate", readOnly(&Newsflash::nfTemplate)},
            {"nfHeader", readOnly(&Newsflash::nfHeader)},
            {"nfContent", readOnly(&Newsflash::nfContent)},
        });
    return table;
}

// No entry of this table has a default, so a page must pass every argument: eight for load, five
// for publish. Unlike the DynMenu and Newsflash entries of that name, publish here answers with a
// value.
const MemberTable<msgBoard>& msgBoardMembers() {
    // Only the method list is given; the class offers no properties by name.
    static const MemberTable<msgBoard> table({
        {"connect", connectMember<msgBoard>()},
        {"getCategoryList", [](msgBoard& m, Args& a) { return m.getCategoryList(text(a, 0), text(a, 1), text(a, 2)); }},
        {"load", [](msgBoard& m, Args& a) {
             // The order is fixed by position: five texts, a flag, a number and a last text. A
             // change to load's parameters has to be repeated here by hand.
             return Variant(m.load(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4), flag(a, 5), shortInt(a, 6),
                                   text(a, 7)));
         }},
        {"publish", [](msgBoard& m, Args& a) {
             return Variant(m.publish(text(a, 0), text(a, 1), text(a, 2), flag(a, 3), flag(a, 4)));
         }},
    });
    return table;
}

// publish takes a number first and the two texts after it, while the other three modules' publish
// entries begin with texts.
const MemberTable<Forum>& forumMembers() {
    static const MemberTable<Forum> table({
        {"connect", connectMember<Forum>()},
        {"getForumList", [](Forum& m, Args& a) { return m.getForumList(text(a, 0), text(a, 1), text(a, 2, "L")); }},
        {"getReactionTree", [](Forum& m, Args& a) {
             // The first two numbers are required; the third falls back to 0 and the text after it
             // to "L".
             return Variant(m.getReactionTree(shortInt(a, 0), shortInt(a, 1), shortInt(a, 2, 0), text(a, 3, "L")));
         }},
        {"getScript", [](Forum& m, Args&) { return Variant(m.getScript()); }},
        {"publish", [](Forum& m, Args& a) { return Variant(m.publish(shortInt(a, 0), text(a, 1), text(a, 2))); }},
    });
    return table;
}

}  // namespace

// get, put and call of each class go through its own table with the object itself, so a name
// listed for one module is unknown to the others unless listed there too.
Variant DynMenu::get(std::string_view name) { return dynMenuMembers().get(*this, name); }
void DynMenu::put(std::string_view name, const Variant& value) { dynMenuMembers().put(*this, name, value); }
Variant DynMenu::call(std::string_view name, std::vector<Variant>& args) { return dynMenuMembers().call(*this, name, args); }

// The nf_ names can be put as well as read; nfTemplate, nfHeader and nfContent were entered with a
// reader alone.
Variant Newsflash::get(std::string_view name) { return newsflashMembers().get(*this, name); }
void Newsflash::put(std::string_view name, const Variant& value) { newsflashMembers().put(*this, name, value); }
Variant Newsflash::call(std::string_view name, std::vector<Variant>& args) {
    return newsflashMembers().call(*this, name, args);
}

// With no property in the table, what a page can use of this class by name is its four methods,
// through call.
Variant msgBoard::get(std::string_view name) { return msgBoardMembers().get(*this, name); }
void msgBoard::put(std::string_view name, const Variant& value) { msgBoardMembers().put(*this, name, value); }
Variant msgBoard::call(std::string_view name, std::vector<Variant>& args) { return msgBoardMembers().call(*this, name, args); }

// As with msgBoard, the table holds methods only.
Variant Forum::get(std::string_view name) { return forumMembers().get(*this, name); }
void Forum::put(std::string_view name, const Variant& value) { forumMembers().put(*this, name, value); }
Variant Forum::call(std::string_view name, std::vector<Variant>& args) { return forumMembers().call(*this, name, args); }

}  // namespace vorpix
