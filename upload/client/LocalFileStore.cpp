// LocalFileStore.cpp - the list of local files of an automatic upload.
#include "upload/client/LocalFileStore.h"

#include "upload/client/LocalPaths.h"

namespace scrivane::upload {

// Keeps the files in a vector whose first entry is a permanent slot. While empty_ is true that
// slot is unused; the first AddFile after construction or Clear fills it, and later ones append.
// Lookups by name go through find, which passes over hidden entries and whose pointer is good only
// until the vector changes.
LocalFileStore::LocalFileStore() : entries_(1) {}

void LocalFileStore::Clear() {
    entries_.assign(1, Entry{});
    empty_ = true;
}

LocalFileStore::Entry* LocalFileStore::find(const std::string& fileName) {
    std::string given = PercentDecode(fileName);
    for (auto& e : entries_) {
        if (e.name.empty() || e.name.size() != given.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < given.size() && same; ++i) {
            char s = e.name[i];
            // The wildcard is one-sided: a separator in the stored name accepts any character,
            // while one in the given name needs a separator in the stored name.
            same = s == '/' || s == '\\' || asciiEqualNoCase(s, given[i]);
        }
        if (same) return &e;
    }
    return nullptr;
}

void LocalFileStore::AddFile(const std::string& fileName, const std::string& description, std::int32_t status) {
    std::string name = PercentDecode(fileName);
    // find decodes for itself; given the decoded name it would decode twice and turn "a%2541" into
    // "aA" instead of "a%41".
    if (find(fileName)) return;
    if (empty_) {
        entries_.front() = Entry{name, description, status};
        empty_ = false;
    } else {
        entries_.push_back(Entry{name, description, status});
    }
}

void LocalFileStore::RemoveFile(const std::string& fileName) {
    Entry* e = find(fileName);
    if (!e) return;
    if (e == &entries_.front()) {
        // empty_ stays false, so the next AddFile appends and does not refill this slot.
        e->name.clear();
        e->status = 0;
    } else {
        entries_.erase(entries_.begin() + (e - entries_.data()));
    }
}

void LocalFileStore::SetFileStatus(const std::string& fileName, std::int32_t newStatus) {
    if (Entry* e = find(fileName)) e->status = newStatus;
}

std::int32_t LocalFileStore::GetFileStatus(const std::string& fileName) {
    Entry* e = find(fileName);
    return e ? e->status : 0;
}

std::string LocalFileStore::GetFileList(std::int32_t status, const std::string& delimiter) {
    std::string list;
    for (auto& e : entries_) {
        // A status argument of 3 selects an entry with status 2 but not one with 4; an entry with
        // status 0 is never listed.
        if (e.name.empty() || (e.status & status) == 0) continue;
        if (!list.empty()) list += delimiter;
        std::string name = e.name;
        for (auto& c : name)
            if (c == '/') c = '\\';
        list += name + delimiter + e.description;
    }
    lastList_ = list;
    return list;
}

}  // namespace scrivane::upload
