// PublicFiles.h - finding a file of the installation's public web root for a URL path.
//
// The lookup is confined to the root: segments are walked one by one below it ("." dropped,
// ".." never accepted), a segment missing in its exact letter case is looked up again without
// regard to case (the installation's links were written for a case-blind file system), and the
// file finally reached is resolved through every symbolic link and refused unless it still lies
// inside the root. The start-up file and every other ".asa" file are refused wherever they lie,
// as is anything whose resolved name is one: global.asa holds the database password.
// A refused file is answered like a missing one, so nothing about it leaks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace webhost {

enum class FileState { Found, Missing, Refused };

struct PublicFile {
    FileState state = FileState::Missing;
    std::filesystem::path file;  // resolved path, set when found
    bool directory = false;
};

// `root` must be the canonical path of the web root (PublicRoot makes one).
PublicFile findPublicFile(const std::filesystem::path& root, std::string_view decodedPath);

// True for names the host never serves ("global.asa" and every "*.asa", any letter case).
bool isNeverServed(std::string_view fileName);

// The URL path (decoded, "/" first) of a file found below `root`: where it really lies, whatever
// address or link led to it.
std::string realUrlPath(const std::filesystem::path& root, const std::filesystem::path& found);

}  // namespace webhost
