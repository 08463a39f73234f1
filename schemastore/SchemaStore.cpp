// SchemaStore.cpp - the public shell: forwarding, the not-ready answers, and the late-bound face.
#include "schemastore/SchemaStore.h"

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"

namespace scrivane::schemastore {

using platform::com::iequals;
using platform::com::Variant;
using platform::vb::CBool;
using platform::vb::CLng;
using platform::vb::CStr;

// Hands the public calls on to one CXMLSchemaStore, which keeps the error and the cursor; the
// shell itself holds only that pointer and ready_. The constructor sets the two together, and the
// forwarding members look at ready_ before they touch the store. The late-bound get, put and call
// convert their arguments and go through the same public members, so the ready check is not
// repeated there. get passes a name that is no property to call, and call hands a property name
// back to get only when there are no arguments.
SchemaStore::SchemaStore() : SchemaStore([] { return std::make_shared<CXMLSchemaStore>(); }) {}

// A factory that throws does not fail the construction: the object exists and answers as not
// ready. An empty StoreFactory ends the same way, because calling it throws
// std::bad_function_call.
SchemaStore::SchemaStore(const StoreFactory& factory) {
    try {
        Store = factory();
        // A factory may also return a null pointer without throwing; that counts as not ready.
        // From here on, a true ready_ means that Store is not null, and the forwarding members
        // depend on it.
        ready_ = static_cast<bool>(Store);
    } catch (...) {
        Store.reset();
        ready_ = false;
    }
}

// ready_ goes false before the pointer is released, so a member reached during the teardown gives
// its empty answer. The store itself lives on if the factory's side still holds a shared pointer
// to it.
SchemaStore::~SchemaStore() {
    ready_ = false;
    Store.reset();
}

// The && stops at a false ready_, so the null Store is not dereferenced; the ?: forms below do the
// same for other types.
bool SchemaStore::IsDefined(const std::string& strTagName) { return ready_ && Store->IsDefined(strTagName); }
std::string SchemaStore::ErrDesc() const { return ready_ ? Store->ErrDesc() : std::string(); }
void SchemaStore::setErrDesc(const std::string& text) {
    if (ready_) Store->setErrDesc(text);
}
std::int32_t SchemaStore::ErrVal() const { return ready_ ? Store->ErrVal() : 0; }
void SchemaStore::setErrVal(std::int32_t value) {
    if (ready_) Store->setErrVal(value);
}
bool SchemaStore::BuildFullTree() const { return ready_ && Store->BuildFullTree(); }
void SchemaStore::setBuildFullTree(bool on) {
    if (ready_) Store->setBuildFullTree(on);
}
void SchemaStore::setCurrentNameSpace(const std::string& ns) {
    if (ready_) Store->setCurrentNameSpace(ns);
}
std::string SchemaStore::CurrentNameSpace() const { return ready_ ? Store->CurrentNameSpace() : std::string(); }
void SchemaStore::setCurrentElement(const std::string& name) {
    if (ready_) Store->setCurrentElement(name);
}
std::string SchemaStore::CurrentElement() const { return ready_ ? Store->CurrentElement() : std::string(); }
void SchemaStore::setCurrentAttribute(const std::string& name) {
    if (ready_) Store->setCurrentAttribute(name);
}
std::string SchemaStore::CurrentAttribute() const { return ready_ ? Store->CurrentAttribute() : std::string(); }
void SchemaStore::setParentElement(const std::string& name) {
    if (ready_) Store->setParentElement(name);
}
std::string SchemaStore::ParentElement() const { return ready_ ? Store->ParentElement() : std::string(); }
void SchemaStore::setCurrentSchemaId(std::int32_t id) {
    if (ready_) Store->setCurrentSchemaId(id);
}
std::int32_t SchemaStore::CurrentSchemaId() const { return ready_ ? Store->CurrentSchemaId() : 0; }

// The answer is the store's ErrVal read straight after the attempt, before another member can
// change it. A value other than 0 does not prove that nothing was registered: a schema without a
// root element answers 5 and its namespace is still registered.
std::int32_t SchemaStore::AddSchema(const std::string& strSchema, const std::string& strNameSpace) {
    if (!ready_) return -1;
    Store->AddSchema(strSchema, strNameSpace);
    return Store->ErrVal();
}

bool SchemaStore::SchemaExists(const std::string& ns) { return ready_ && Store->SchemaExists(ns); }
bool SchemaStore::SelectElement(const std::string& p, const std::string& e) { return ready_ && Store->SelectElement(p, e); }
CollectionRef SchemaStore::ValidSchemas() { return ready_ ? Store->ValidSchemas() : nullptr; }
// The plain list members pass false and their Clean counterparts pass true; nothing else differs
// between them. The nullptr is an empty CollectionRef, which a late-bound caller receives as an
// object reference to nothing.
CollectionRef SchemaStore::ValidElements() { return ready_ ? Store->ValidElements(false) : nullptr; }
CollectionRef SchemaStore::ValidAttributes() { return ready_ ? Store->ValidAttributes(false) : nullptr; }
CollectionRef SchemaStore::ValidValues(const std::string& a) { return ready_ ? Store->ValidValues(a, false) : nullptr; }
bool SchemaStore::Validate(const std::string& d, const std::string& s, const std::string& ns) {
    return ready_ && Store->Validate(d, s, ns);
}
CollectionRef SchemaStore::ValidElementsClean() { return ready_ ? Store->ValidElements(true) : nullptr; }
CollectionRef SchemaStore::ValidAttributesClean() { return ready_ ? Store->ValidAttributes(true) : nullptr; }
CollectionRef SchemaStore::ValidValuesClean(const std::string& a) { return ready_ ? Store->ValidValues(a, true) : nullptr; }
bool SchemaStore::IsEmpty() { return ready_ && Store->IsEmpty(); }
std::int32_t SchemaStore::MinOccurs() { return ready_ ? Store->MinOccurs() : 0; }
std::int32_t SchemaStore::MaxOccurs() { return ready_ ? Store->MaxOccurs() : 0; }
std::string SchemaStore::FlagItem(std::int32_t iWhich, const std::string& strDefault) {
    // The call goes through the class and needs no store object, but the ready check still
    // applies: without a store the answer is "", not strDefault.
    return ready_ ? CXMLSchemaStore::FlagItem(iWhich, strDefault) : std::string();
}
std::string SchemaStore::AttributeDefaultValue(const std::string& a) {
    return ready_ ? Store->AttributeDefaultValue(a) : std::string();
}

void SchemaStore::setUrlFetcher(platform::xml::UrlFetcher fetcher) {
    // When the store is not ready the fetcher is dropped with the parameter and is not kept for
    // later.
    if (ready_) Store->setUrlFetcher(std::move(fetcher));
}

// ---------------------------------------------------------------------------------------------
// Late-bound face

namespace {

// Wraps a null list too, so the caller gets a Variant that is an object holding nothing, not an
// Empty one.
Variant collection(const CollectionRef& list) { return Variant(platform::com::ObjectRef(list)); }

// Missing optional arguments count as Empty, which converts to "", 0 or false.
const Variant& arg(const std::vector<Variant>& args, std::size_t i) {
    // Static, because the function returns a reference that must outlive the call; const, because
    // all callers share the one value.
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

}  // namespace

// Reading a name that is not a property runs the method of that name without arguments:
// get("MinOccurs") goes on to call and answers MinOccurs().
Variant SchemaStore::get(std::string_view name) {
    if (iequals(name, "ErrDesc")) return Variant(ErrDesc());
    if (iequals(name, "ErrVal")) return Variant(ErrVal());
    if (iequals(name, "BuildFullTree")) return Variant(BuildFullTree());
    if (iequals(name, "CurrentNameSpace")) return Variant(CurrentNameSpace());
    if (iequals(name, "CurrentElement")) return Variant(CurrentElement());
    if (iequals(name, "CurrentAttribute")) return Variant(CurrentAttribute());
    if (iequals(name, "ParentElement")) return Variant(ParentElement());
    if (iequals(name, "CurrentSchemaId")) return Variant(CurrentSchemaId());
    // call takes its arguments by non-const reference, so it needs a named vector and not a
    // temporary.
    std::vector<Variant> none;
    return call(name, none);
}

// The value is converted before the setter runs, and so before the setter's ready check. Method
// names and unknown names go to the base class.
void SchemaStore::put(std::string_view name, const Variant& value) {
    if (iequals(name, "ErrDesc"))
        setErrDesc(CStr(value));
    else if (iequals(name, "ErrVal"))
        setErrVal(CLng(value));
    else if (iequals(name, "BuildFullTree"))
        setBuildFullTree(CBool(value));
    else if (iequals(name, "CurrentNameSpace"))
        setCurrentNameSpace(CStr(value));
    else if (iequals(name, "CurrentElement"))
        setCurrentElement(CStr(value));
    else if (iequals(name, "CurrentAttribute"))
        setCurrentAttribute(CStr(value));
    else if (iequals(name, "ParentElement"))
        setParentElement(CStr(value));
    else if (iequals(name, "CurrentSchemaId"))
        setCurrentSchemaId(CLng(value));
    else
        Dispatch::put(name, value);
}

Variant SchemaStore::call(std::string_view name, std::vector<Variant>& args) {
    // Converts an argument only when a member asks for it, so surplus arguments are ignored.
    // AddSchema called with one argument gets "" as its namespace.
    auto s = [&](std::size_t i) { return CStr(arg(args, i)); };
    if (iequals(name, "IsDefined")) return Variant(IsDefined(s(0)));
    if (iequals(name, "AddSchema")) return Variant(AddSchema(s(0), s(1)));
    if (iequals(name, "SchemaExists")) return Variant(SchemaExists(s(0)));
    if (iequals(name, "SelectElement")) return Variant(SelectElement(s(0), s(1)));
    if (iequals(name, "ValidSchemas")) return collection(ValidSchemas());
    if (iequals(name, "ValidElements")) return collection(ValidElements());
    if (iequals(name, "ValidAttributes")) return collection(ValidAttributes());
    if (iequals(name, "ValidValues")) return collection(ValidValues(s(0)));
    if (iequals(name, "Validate")) return Variant(Validate(s(0), s(1), s(2)));
    if (iequals(name, "ValidElementsClean")) return collection(ValidElementsClean());
    if (iequals(name, "ValidAttributesClean")) return collection(ValidAttributesClean());
    if (iequals(name, "ValidValuesClean")) return collection(ValidValuesClean(s(0)));
    if (iequals(name, "IsEmpty")) return Variant(IsEmpty());
    if (iequals(name, "MinOccurs")) return Variant(MinOccurs());
    if (iequals(name, "MaxOccurs")) return Variant(MaxOccurs());
    // CLng lets a caller pass another numeric type: a 16-bit 1 becomes iWhich 1. A missing first
    // argument becomes 0.
    if (iequals(name, "FlagItem")) return Variant(FlagItem(CLng(arg(args, 0)), s(1)));
    if (iequals(name, "AttributeDefaultValue")) return Variant(AttributeDefaultValue(s(0)));
    // Each name in the list must be one that get answers itself. A name listed here but unknown to
    // get would send the two methods calling each other without end. With arguments present, a
    // property name goes to the base class instead.
    if (args.empty()) {
        // Properties read through a call.
        for (const char* p : {"ErrDesc", "ErrVal", "BuildFullTree", "CurrentNameSpace", "CurrentElement",
                              "CurrentAttribute", "ParentElement", "CurrentSchemaId"})
            if (iequals(name, p)) return get(name);
    }
    // The base class raises a ComError for a name it does not know either.
    return Dispatch::call(name, args);
}

}  // namespace scrivane::schemastore
