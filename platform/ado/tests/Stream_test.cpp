// Stream_test.cpp - reading a binary file through a stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ado/AdoError.h"
#include "platform/ado/Stream.h"
#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"

using namespace platform::ado;
using platform::com::test_support::errorOf;
using platform::com::Bytes;
using platform::com::ComError;

TEST(Stream, ReadsAWholeBinaryFile) {
    auto path = std::filesystem::temp_directory_path() / ("vorpix-stream-" + std::to_string(getpid()) + ".bin");
    Bytes content{0x47, 0x49, 0x46, 0x00, 0xFF, 0x0D, 0x0A, 0x1A};
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    Stream s;
    s.SetType(StreamType::Binary);
    s.Open();
    s.LoadFromFile(path.string());
    EXPECT_EQ(s.Size(), 8);
    EXPECT_EQ(s.Read(3), (Bytes{0x47, 0x49, 0x46}));
    EXPECT_EQ(s.Read(), (Bytes{0x00, 0xFF, 0x0D, 0x0A, 0x1A}));
    EXPECT_TRUE(s.Read().empty());
    s.Close();
    EXPECT_EQ(errorOf([&] { s.Read(); }), adoerr::kObjectClosed);
    std::filesystem::remove(path);
}

TEST(Stream, AFileThatCannotBeReadIsAnError) {
    Stream s;
    EXPECT_EQ(errorOf([&] { s.Open(); }), adoerr::kNotSupported);  // text streams are not supported
    s.SetType(StreamType::Binary);
    EXPECT_EQ(errorOf([&] { s.LoadFromFile("/x"); }), adoerr::kObjectClosed);
    s.Open();
    EXPECT_EQ(errorOf([&] { s.LoadFromFile("/nonexistent/file.gif"); }), adoerr::kStreamOpen);
    EXPECT_EQ(errorOf([&] { s.LoadFromFile(std::filesystem::temp_directory_path().string()); }), adoerr::kStreamOpen);
    EXPECT_EQ(s.Size(), 0);
}
