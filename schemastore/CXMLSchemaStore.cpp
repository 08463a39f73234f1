// CXMLSchemaStore.cpp - the cursor, the error model and the small member algorithms.
#include "schemastore/CXMLSchemaStore.h"

#include "platform/com/NoCase.h"
#include "platform/vb/Strings.h"

namespace scrivane::schemastore {

using platform::vb::CompareMode;
using platform::vb::InStr;
using platform::vb::StrComp;

namespace {
// Keeps the store's cursor, which is a current schema plus the tree built for the selected
// element, and answers simple questions from it. Selecting an element builds a fresh tree whose
// first record describes the element itself, and CurrentElement, IsEmpty and the occurrence limits
// read that record. Failures travel through the shared error value and text rather than through
// return values alone, so entry points clear them before starting work. The parent search fields
// and the depth limit are temporary settings that callers change around a build and then put back.
const char* const kNoNamespace = "No namespace loaded or namespace is not valid.";
const char* const kNamespaceNotLoaded = "The given schema namespace is not loaded.";
const char* const kCannotSelect = "Could not select the requested element.";

// These two spellings are matched exactly and stand for the schema's root rather than for a
// declared element name.
bool isRootName(const std::string& name) { return name == "(root)" || name == "/"; }
}  // namespace

CXMLSchemaStore::CXMLSchemaStore() = default;

void CXMLSchemaStore::SetError(std::string text, std::int32_t number) {
    ErrDesc_ = std::move(text);
    ErrVal_ = number;
}

void CXMLSchemaStore::ClearError() {
    ErrDesc_.clear();
    ErrVal_ = 0;
}

std::string CXMLSchemaStore::StripFlags(const std::string& text) {
    std::size_t p = text.find(kFlagSeparator);
    return p == std::string::npos ? text : text.substr(0, p);
}

bool CXMLSchemaStore::HasStarFlag(const std::string& text) {
    std::size_t p = text.find(kFlagSeparator);
    if (p == std::string::npos) return false;
    // Searching starts after the two characters of the separator, so a star in the item's own text
    // does not count: "a*b" is unflagged, "a@-*" is flagged.
    return text.find(kFlagStar, p + 2) != std::string::npos;
}

std::string CXMLSchemaStore::FlagItem(std::int32_t iWhich, const std::string& strDefault) {
    switch (iWhich) {
    case 0: return "2";
    case 1: return kFlagSeparator;
    case 2:
    case 3:
    case 4: return kFlagStar;
    case 5: return "-";
    default: return strDefault;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

void CXMLSchemaStore::SetCurrentElement(const std::string& name) {
    if (CurrentBranch_) {
        // Selecting the element that is already current, ignoring case, keeps its tree and the
        // current attribute; this path does not touch the error value either.
        auto first = CurrentBranch_->item(1);
        if (first && StrComp(first->ElementName, name, CompareMode::Text) == 0) return;
    }
    // Dropped before the build, so a failed selection leaves no current element instead of the
    // previous one.
    CurrentBranch_.reset();
    if (isRootName(name)) {
        // The root is not looked up inside a parent, so a restriction set by SelectElement is
        // lifted first.
        SearchInParent_ = 0;
        SelectRootElement(NameSpaceOf(CurrentSchemaId_));
        return;
    }
    CurrentBranch_ = BuildElementTree(name, "");
    if (CurrentBranch_) CurrentAttribute_.clear();
}

void CXMLSchemaStore::setCurrentElement(const std::string& name) {
    // Needed here because SetCurrentElement can return early without clearing an old error, which
    // would then look like the result of this call.
    ClearError();
    SetCurrentElement(name);
}

std::string CXMLSchemaStore::CurrentElement() const {
    if (!CurrentBranch_) return {};
    auto first = CurrentBranch_->item(1);
    return first ? first->ElementName : std::string();
}

void CXMLSchemaStore::setCurrentNameSpace(const std::string& ns) {
    ClearError();
    std::int32_t id = SchemaIdOf(ns);
    // Id 0 means the namespace is not registered; the current schema and element stay as they
    // were.
    if (id == 0) {
        SetError(kNamespaceNotLoaded, 6);
        return;
    }
    CurrentSchemaId_ = id;
    SelectRootElement(ns);
}

std::shared_ptr<CXMLElementCol> CXMLSchemaStore::BuildElementTree(const std::string& name, const std::string& nameSpace) {
    ClearError();
    std::string ns = nameSpace.empty() ? NameSpaceOf(CurrentSchemaId_) : nameSpace;
    if (ns.empty()) {
        SetError(kNoNamespace, 1);
        return nullptr;
    }
    auto tree = std::make_shared<CXMLElementCol>();
    // The tree is handed out only when the build succeeds; a partly filled one is discarded and
    // the caller gets null.
    if (BuildElementBranch(name, ns, *tree)) return tree;
    return nullptr;
}

bool CXMLSchemaStore::IsDefined(const std::string& strTagName) {
    if (isRootName(strTagName)) return true;
    std::int32_t saved = DepthLimit_;
    // Only the element's existence matters, so the limit drops from its usual value, 256 by
    // default, to 1 for this build and is restored afterwards. The error value keeps the outcome
    // of the lookup.
    DepthLimit_ = 1;
    auto tree = BuildElementTree(strTagName, "");
    DepthLimit_ = saved;
    return tree && ErrVal_ == 0;
}

bool CXMLSchemaStore::SelectElement(const std::string& strParent, const std::string& strElement) {
    ClearError();
    bool answer = false;
    try {
        SearchInParent_ = 1;
        SearchParentName_ = strParent;
        SetCurrentElement(strElement);
        // SetCurrentElement returns nothing, so success is read from the error value, which is why
        // it was cleared at the start.
        answer = ErrVal_ == 0;
    } catch (...) {
        // Both exits reset the parent search; left on, it would also restrict later selections
        // made through setCurrentElement.
        SearchInParent_ = 0;
        SearchParentName_.clear();
        SetError(kCannotSelect, 7);
        return false;
    }
    SearchInParent_ = 0;
    SearchParentName_.clear();
    return answer;
}

bool CXMLSchemaStore::IsEmpty() const {
    if (!CurrentBranch_) return false;
    auto first = CurrentBranch_->item(1);
    return first && first->ElementIsEmpty;
}

std::int32_t CXMLSchemaStore::MinOccurs() const {
    // Without a selection the answer is 0, the same as for an element whose minimum is 0.
    if (!CurrentBranch_) return 0;
    auto first = CurrentBranch_->item(1);
    return first ? first->ElementMinOccurs : 0;
}

std::int32_t CXMLSchemaStore::MaxOccurs() const {
    if (!CurrentBranch_) return 0;
    auto first = CurrentBranch_->item(1);
    return first ? first->ElementMaxOccurs : 0;
}

std::string CXMLSchemaStore::AttributeDefaultValue(const std::string& strAttribute) {
    // The list is requested with its marks because the star is what identifies the default. For
    // "red" and "blue@-*" the answer is "blue@-*", mark included; with no starred item it is the
    // first one.
    CollectionRef values = ValidValues(strAttribute, false);
    if (!values || values->Count() == 0) return {};
    auto text = [&](long i) {
        const auto& v = values->Item(i);
        return v.isString() ? v.asString() : std::string();
    };
    if (values->Count() > 1)
        for (long i = 1; i <= values->Count(); ++i)
            if (HasStarFlag(text(i))) return text(i);
    return text(1);
}

std::string CXMLSchemaStore::NextBranchKey(const std::string& kind) {
    // One counter serves every kind, so keys differ by number as well as by kind: "A_1" is
    // followed by "B_2".
    ++BranchCounter_;
    return kind + "_" + std::to_string(BranchCounter_);
}

void CXMLSchemaStore::setUrlFetcher(platform::xml::UrlFetcher fetcher) {
    // Copied first and moved second, so that both the store and its schema cache hold the fetcher;
    // the reverse order would copy from a moved-from object.
    fetcher_ = fetcher;
    SchemaCache_.setUrlFetcher(std::move(fetcher));
}

}  // namespace scrivane::schemastore
