// NvTransferObject.cpp - INvTransfer's members by dispatch id, and its events handed to the sinks.
#include "upload/client/NvTransferObject.h"

#include <string>

#include "platform/com/PassedOver.h"

namespace scrivane::upload {

using platform::com::Variant;

// Joins an NvTransfer to late-bound callers in both directions. Inward, member maps a dispatch id
// to a call on the transfer and wraps the result in a Variant. Outward, the constructor connects
// each of the transfer's events to fire, which looks up the event's name and calls it on every
// advised sink. The argument lists built here fix the order in which a sink receives its values.
NvTransferObject::NvTransferObject(TransferHost host) : ComShell(kNvTransferClass), transfer_(std::move(host)) {
    TransferEvents& e = transfer_.Events();
    e.ConnectionStatusChange.connect([this](std::int32_t status) { fire(EventKind::ConnectionStatusChange, {status}); });
    e.ConnectionError.connect(
        [this](std::int32_t error, const std::string& description) { fire(EventKind::ConnectionError, {error, description}); });
    e.FileTransferStatus.connect([this](const std::string& file, std::int32_t index, std::int32_t outOf, std::int32_t percent,
                                        std::int32_t direction) {
        fire(EventKind::FileTransferStatus, {file, index, outOf, percent, direction});
    });
    e.FileTransferError.connect([this](const std::string& file, std::int32_t index, std::int32_t outOf, std::int32_t error,
                                       const std::string& description) {
        fire(EventKind::FileTransferError, {file, index, outOf, error, description});
    });
    e.ProcessStatus.connect([this](std::int32_t activity, std::int32_t status, std::int32_t msInto, std::int32_t msExpected,
                                   std::int32_t percent) {
        fire(EventKind::ProcessStatus, {activity, status, msInto, msExpected, percent});
    });
}

// The connected handlers hold a plain pointer to this object. They are removed here, while all
// members still exist, because transfer_ is destroyed after this body and its own destructor still
// has work to stop.
NvTransferObject::~NvTransferObject() {
    // The transfer's events may still arrive while it stops its workers: no sink hears them now.
    TransferEvents& e = transfer_.Events();
    e.ConnectionStatusChange.clear();
    e.ConnectionError.clear();
    e.FileTransferStatus.clear();
    e.FileTransferError.clear();
    e.ProcessStatus.clear();
    sinks_.clear();
}

std::uint32_t NvTransferObject::Advise(platform::com::ObjectRef sink) {
    if (!sink) return 0;
    // Cookies count up from 1, which leaves 0 free to mean that nothing was advised. Removing a
    // sink does not free its number: after 1 and 2, unadvising 1 makes the next cookie 3. A sink
    // advised twice has two entries and hears each event twice.
    sinks_.emplace_back(++lastCookie_, std::move(sink));
    return lastCookie_;
}

bool NvTransferObject::Unadvise(std::uint32_t cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
        if (it->first == cookie) {
            sinks_.erase(it);
            // Leaving at once matters: the erase has invalidated the iterator, and no other entry
            // holds this cookie.
            return true;
        }
    return false;
}

void NvTransferObject::fire(EventKind event, std::vector<Variant> args) {
    const auto name = INvFireEventIds().nameOf(static_cast<std::int32_t>(event));
    if (!name) return;
    const auto sinks = sinks_;  // a handler may advise or unadvise
    for (const auto& [cookie, sink] : sinks) {
        // A fresh copy for each sink keeps changes made to the arguments during one call from
        // reaching the next sink.
        std::vector<Variant> given = args;
        // An exception let out here could unwind into the member that raised the event.
        // CloseConnection, for one, raises status 3 before it closes, so a failing sink could
        // leave the connection open.
        try {
            sink->call(*name, given);
        } catch (...) {
            platform::com::passOver("the sink's own failure; the transfer and the other sinks go on");
        }
    }
}

// The labels are the ids of INvTransferIds, and a new member needs an entry in both places.
// Arguments are read by position from 0, in the order of the NvTransfer method's parameters.
// Members without a result answer an empty Variant.
Variant NvTransferObject::member(std::int32_t dispId, std::vector<Variant>& a) {
    NvTransfer& t = transfer_;
    switch (dispId) {
        case 1: t.GenerateEvent(Text(a, 0)); return {};
        case 2: t.OpenConnection(Text(a, 0), Number(a, 1), Number(a, 2), Text(a, 3), Text(a, 4), Text(a, 5)); return {};
        case 3: t.CloseConnection(); return {};
        case 4: return Variant(t.SendFile(Text(a, 0), Text(a, 1)));
        case 5: return Variant(t.Response());
        case 6: return Variant(t.URL());
        case 7: return Variant(t.ShowWidth());
        case 8: return Variant(t.ShowHeight());
        case 9: return Variant(t.BorderWidth());
        case 10: return Variant(t.HtmlFragment());
        case 11: return Variant(t.Description());
        case 12: return Variant(t.LinkReference());
        case 13: return Variant(t.FileType());
        case 14: return Variant(t.FileID());
        case 15: return Variant(t.ErrorDescription());
        case 16: t.AssignDataItem(Text(a, 0), Text(a, 1)); return {};
        case 17: t.RemoveDataItem(Text(a, 0)); return {};
        case 18: return Variant(t.ReadDataItem(Text(a, 0)));
        case 19: return Variant(t.FindLocalFiles(Text(a, 0), Text(a, 1)));
        case 20: t.Cancel(); return {};
        case 21: return Variant(t.ModifyFileEntries(Text(a, 0), Text(a, 1), Text(a, 2)));
        case 22: t.UploadConfirmationMsg(Text(a, 0), Text(a, 1)); return {};
        case 23:
            // Numbers sit at positions 1 (secure) and 5 (iWaitUntilFound), with texts between
            // them; a nonzero last one makes the call wait for the probe.
            t.SearchForBestConnection(Text(a, 0), Number(a, 1), Text(a, 2), Text(a, 3), Text(a, 4), Number(a, 5));
            return {};
        case 24: return Variant(t.BestConnection());
        case 25: return Variant(t.IsFileSame(Text(a, 0), Text(a, 1)));
        // An id outside 1 to 25 gives an empty Variant; this level raises no error.
        default: return {};
    }
}

}  // namespace scrivane::upload
