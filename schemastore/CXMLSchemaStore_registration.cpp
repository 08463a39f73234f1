// CXMLSchemaStore_registration.cpp - registering schemas by namespace, with the one repair the
// store makes: a schema registered under a namespace other than its own is registered under
// the one the cache's message quotes.
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"
#include "platform/xml/XmlError.h"
#include "schemastore/CXMLSchemaStore.h"

namespace scrivane::schemastore {

using platform::vb::CompareMode;
using platform::vb::InStr;
using platform::vb::Len;
using platform::vb::Mid;

namespace {
const char* const kMismatch = "namespace provided differs from the schema's";
}

std::int32_t CXMLSchemaStore::SchemaIdOf(const std::string& ns) const {
    for (const auto& e : SchemaList_)
        if (e.InUse && e.NameSpace == ns) return e.SchemaId;
    return 0;
}

std::string CXMLSchemaStore::NameSpaceOf(std::int32_t id) const {
    for (const auto& e : SchemaList_)
        if (e.InUse && e.SchemaId == id) return e.NameSpace;
    return {};
}

bool CXMLSchemaStore::IsNameSpaceRegistered(const std::string& ns) const {
    for (const auto& e : SchemaList_)
        if (e.NameSpace == ns) return true;
    return false;
}

std::string CXMLSchemaStore::FolderOfLocation(const std::string& location) {
    // Backwards from the next-to-last character; the last one is never examined.
    std::vector<char32_t> chars = platform::vb::utf8::decode(location);
    for (long p = static_cast<long>(chars.size()) - 1; p >= 1; --p) {
        char32_t c = chars[static_cast<std::size_t>(p - 1)];
        if (c == U'/' || c == U'\\') {
            if (p < 2) return {};
            return platform::vb::utf8::encode(std::vector<char32_t>(chars.begin(), chars.begin() + (p - 1)));
        }
    }
    return {};
}

std::int32_t CXMLSchemaStore::AddSchema(const std::string& strSchema, const std::string& strNameSpace) {
    ClearError();
    std::int32_t id = RegisterSchema(strSchema, strNameSpace);
    if (id != 0) SelectRootElement(NameSpaceOf(CurrentSchemaId_));
    return id;
}

std::int32_t CXMLSchemaStore::RegisterSchema(const std::string& location, std::string nameSpace) {
    if (nameSpace.empty()) nameSpace = FolderOfLocation(location);
    std::int32_t id = 0;
    if (IsNameSpaceRegistered(nameSpace)) {
        id = SchemaIdOf(nameSpace);  // registered before: nothing is loaded again
    } else {
        if (!AddToCache(location, nameSpace, false)) return 0;
        // The retry may have corrected the namespace to one registered already; it keeps its
        // entry, so that no namespace is ever listed twice.
        id = SchemaIdOf(nameSpace);
        if (id == 0) {
            id = static_cast<std::int32_t>(SchemaList_.size()) + 1;
            SchemaList_.push_back({id, true, nameSpace});
        }
    }
    CurrentSchemaId_ = id;
    return id;
}

bool CXMLSchemaStore::AddToCache(const std::string& location, std::string& nameSpace, bool retry) {
    ClearError();
    platform::xml::SchemaCache::Status st = SchemaCache_.add(nameSpace, location);
    if (st.ok()) return true;
    if (retry) {
        SetError(st.description, st.number);
        return false;
    }
    return RetryWithSchemaNameSpace(location, nameSpace, st.number, st.description);
}

bool CXMLSchemaStore::RetryWithSchemaNameSpace(const std::string& location, std::string& nameSpace,
                                               std::int32_t number, const std::string& text) {
    long phrase = InStr(1, text, kMismatch, CompareMode::Text);
    if (number == platform::xml::err::Fail && phrase > 0) {
        long open = InStr(phrase + Len(kMismatch), text, "'");
        long close = open > 0 ? InStr(open + 1, text, "'") : 0;
        if (open > 0 && close > 0) {
            nameSpace = Mid(text, open + 1, close - open - 1);
            return AddToCache(location, nameSpace, true);
        }
    }
    SetError(text, number);
    return false;
}

bool CXMLSchemaStore::SchemaExists(const std::string& strNameSpace) {
    ClearError();
    if (strNameSpace == "*") return HasSchemas();
    return HasSchemas() && IsNameSpaceRegistered(strNameSpace);
}

CollectionRef CXMLSchemaStore::ValidSchemas() {
    ClearError();
    if (!HasSchemas()) return nullptr;
    auto list = std::make_shared<platform::com::Collection>();
    for (const auto& e : SchemaList_) {
        if (!e.InUse) continue;
        try {
            list->Add(platform::com::Variant(e.NameSpace), e.NameSpace);
        } catch (const platform::com::ComError&) {
            // Keys ignore case while namespaces do not: a second namespace that differs only
            // in case is listed without a key rather than failing the whole list.
            list->Add(platform::com::Variant(e.NameSpace));
        }
    }
    return list;
}

}  // namespace scrivane::schemastore
