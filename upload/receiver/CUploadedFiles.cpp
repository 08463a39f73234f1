// CUploadedFiles.cpp - the record set over the runtime's keyed collection.
#include "upload/receiver/CUploadedFiles.h"

#include "platform/com/ComError.h"

namespace scrivane::upload {

using platform::com::Variant;

namespace {
// Missing keys and positions both fail as an invalid argument, as the receiver documents.
template <typename F>
auto asInvalidArgument(F&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const platform::com::ComError& e) {
        // A duplicate key keeps its own number; any other ComError from the collection is replaced
        // by the invalid argument error below.
        if (e.number() == platform::com::err::DuplicateKey) throw;
        throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "CUploadedFiles",
                                     platform::com::standardText(platform::com::err::InvalidProcedureCall));
    }
}
}  // namespace

std::shared_ptr<CNvFileObject> CUploadedFiles::Add(std::shared_ptr<CNvFileObject> file, const std::string& key) {
    if (!file) return nullptr;
    // Tested before the record is touched, so a refused record keeps its stored name and type.
    if (!key.empty() && items_.Exists(key)) platform::com::raise(platform::com::err::DuplicateKey);
    // Also gives the record its type from the key's extension when none is set. An empty key
    // leaves the stored name empty.
    file->setStoredName(key);
    if (key.empty())
        items_.Add(Variant(file));
    else
        items_.Add(Variant(file), key);
    return file;
}

std::shared_ptr<CNvFileObject> CUploadedFiles::Item(const Variant& indexOrKey) const {
    return asInvalidArgument([&] {
        // The cast is sound because Add is the only way into items_ and it accepts nothing but
        // CNvFileObject records.
        return std::static_pointer_cast<CNvFileObject>(items_.Item(indexOrKey).asObject());
    });
}

void CUploadedFiles::Remove(const Variant& indexOrKey) {
    // The value is unpacked by type to choose between removal by key and by position; other types
    // raise the same error as a missing entry.
    asInvalidArgument([&] {
        if (indexOrKey.isString())
            items_.Remove(std::string_view(indexOrKey.asString()));
        else if (indexOrKey.type() == platform::com::VarType::Integer)
            items_.Remove(static_cast<long>(indexOrKey.asInteger()));
        else if (indexOrKey.type() == platform::com::VarType::Long)
            items_.Remove(static_cast<long>(indexOrKey.asLong()));
        else if (indexOrKey.type() == platform::com::VarType::Double)
            items_.Remove(static_cast<long>(indexOrKey.asDouble()));
        else
            platform::com::raise(platform::com::err::InvalidProcedureCall);
    });
}

// The list is a copy, so later adding or removing does not change it, but the records in it are
// shared with the set.
std::vector<std::shared_ptr<CNvFileObject>> CUploadedFiles::records() const {
    std::vector<std::shared_ptr<CNvFileObject>> out;
    // Collection positions run from 1 up to and including Count.
    for (long i = 1; i <= items_.Count(); ++i)
        out.push_back(std::static_pointer_cast<CNvFileObject>(items_.Item(i).asObject()));
    return out;
}

}  // namespace scrivane::upload
