// TBCreatorObject.cpp - the builder's script members by name and dispatch id, and the faces of the
// command state records and of their list.
#include "editor/foundation/TBCreatorObject.h"

#include "editor/foundation/TBCreator.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

using platform::com::ObjectRef;
using platform::com::Variant;
namespace vb = platform::vb;

namespace {

// Error 91 is Visual Basic's code for using an object reference that is not set, so a script that
// still holds a face without a builder meets the same error as with any unset object.
[[noreturn]] void NotSet() {
    throw platform::com::ComError(91, "CTBCreator", "Object variable or With block variable not set");
}

// An optional argument: its value, or the default when the caller left it out.
std::string OptionalText(const std::vector<Variant>& a, std::size_t i) { return Arg(a, i).isEmpty() ? std::string() : vb::CStr(Arg(a, i)); }
// An argument passed as Empty counts as left out and reads as 0. Any other value goes through the
// Visual Basic conversion.
std::int32_t OptionalLong(const std::vector<Variant>& a, std::size_t i) { return Arg(a, i).isEmpty() ? 0 : vb::CLng(Arg(a, i)); }
std::int16_t OptionalInt(const std::vector<Variant>& a, std::size_t i) { return Arg(a, i).isEmpty() ? 0 : vb::CInt(Arg(a, i)); }

// One command state record; it holds the record itself, which outlives a rebuild of the list.
class StateInfoObject : public Automation {
public:
    explicit StateInfoObject(std::shared_ptr<CMenuCmdStateInfo> info) : info_(std::move(info)) {}
    std::string typeName() const override { return "CMenuCmdStateInfo"; }
    const platform::com::DispatchIds& ids() const override {
        static const platform::com::DispatchIds ids{{"Index", 1},         {"CmdName", 2}, {"RequestEnabled", 3},
                                                    {"RequestDisabled", 4}, {"Reset", 5},   {"ChangeState", 6},
                                                    {"Enabled", 7}};
        return ids;
    }
    // Answers by name, ignoring case. Index and CmdName can be read and written; everything else
    // is refused on a property put. A write changes the shared record itself, not a copy: a script
    // that assigns CmdName also changes which toolbar command, and which "__" twin,
    // ApplyStatusChanges grays for this record.
    Variant member(std::string_view name, CallKind kind, std::vector<Variant>& a) override {
        CMenuCmdStateInfo& s = *info_;
        auto is = [&](const char* n) { return platform::com::iequals(name, n); };
        const bool put = kind == CallKind::PropertyPut;
        if (is("Index")) {
            if (put) s.Index = vb::CInt(Arg(a, 0));
            return put ? Variant() : Variant(s.Index);
        }
        if (is("CmdName")) {
            if (put) s.CmdName = vb::CStr(Arg(a, 0));
            return put ? Variant() : Variant(s.CmdName);
        }
        if (!put) {
            if (is("RequestEnabled")) { s.RequestEnabled(); return {}; }
            if (is("RequestDisabled")) { s.RequestDisabled(); return {}; }
            if (is("Reset")) { s.Reset(); return {}; }
            if (is("ChangeState")) return Variant(s.ChangeState());
            if (is("Enabled")) return Variant(s.Enabled());
            // A name matched by none of the tests above goes to the accessor inherited from the
            // base; only when that declines too does the call end in NotSupported.
            Variant result;
            if (accessor(name, a, result)) return result;
        }
        platform::com::raise(platform::com::err::NotSupported);
    }

private:
    std::shared_ptr<CMenuCmdStateInfo> info_;
};

// The builder's list of records, reached through the builder's face so that it follows the list
// the builder has now.
class StateListObject : public Automation {
public:
    // Shares ownership of the face, not of the builder. Holding the list therefore does not keep
    // the builder alive, and the face can still report that the builder is gone.
    explicit StateListObject(std::shared_ptr<TBCreatorObject> builder) : builder_(std::move(builder)) {}
    std::string typeName() const override { return "CMenuCmdStateList"; }
    const platform::com::DispatchIds& ids() const override {
        static const platform::com::DispatchIds ids{{"Item", 0}, {"Count", 1}, {"Exists", 2}};
        return ids;
    }
    Variant member(std::string_view name, CallKind kind, std::vector<Variant>& a) override {
        // Fetched anew on every call and before the name is looked at, so once the face is
        // detached even an unknown name raises 91 here. The reference must not be kept beyond the
        // call.
        CMenuCmdStateList& list = builder_->Owner().AllCmdStateInfo();
        auto is = [&](const char* n) { return platform::com::iequals(name, n); };
        const Variant& key = Arg(a, 0);
        // Only a String key is looked up by name; every other type is converted to a number and
        // taken as a position. Item(2) asks for position 2, while Item("2") asks for a record
        // named "2". Count ignores the key.
        const bool byPosition = key.type() != platform::com::VarType::String;
        if (kind != CallKind::PropertyPut) {
            if (is("Count")) return Variant(static_cast<std::int32_t>(list.Count()));
            if (is("Exists")) return Variant(byPosition ? list.Exists(static_cast<long>(vb::CLng(key))) : list.Exists(key.asString()));
            if (is("Item")) {
                const auto& info = byPosition ? list.Item(static_cast<long>(vb::CLng(key))) : list.Item(key.asString());
                // Each read wraps the record in a new face. Two reads of the same item give
                // different objects that work on one shared record, so a request made through one
                // shows in the other.
                return Variant(std::make_shared<StateInfoObject>(info));
            }
        }
        platform::com::raise(platform::com::err::NotSupported);
    }

private:
    std::shared_ptr<TBCreatorObject> builder_;
};

}  // namespace

