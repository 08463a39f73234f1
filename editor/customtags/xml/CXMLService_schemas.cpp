// CXMLService_schemas.cpp - the XML service's door to the schema store: the questions it passes
// through, its flag markers, adding schemas, validation and the templates built from a schema.
#include "editor/customtags/xml/CXMLService.h"

#include "platform/com/Collection.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Escape.h"
#include "schemastore/SchemaStore.h"

namespace scrivane {

namespace vb = platform::vb;

namespace {

// Puts questions to a schema store made on first use, and builds XML templates from its answers.
// The store keeps a current namespace and a current element, and what it says about children,
// attributes and occurrences depends on them, so a selection has to come before the questions
// about it. Names and values may arrive with flags behind a marker, which are cut off before the
// text goes into a template. The template methods call one another down the element tree and share
// a nesting depth and an element count, which bound the output.
constexpr std::int32_t kElementBudget = 20;
// A child of the root is level 1, so level 5 is still written and level 6 is not. Together with
// the element budget this bounds a schema whose required elements contain each other.
constexpr std::int32_t kNestingLimit = 5;

// Copies a collection counted from 1 into a vector. A null collection gives nullopt, which callers
// treat differently from an empty list.
StringList Texts(const schemastore::CollectionRef& list) {
    if (!list) return std::nullopt;
    std::vector<std::string> out;
    for (long i = 1; i <= list->Count(); ++i) out.push_back(vb::CStr(list->Item(i)));
    return out;
}

}  // namespace

schemastore::SchemaStore* CXMLService::SchemaStore() {
    if (store_ || storeTried_) return store_.get();
    // Set before the attempt, so a store that could not be made is not tried again and later calls
    // get null at once.
    storeTried_ = true;
    try {
        store_ = factory_ ? factory_() : std::make_shared<schemastore::SchemaStore>();
    } catch (...) {
        store_.reset();
    }
    // Has to follow the assignment of store_, which it reads directly; with no store it leaves the
    // markers alone.
    ReadFlagMarkers();
    return store_.get();
}

void CXMLService::DefaultFlagMarkers() {
    flagMarker_ = "@-";
    flagLength_ = 2;
    // Both flags are the same character; the list a text comes from, attribute names or values,
    // decides which meaning applies.
    requiredFlag_ = "*";
    defaultFlag_ = "*";
}

void CXMLService::ReadFlagMarkers() {
    if (!store_) return;
    try {
        const long length = vb::CLng(platform::com::Variant(store_->FlagItem(0, "0")));
        // A length of zero or less selects the whole default set, since StripMarked needs the
        // length to step over the marker.
        if (length <= 0) return DefaultFlagMarkers();
        flagLength_ = length;
        flagMarker_ = store_->FlagItem(1, flagMarker_);
        requiredFlag_ = store_->FlagItem(2, requiredFlag_);
        defaultFlag_ = store_->FlagItem(3, defaultFlag_);
    } catch (...) {
        // A failure halfway could leave some markers from the store and some not, so all four are
        // set again together.
        DefaultFlagMarkers();
    }
}

std::string CXMLService::CurrentNameSpace() {
    auto* s = SchemaStore();
    return s ? s->CurrentNameSpace() : std::string();
}

void CXMLService::CurrentNameSpace(const std::string& ns) {
    auto* s = SchemaStore();
    if (!s) return;
    s->setCurrentNameSpace(ns);
    ReadStoreError();
}

std::string CXMLService::CurrentElement() {
    auto* s = SchemaStore();
    return s ? s->CurrentElement() : std::string();
}

void CXMLService::CurrentElement(const std::string& name) {
    auto* s = SchemaStore();
    if (!s) return;
    s->setCurrentElement(name);
    ReadStoreError();
}

// Leaves the error record alone, unlike SchemaExists, which reads the store's error after asking.
bool CXMLService::IsElementDefined(const std::string& name) {
    auto* s = SchemaStore();
    return s && s->IsDefined(name);
}

bool CXMLService::SchemaExists(const std::string& nameSpace) {
    auto* s = SchemaStore();
    if (!s) return false;
    const bool exists = s->SchemaExists(nameSpace);
    ReadStoreError();
    return exists;
}

StringList CXMLService::ValidSchemas() {
    auto* s = SchemaStore();
    if (!s) return std::nullopt;
    StringList list = Texts(s->ValidSchemas());
    ReadStoreError();
    return list;
}

StringList CXMLService::ValidElements(bool clean) {
    auto* s = SchemaStore();
    if (!s) return std::nullopt;
    StringList list = Texts(clean ? s->ValidElementsClean() : s->ValidElements());
    ReadStoreError();
    return list;
}

StringList CXMLService::ValidAttributes(bool clean) {
    auto* s = SchemaStore();
    if (!s) return std::nullopt;
    StringList list = Texts(clean ? s->ValidAttributesClean() : s->ValidAttributes());
    ReadStoreError();
    return list;
}

StringList CXMLService::ValidValues(const std::string& attribute, bool clean) {
    auto* s = SchemaStore();
    if (!s) return std::nullopt;
    StringList list = Texts(clean ? s->ValidValuesClean(attribute) : s->ValidValues(attribute));
    ReadStoreError();
    return list;
}

bool CXMLService::IsEmpty() {
    auto* s = SchemaStore();
    return s && s->IsEmpty();
}

std::int32_t CXMLService::MinOccurs() {
    auto* s = SchemaStore();
    return s ? s->MinOccurs() : 0;
}

std::int32_t CXMLService::MaxOccurs() {
    auto* s = SchemaStore();
    return s ? s->MaxOccurs() : 0;
}

// Cuts the text at the marker and tells whether the flag stands behind it. With marker "@-",
// length 2 and flag "*", "kind@-*" has the marker at position 5, so the flags start at 7, the text
// becomes "kind" and the result is true. Without a marker the text is unchanged and the result
// false.
bool CXMLService::StripMarked(std::string& text, const std::string& flag) const {
    const long at = vb::InStr(text, flagMarker_);
    if (at == 0) return false;
    const std::string after = vb::Mid(text, at + flagLength_);
    text = vb::Left(text, at - 1);
    // The empty flag is ruled out first because find would report it in every string.
    return !flag.empty() && after.find(flag) != std::string::npos;
}

bool CXMLService::IsRequiredAttribute(std::string& name) const { return StripMarked(name, requiredFlag_); }

bool CXMLService::IsDefaultValue(std::string& value) const { return StripMarked(value, defaultFlag_); }

std::string CXMLService::AttributeValueDefault(const std::string& attribute) {
    auto* s = SchemaStore();
    if (!s) return {};
    // The store asked directly: the error record stays as it was.
    StringList values = Texts(s->ValidValues(attribute));
    if (!values || values->empty()) return {};
    // Works on copies, so the cut made by IsDefaultValue leaves the list intact for the fallback
    // to its first entry.
    for (std::string v : *values)
        if (IsDefaultValue(v)) return v;
    return values->front();
}

bool CXMLService::AddSchema(const std::string& location, const std::string& nameSpace) {
    ClearError();
    auto* s = SchemaStore();
    if (!s || location.empty()) return false;
    // Zero from the store means success; only another result is followed by reading its error.
    if (s->AddSchema(ResolveLocation(location), nameSpace) == 0) return true;
    ReadStoreError();
    return false;
}

bool CXMLService::Validate(const std::string& document, const std::string& schema, const std::string& nameSpace) {
    ClearError();
    auto* s = SchemaStore();
    if (!s) {
        SetError(5, "Schema library not available.");
        return false;
    }
    try {
        // A document given as markup goes to the store as it is; otherwise it is a location and is
        // resolved first. The schema is resolved in both cases.
        const bool valid = IsMarkup(document)
                               ? s->Validate(document, ResolveLocation(schema), nameSpace)
                               : s->Validate(ResolveLocation(document), ResolveLocation(schema), nameSpace);
        if (!valid) ReadStoreError();
        return valid;
    } catch (const std::exception& e) {
        SetError(6, e.what());
    } catch (...) {
        SetError(6, "Validation failed.");
    }
    return false;
}

std::string CXMLService::DocumentTemplate(const std::string& nameSpace) {
    auto* s = SchemaStore();
    if (!s) return {};
    try {
        if (!s->SchemaExists("*")) return {};
    } catch (...) {
        return {};
    }
    std::string remembered;
    bool changed = false;
    if (!nameSpace.empty()) {
        try {
            // Read before the switch, since afterwards the store answers with the new namespace.
            remembered = s->CurrentNameSpace();
            s->setCurrentNameSpace(nameSpace);
            changed = true;
        } catch (...) {
            platform::com::passOver("the template is made in the schema's current namespace");
        }
        if (s->ErrVal() > 0) {
            SetError(9, "Invalid namespace for creating XML document template.");
            return {};
        }
    }
    try {
        s->setCurrentElement("/");
    } catch (...) {
        platform::com::passOver("the schema's current element is kept");
    }
    if (s->ErrVal() > 0) {
        SetError(s->ErrVal(), s->ErrDesc());
        return {};
    }
    std::string root, attributes, children;
    try {
        root = s->CurrentElement();
    } catch (...) {
        platform::com::passOver("the template has no root name");
    }
    // The root's attributes are read while it is still the current element; ChildElementsTemplate
    // below moves the selection. All listed attributes are written empty, required or not, so
    // "lang" adds lang="" to the tag.
    try {
        if (StringList names = Texts(s->ValidAttributesClean()))
            for (const std::string& n : *names) attributes += " " + n + "=\"\"";
    } catch (...) {
        platform::com::passOver("the template's root is made without attributes");
    }
    if (fillRequired_) children = ChildElementsTemplate(root);
    const std::string text = "<?xml version=\"1.0\"?><" + root + attributes + ">" + children + "</" + root + ">";
    documentChanged_ = true;
    if (changed && !remembered.empty()) {
        try {
            s->setCurrentNameSpace(remembered);
        } catch (...) {
            platform::com::passOver("the schema keeps the namespace of the template");
        }
    }
    return text;
}

std::string CXMLService::ChildElementsTemplate(const std::string& element) {
    CurrentElement(element);
    if (errorCode_ != 0) return {};
    StringList children = ValidElements(false);
    if (!children) return {};
    // Counts upwards from zero, and the count is shared by all children of this element and their
    // descendants.
    elementBudget_ = 0;
    std::string text;
    for (std::string child : *children) {
        // A listed name may carry the store's flags; the element is the name before them.
        StripMarked(child, requiredFlag_);
        text += ElementTemplate(child);
    }
    return text;
}

std::string CXMLService::ElementTemplate(const std::string& element) {
    CurrentElement(element);
    if (errorCode_ != 0) return {};
    std::string text;
    ++nestingDepth_;
    if (nestingDepth_ <= kNestingLimit && elementBudget_ < kElementBudget) {
        // Asked before the loop, while this element is still selected. An optional element has a
        // minimum of 0 and writes nothing.
        const std::int32_t copies = MinOccurs();
        // The budget is checked again for each copy because descendants spend it too: a minimum of
        // 30 stops after at most 20 copies.
        for (std::int32_t i = 0; i < copies && elementBudget_ < kElementBudget; ++i) {
            ++elementBudget_;
            // Each copy selects the element again: the children's templates moved the store.
            CurrentElement(element);
            text += "<" + element + " " + RequiredAttributesTemplate();
            if (IsEmpty()) {
                text += "/>";
                continue;
            }
            text += ">";
            if (StringList grandChildren = ValidElements(false))
                for (std::string name : *grandChildren) {
                    StripMarked(name, requiredFlag_);
                    text += ElementTemplate(name);
                }
            text += "</" + element + ">";
        }
    }
    // Matches the increment above; the early return on an error comes before that increment, so
    // the depth stays balanced.
    --nestingDepth_;
    return text;
}

std::string CXMLService::RequiredAttributesTemplate() {
    StringList attributes = ValidAttributes(false);
    if (!attributes) return {};
    std::string text;
    for (std::string name : *attributes) {
        // The test also strips the flags from the name, so the output and the ValidValues call
        // below use the bare name.
        if (!IsRequiredAttribute(name)) continue;
        text += name;
        StringList values = ValidValues(name, false);
        if (!values) {
            text += "=\"\" ";
            continue;
        }
        bool flagged = false;
        for (std::string v : *values)
            if (IsDefaultValue(v)) {
                text += "=" + platform::xml::quoteAttribute(v) + " ";
                flagged = true;
            }
        // With no flagged default the first listed value is used, or an empty one when the list
        // has no entries. For values "a" and "b@-*" the flagged "b" is taken instead.
        if (!flagged) text += "=" + platform::xml::quoteAttribute(values->empty() ? std::string() : values->front()) + " ";
    }
    return text;
}

}  // namespace scrivane
