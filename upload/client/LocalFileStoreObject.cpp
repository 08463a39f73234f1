// LocalFileStoreObject.cpp - ILocalFileStore's members by dispatch id.
#include "upload/client/LocalFileStoreObject.h"

namespace scrivane::upload {

using platform::com::Variant;

// Maps each dispatch id to one LocalFileStore call, reading arguments by position with Text and
// Number. Calls that only act, and ids without a case, return a default Variant. The numbers must
// agree with the table ids() returns.
Variant LocalFileStoreObject::member(std::int32_t dispId, std::vector<Variant>& a) {
    LocalFileStore& s = store_;
    switch (dispId) {
        case 1: s.Clear(); return {};
        case 2: s.AddFile(Text(a, 0), Text(a, 1), Number(a, 2)); return {};
        case 3: s.RemoveFile(Text(a, 0)); return {};
        case 4: s.SetFileStatus(Text(a, 0), Number(a, 1)); return {};
        case 5: return Variant(s.GetFileStatus(Text(a, 0)));
        case 6: return Variant(s.GetFileList(Number(a, 0), Text(a, 1)));
        default: return {};
    }
}

}  // namespace scrivane::upload
