// StoreTest.h - helpers of the schema store's tests: fixture paths, scratch schemas and the
// items of a returned collection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "schemastore/SchemaStore.h"

namespace storetest {

inline std::string fixture(const std::string& name) { return std::string(VORPIX_TEST_DATA) + "/" + name; }

// The items of a collection as texts; {"<none>"} when no collection came back.
inline std::vector<std::string> items(const scrivane::schemastore::CollectionRef& list) {
    if (!list) return {"<none>"};
    std::vector<std::string> out;
    for (long i = 1; i <= list->Count(); ++i) out.push_back(list->Item(i).asString());
    return out;
}

// A folder of scratch schemas under the build tree, removed when the test ends.
class Scratch {
public:
    Scratch() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(VORPIX_BINARY_DIR) / "scratch" / "schemastore" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const std::string& text) const {
        auto p = dir_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // A schema of target namespace `ns` with the given top-level content.
    std::string schema(const std::string& name, const std::string& ns, const std::string& content) const {
        return write(name, "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='" + ns +
                               "' xmlns='" + ns + "'>" + content + "</xs:schema>");
    }
    std::string path(const std::string& name = {}) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

}  // namespace storetest