// Both the builder's members and the state list reach the builder through this check, which is why
// Detach only has to clear one pointer to cut them all off.
CTBCreator& TBCreatorObject::Owner() const {
    if (!owner_) NotSet();
    return *owner_;
}

// The table is also the list of names that member accepts. A new entry here needs its own branch
// there, because a listed name without one runs through to the last else and is carried out as
// SeparatorSpaceAdd.
const platform::com::DispatchIds& TBCreatorObject::ids() const {
    // The script interface's slot order.
    static const platform::com::DispatchIds ids{
        {"MenuFont", 1},        {"HideAbout", 2},        {"ShowAbout", 3},        {"ToolbarAdd", 4},
        {"ToolbarModify", 5},   {"HideAllMenus", 6},     {"ShowAllMenus", 7},     {"CommandAdd", 8},
        {"CommandDelete", 9},   {"SeparatorBarAdd", 10}, {"SeparatorSpaceAdd", 11}, {"CommandItem", 12},
        {"PopupMenu", 13},      {"RequestStatus", 14},   {"CmdStateInfo", 15},    {"AllCmdStateInfo", 16},
        {"ToolbarSaveDirectory", 17},
    };
    return ids;
}

Variant TBCreatorObject::member(std::string_view name, CallKind kind, std::vector<Variant>& a) {
    auto is = [&](const char* n) { return platform::com::iequals(name, n); };
    // Property puts and unlisted names are turned away before the builder is asked for, so they
    // raise NotSupported even when the builder is gone; a listed name then raises 91.
    if (kind == CallKind::PropertyPut || !ids().idOf(name)) platform::com::raise(platform::com::err::NotSupported);
    CTBCreator& m = Owner();
    auto s = [&](std::size_t i) { return OptionalText(a, i); };
    if (is("MenuFont")) {
        m.MenuFont(s(0), OptionalInt(a, 1), vb::CBool(Arg(a, 2)), OptionalLong(a, 3));
        return {};
    }
    if (is("HideAbout")) return Variant(m.HideAbout());
    if (is("ShowAbout")) return Variant(m.ShowAbout());
    if (is("ToolbarAdd")) return Variant(m.ToolbarAdd(s(0), s(1), OptionalLong(a, 2), OptionalLong(a, 3), OptionalLong(a, 4), OptionalLong(a, 5), s(6)));
    if (is("ToolbarModify")) return Variant(m.ToolbarModify(s(0), OptionalLong(a, 1)));
    if (is("HideAllMenus")) { m.HideAllMenus(); return {}; }
    if (is("ShowAllMenus")) { m.ShowAllMenus(); return {}; }
    if (is("CommandDelete")) { m.CommandDelete(s(0), s(1), OptionalInt(a, 2)); return {}; }
    if (is("CommandItem")) return Variant(ObjectRef(m.CommandItem(s(0))));
    if (is("PopupMenu")) { m.PopupMenu(s(0), s(1)); return {}; }
    if (is("RequestStatus")) { m.RequestStatus(s(0), vb::CBool(Arg(a, 1))); return {}; }
    if (is("CmdStateInfo")) {
        auto info = m.CmdStateInfo(s(0));
        // The record has no script interface of its own and needs the wrapper. A name without a
        // record answers an empty object reference instead of raising an error.
        return Variant(info ? ObjectRef(std::make_shared<StateInfoObject>(info)) : ObjectRef());
    }
    // The list is given this face, not the builder, so that it notices a later Detach.
    // shared_from_this requires the face to be owned by a shared_ptr, as Object makes it.
    if (is("AllCmdStateInfo"))
        return Variant(std::make_shared<StateListObject>(std::static_pointer_cast<TBCreatorObject>(shared_from_this())));
    if (is("ToolbarSaveDirectory")) return Variant(m.ToolbarSaveDirectory());
    // The members that give a command name back through their first argument.
    std::string command = s(0);
    Variant result;
    if (is("CommandAdd"))
        result = Variant(ObjectRef(m.CommandAdd(command, s(1), s(2), s(3), OptionalLong(a, 4), OptionalLong(a, 5), s(6), OptionalLong(a, 7), OptionalInt(a, 8))));
    else if (is("SeparatorBarAdd"))
        result = Variant(m.SeparatorBarAdd(command, s(1), OptionalInt(a, 2)));
    else
        result = Variant(m.SeparatorSpaceAdd(command, s(1), OptionalInt(a, 2)));
    // Stands in for a by-reference argument: a separator's generated name, "_SepBar_" and a number
    // for instance, reaches the caller through the first slot. A call without arguments has no
    // slot to fill. If the builder raises, this line is not reached and the arguments stay as they
    // were.
    if (!a.empty()) a[0] = Variant(command);
    return result;
}

// ---- the builder's side

platform::com::ObjectRef CTBCreator::Object() {
    // Made on first use and then reused, so every caller shares one face. The face points back
    // with a plain pointer, so Detach has to be called before the builder is destroyed; otherwise
    // a face still held by a script would refer to freed memory.
    if (!object_) object_ = std::make_shared<TBCreatorObject>(this);
    return object_;
}

}  // namespace scrivane
