// LocalFileStore.h - the automatic upload's list of local files, each with a description and a
// status bit set the caller chooses.
//
// Names are stored percent-decoded and matched with equal length, ASCII letters in any case,
// and a "/" or "\" of the stored name matching any character. The list always keeps its first
// entry: removing it only hides it (empty name). Members never fail; unknown names are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrivane::upload {

class LocalFileStore {
public:
    LocalFileStore();

    void Clear();
    // Adds the entry unless one of that name exists (its description and status then stay).
    void AddFile(const std::string& fileName, const std::string& description, std::int32_t status);
    void RemoveFile(const std::string& fileName);
    void SetFileStatus(const std::string& fileName, std::int32_t newStatus);
    std::int32_t GetFileStatus(const std::string& fileName);
    // name, delimiter, description for each entry whose status shares a bit with `status`, the
    // delimiter between entries; "/" written as "\" in names.
    std::string GetFileList(std::int32_t status, const std::string& delimiter);

private:
    struct Entry {
        std::string name;
        std::string description;
        std::int32_t status = 0;
    };
    Entry* find(const std::string& fileName);
    std::vector<Entry> entries_;
    bool empty_ = true;
    std::string lastList_;
};

}  // namespace scrivane::upload
