// NvMediaTransferTypes.cpp - the member tables of the transfer library's interfaces.
#include "upload/client/NvMediaTransferTypes.h"

namespace scrivane::upload {

// Each function here answers one name-to-id table, a local static built on the first call and
// shared by reference afterwards. The INvTransfer ids must match the case labels in
// NvTransferObject::member: "SendFile" is 4 here and case 4 there.
const platform::com::DispatchIds& INvTransferIds() {
    static const platform::com::DispatchIds ids{
        {"GenerateEvent", 1},         {"OpenConnection", 2},   {"CloseConnection", 3},
        {"SendFile", 4},              {"Response", 5},         {"URL", 6},
        {"ShowWidth", 7},             {"ShowHeight", 8},       {"BorderWidth", 9},
        {"HtmlFragment", 10},         {"Description", 11},     {"LinkReference", 12},
        {"FileType", 13},             {"FileID", 14},          {"ErrorDescription", 15},
        {"AssignDataItem", 16},       {"RemoveDataItem", 17},  {"ReadDataItem", 18},
        {"FindLocalFiles", 19},       {"Cancel", 20},          {"ModifyFileEntries", 21},
        {"UploadConfirmationMsg", 22}, {"SearchForBestConnection", 23}, {"BestConnection", 24},
        {"IsFileSame", 25},
    };
    return ids;
}

// NvTransferObject::fire turns an EventKind into the name it calls on a sink through this table,
// so the ids must equal the enum's values: FileTransferError is the fourth enumerator counting
// from 1, and 4 here.
const platform::com::DispatchIds& INvFireEventIds() {
    static const platform::com::DispatchIds ids{
        {"ConnectionStatusChange", 1}, {"ConnectionError", 2}, {"FileTransferStatus", 3},
        {"FileTransferError", 4},      {"ProcessStatus", 5},
    };
    return ids;
}

const platform::com::DispatchIds& ILocalFileStoreIds() {
    static const platform::com::DispatchIds ids{
        {"Clear", 1}, {"AddFile", 2}, {"RemoveFile", 3}, {"SetFileStatus", 4}, {"GetFileStatus", 5}, {"GetFileList", 6},
    };
    return ids;
}

}  // namespace scrivane::upload
