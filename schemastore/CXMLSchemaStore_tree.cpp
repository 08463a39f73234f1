// CXMLSchemaStore_tree.cpp - the walk over the schema model: finding an element declaration
// (optionally inside a given parent), picking a schema's root element, and building the tree of
// the selected element with its content's branches and every record's attributes.
#include "platform/com/NoCase.h"
#include "platform/vb/Strings.h"
#include "schemastore/CXMLSchemaStore.h"

namespace scrivane::schemastore {

namespace xml = platform::xml;
using platform::vb::CompareMode;
using platform::vb::StrComp;
using xml::SchemaItemKind;

namespace {

const char* const kNoRoot = "No root elements are defined in the schema.";
const char* const kBranchKind = "ElemBr";
// The record walk of a build never goes deeper than this many nested model groups.
constexpr std::int32_t kBuildDepthLimit = 12;

// Ignores case. Only the searched element name is compared this way; parent names and visited
// names must match exactly.
bool sameText(const std::string& a, const std::string& b) { return StrComp(a, b, CompareMode::Text) == 0; }

bool isGroupKind(SchemaItemKind k) {
    return k == SchemaItemKind::Sequence || k == SchemaItemKind::Choice || k == SchemaItemKind::All;
}

}  // namespace

// Answers true if the name was marked before, otherwise marks it and answers false. Marks are not
// taken back when a walk leaves an element, so until ResetVisited each named element is entered
// once, which keeps a schema whose elements contain themselves from looping. An empty name is
// never marked.
bool CXMLSchemaStore::TestAndAddVisited(const std::string& name) {
    if (name.empty()) return false;
    for (const auto& v : visited_)
        if (v == name) return true;
    visited_.push_back(name);
    return false;
}

std::shared_ptr<CXMLElementCol> CXMLSchemaStore::NewBranch(CXMLElementCol* collection, const std::string& kind) {
    if (!collection) return nullptr;
    return collection->CreateBranch(kind, NextBranchKey(kind));
}

// ElementIsEmpty is provisional here; ExpandComplexType sets it from the content type once the
// content is expanded.
void CXMLSchemaStore::SetOccurrence(CXMLElement& record, const xml::ElementDecl& decl) {
    record.ElementMinOccurs = decl.minOccurs();
    record.ElementMaxOccurs = decl.maxOccurs();
    record.ElementIsEmpty = false;
}

// The named type of that name in the declaration's own schema, else its anonymous type.
const xml::TypeDefinition* CXMLSchemaStore::TypeOf(const xml::ElementDecl& decl, const std::string& typeName) const {
    // A type name that is given but not found answers null. The anonymous type is used only when
    // the name is empty.
    if (!typeName.empty()) return decl.schema() ? decl.schema()->findType(typeName) : nullptr;
    return decl.type();
}

// ---------------------------------------------------------------------------------------------
// Finding a declaration

const xml::ElementDecl* CXMLSchemaStore::FindElementDecl(const std::string& name, const xml::Schema& schema) {
    // Without a parent condition a top-level declaration wins over any local one of the same name.
    // With SearchInParent_ at 1 this shortcut is skipped, since a match counts only inside
    // SearchParentName_.
    if (SearchInParent_ == 0)
        if (const xml::ElementDecl* top = schema.findElement(name)) return top;
    ResetVisited();
    for (const xml::ElementDecl* top : schema.elements()) {
        std::int32_t saved = SearchInParent_;
        // 1 means the parent is still to be met, 0 that matches are accepted. Entering the parent
        // switches to 0 for everything below it.
        if (saved == 1 && top->name() == SearchParentName_) SearchInParent_ = 0;
        if (const xml::ElementDecl* found = SearchInElement(name, *top)) {
            ResetVisited();
            return found;
        }
        // The next top-level element must be searched under the original condition again.
        SearchInParent_ = saved;
    }
    ResetVisited();
    return nullptr;
}

const xml::ElementDecl* CXMLSchemaStore::SearchInElement(const std::string& name, const xml::ElementDecl& decl) {
    if (TestAndAddVisited(decl.name())) return nullptr;
    std::int32_t saved = SearchInParent_;
    if (saved == 1 && decl.name() == SearchParentName_) SearchInParent_ = 0;
    const xml::ElementDecl* result = nullptr;
    const xml::TypeDefinition* type = TypeOf(decl, decl.typeName());
    // Only these two content types have child elements to search; a simple or empty type ends the
    // path here with null.
    if (type && type->isComplex() &&
        (type->contentType() == xml::ContentType::ElementOnly || type->contentType() == xml::ContentType::Mixed))
        result = SearchInGroup(name, type->contentModel());
    // Restored on the way out, so siblings of the parent element do not count as being inside it.
    SearchInParent_ = saved;
    return result;
}

const xml::ElementDecl* CXMLSchemaStore::SearchInGroup(const std::string& name, const xml::ModelGroup* group) {
    if (Depth_ > DepthLimit_) return nullptr;  // tested before counting: limit c enters c + 1 groups
    ++Depth_;
    const xml::ElementDecl* result = nullptr;
    if (group && isGroupKind(group->kind())) {
        for (const xml::Particle& p : group->particles()) {
            if (p.kind == SchemaItemKind::Element && p.element) {
                // A matching name outside the required parent is not accepted but is still
                // searched, because the parent may lie deeper within it.
                if (sameText(p.element->name(), name) && SearchInParent_ == 0) {
                    result = p.element;
                } else {
                    result = SearchInElement(name, *p.element);
                }
            } else if (p.kind == SchemaItemKind::Choice || p.kind == SchemaItemKind::Sequence ||
                       p.kind == SchemaItemKind::Any) {
                result = SearchInGroup(name, p.group);
            }
            // Leaves by break rather than return, so that Depth_ is counted down again on the
            // single way out.
            if (result) break;
        }
    }
    --Depth_;
    return result;
}

// ---------------------------------------------------------------------------------------------
// The root element

std::string CXMLSchemaStore::FindRootElement(const std::string& nameSpace) {
    const xml::Schema* schema = SchemaCache_.getSchema(nameSpace);
    // A namespace without a schema answers an empty name and sets no error, unlike a schema
    // without elements, which sets error 5.
    if (!schema) return {};
    const auto& tops = schema->elements();
    if (tops.empty()) {
        SetError(kNoRoot, 5);
        return {};
    }
    if (tops.size() == 1) return tops.front()->name();
    // Every top-level element starts as a candidate and is struck once it is found inside some
    // top-level element. With note, to and from, where note contains the other two, the walk from
    // note strikes to and from, and note is left.
    std::vector<bool> candidate(tops.size(), true);
    auto left = [&] {
        std::size_t n = 0;
        for (bool c : candidate) n += c ? 1 : 0;
        return n;
    };
    for (const xml::ElementDecl* top : tops) {
        // Tested between walks, so the search ends as soon as one candidate remains.
        if (left() <= 1) break;
        for (std::size_t i = 0; i < tops.size(); ++i) {
            if (!candidate[i]) continue;
            // Each search needs fresh marks and depth; marks left by the one before would hide
            // elements from it.
            ResetVisited();
            Depth_ = 0;
            if (SearchInElement(tops[i]->name(), *top)) candidate[i] = false;
        }
    }
    ResetVisited();
    Depth_ = 0;
    // Runs backwards, so the last remaining candidate in schema order wins. Of a, b and c, where
    // only b is found inside a, both a and c remain and c is answered.
    for (std::size_t i = tops.size(); i-- > 0;)
        if (candidate[i]) return tops[i]->name();
    // Reached when no candidate is left, as with two elements that contain each other: the walk
    // from the first one finds both names.
    SetError(kNoRoot, 5);
    return {};
}

void CXMLSchemaStore::SelectRootElement(const std::string& nameSpace) {
    std::string root = FindRootElement(nameSpace);
    // Without a root the current selection stays as it was, along with any error FindRootElement
    // has set.
    if (!root.empty()) setCurrentElement(root);
}

// ---------------------------------------------------------------------------------------------
// The build

bool CXMLSchemaStore::BuildElementBranch(const std::string& name, const std::string& nameSpace, CXMLElementCol& target) {
    const xml::Schema* schema = SchemaCache_.getSchema(nameSpace);
    if (!schema) {
        SetError("", 0);  // the cache gave no schema and no failure
        return false;
    }
    // The search below still runs under the caller's depth limit. Only the build uses
    // kBuildDepthLimit, and the old limit is put back afterwards.
    std::int32_t savedLimit = DepthLimit_;
    Depth_ = 0;
    CXMLElementCol records;  // each element's record by name, for this build only
    const xml::ElementDecl* decl = FindElementDecl(name, *schema);
    if (!decl) {
        // An unknown element is not reported as an error: the answer is false and the target stays
        // untouched.
        ClearError();
        return false;
    }
    DepthLimit_ = kBuildDepthLimit;
    Depth_ = 0;
    // Needed because FindElementDecl can return a top-level declaration before it resets the
    // marks. A leftover mark on this name would make AddElementRecord add nothing.
    ResetVisited();
    AddElementRecord(*decl, records, target, false);
    ResetVisited();
    Depth_ = 0;
    DepthLimit_ = savedLimit;
    return true;
}

bool CXMLSchemaStore::AddElementRecord(const xml::ElementDecl& decl, CXMLElementCol& records, CXMLElementCol& branch,
                                       bool skipContent) {
    // A name already met in this build adds nothing, so an element shows up only at the first
    // place the walk reaches it.
    if (TestAndAddVisited(decl.name())) return true;
    std::shared_ptr<CXMLElement> record = records.item(decl.name());
    bool isNew = !record;
    if (isNew) {
        record = std::make_shared<CXMLElement>();
        record->ElementName = decl.name();
        if (decl.type()) record->ElementType = decl.typeName();
        SetOccurrence(*record, decl);
        records.AddLeaf(record, decl.name());
    }
    // The leaf must go in before the content's branch, since ListAttributes and ListValues read
    // the element's record as item 1.
    branch.AddLeaf(record, "");
    const xml::TypeDefinition* type = TypeOf(decl, record->ElementType);
    // An element without a resolved type stays in the tree as a plain leaf, without content or
    // attributes.
    if (!type) return true;
    // Skipping the content still leaves the attributes to be collected below, so such an element
    // can answer for its attributes but has no branch of children.
    if (!skipContent) ExpandType(*type, records, branch, *record);
    if (isNew) CollectAttributes(*type, *record);
    return true;
}

bool CXMLSchemaStore::ExpandType(const xml::TypeDefinition& type, CXMLElementCol& records, CXMLElementCol& branch,
                                 CXMLElement& record) {
    switch (type.kind()) {
    case SchemaItemKind::AnyType: return false;
    case SchemaItemKind::SimpleType: return true;
    case SchemaItemKind::ComplexType: return ExpandComplexType(type, records, branch, record);
    default: return false;
    }
}

bool CXMLSchemaStore::ExpandComplexType(const xml::TypeDefinition& type, CXMLElementCol& records,
                                        CXMLElementCol& branch, CXMLElement& record) {
    // Replaces the provisional value from SetOccurrence. Mixed content does not count as empty.
    record.ElementIsEmpty = type.contentType() == xml::ContentType::Empty;
    if (type.contentType() == xml::ContentType::ElementOnly || type.contentType() == xml::ContentType::Mixed)
        return AddGroupBranch(type.contentModel(), records, branch);
    return true;
}

bool CXMLSchemaStore::AddGroupBranch(const xml::ModelGroup* group, CXMLElementCol& records, CXMLElementCol& branch) {
    if (!group) return true;
    SchemaItemKind k = group->kind();
    if (k != SchemaItemKind::Element && k != SchemaItemKind::Sequence && k != SchemaItemKind::Choice &&
        k != SchemaItemKind::Any && k != SchemaItemKind::All)
        return true;
    // Tested before counting: with a limit of 12, groups are entered at Depth_ 0 to 12, and one
    // nested deeper only marks its parent branch as clipped.
    if (Depth_ > DepthLimit_) {
        branch.setClippedBranch(true);
        return true;
    }
    // Each model group gets a branch of its own below its parent's, so the tree keeps the nesting
    // of groups and not just the element names.
    std::shared_ptr<CXMLElementCol> groupBranch = NewBranch(&branch, kBranchKind);
    if (!groupBranch) return false;
    ++Depth_;
    bool answer = AddParticles(*group, records, *groupBranch);
    --Depth_;
    return answer;
}

bool CXMLSchemaStore::AddParticles(const xml::ModelGroup& group, CXMLElementCol& records, CXMLElementCol& groupBranch) {
    bool answer = true;
    for (const xml::Particle& p : group.particles()) {
        auto code = static_cast<std::int32_t>(p.kind);
        if (p.kind == SchemaItemKind::Element) {
            if (p.element) answer = AddElementParticle(*p.element, records, groupBranch);
        } else if (p.kind == SchemaItemKind::Sequence || p.kind == SchemaItemKind::Choice ||
                   p.kind == SchemaItemKind::Any) {
            answer = AddGroupBranch(p.group, records, groupBranch);
        } else if ((code & 0x4100) == 0x4100) {
            // Both bits must be set: a code of 0x4101 passes, 0x4000 alone does not.
            // AddGroupBranch still checks the group's own kind.
            answer = AddGroupBranch(p.group, records, groupBranch);
        }
    }
    return answer;
}

bool CXMLSchemaStore::AddElementParticle(const xml::ElementDecl& decl, CXMLElementCol& records,
                                         CXMLElementCol& groupBranch) {
    // References are handled before the type test, because the type comes from the top-level
    // declaration.
    if (decl.isReference()) return AddReferencedElement(decl, records, groupBranch);
    if (!decl.type()) return true;  // a local declaration without a type adds nothing
    // Unless BuildFullTree_ is set, only the selected element's content is expanded; its children
    // become leaves with attributes but no branches of their own.
    return AddElementRecord(decl, records, groupBranch, !BuildFullTree_);
}

bool CXMLSchemaStore::AddReferencedElement(const xml::ElementDecl& ref, CXMLElementCol& records, CXMLElementCol& branch) {
    // The top-level declaration stands for the reference, with its own occurrence limits; its
    // content is never expanded.
    const xml::ElementDecl* top = ref.schema() ? ref.schema()->findElement(ref.name()) : nullptr;
    // A reference that cannot be resolved adds nothing and does not count as a failure.
    if (top) AddElementRecord(*top, records, branch, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Attributes

void CXMLSchemaStore::CollectAttributes(const xml::TypeDefinition& type, CXMLElement& record) {
    if (!type.isComplex()) return;
    for (const xml::AttributeDecl* a : type.attributes())
        if (a) AddAttributeDecl(*a, record);
}

bool CXMLSchemaStore::AddAttributeDecl(const xml::AttributeDecl& decl, CXMLElement& record) {
    const xml::AttributeDecl* source = &decl;
    // Use, default and fixed value are read from the declaration at hand before source may move to
    // the top-level one, so a reference's own settings come first.
    std::int32_t use = static_cast<std::int32_t>(decl.use());
    std::string defaultValue = decl.defaultValue();
    std::string fixedValue = decl.fixedValue();
    if (decl.isReference()) {
        // The top-level declaration gives the type; the reference keeps its own use (a
        // required reference stays required) and may give its own default or fixed value.
        source = decl.schema() ? decl.schema()->findAttribute(decl.name()) : nullptr;
        if (!source) return false;
        // Filled in only where the reference is silent: a reference without a default takes "en"
        // from the top-level declaration, while one that says "fr" keeps "fr".
        if (defaultValue.empty()) defaultValue = source->defaultValue();
        if (fixedValue.empty()) fixedValue = source->fixedValue();
    }
    const xml::TypeDefinition* type = source->type();
    if (!type) return false;
    // An attribute can hold only a simple value, so these kinds add no attribute.
    if (type->kind() == SchemaItemKind::AnyType || type->kind() == SchemaItemKind::ComplexType) return false;
    return AddSimpleAttribute(*source, *type, record, use, defaultValue, fixedValue);
}

bool CXMLSchemaStore::AddSimpleAttribute(const xml::AttributeDecl& decl, const xml::TypeDefinition& type,
                                         CXMLElement& record, std::int32_t use, const std::string& defaultValue,
                                         const std::string& fixedValue) {
    const std::string marks = std::string(kFlagSeparator) + kFlagStar;
    std::vector<std::string> values;
    const auto& enumeration = type.enumeration();
    if (!enumeration.empty()) {
        // Real values start at position 1. For red and green with green as default, the vector
        // holds an empty string, red, and green followed by the marks.
        values.emplace_back();  // position 0
        for (const std::string& v : enumeration) values.push_back(v == defaultValue ? v + marks : v);
    } else if (!defaultValue.empty()) {
        // Without an enumeration the default is the only value that can be offered, so it takes
        // position 1, marked. With neither, the vector stays empty.
        values = {std::string(), defaultValue + marks};
    }
    std::string listed = decl.name();
    // The marks go only on the listed form; the plain name is passed beside it.
    if (use == static_cast<std::int32_t>(xml::AttributeUse::Required)) listed += marks;
    return record.AddAttribute(decl.name(), listed, type.name(), defaultValue, fixedValue, decl.namespaceUri(), use,
                               values);
}

}  // namespace scrivane::schemastore
