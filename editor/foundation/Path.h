// Path.h - CPath: the path qualifier shared by the configuration store, the locale and the
// features.
//
// Turns relative URLs and file paths named by the configuration into full ones: backslashes become
// "/", the tokens "[srcpath]" and "[ScrivanePath]" (any case, first occurrence each) become the
// editor's source path, and a relative URL (no "//" start, no ":") is joined to Hostname when it
// begins with "/" and to Location otherwise. The three texts are stored as given.
#pragma once

#include <string>

namespace scrivane {

class CPath {
public:
    const std::string& SrcPath() const { return srcPath_; }
    void SrcPath(std::string v) { srcPath_ = std::move(v); }
    const std::string& Hostname() const { return hostname_; }
    void Hostname(std::string v) { hostname_ = std::move(v); }
    const std::string& Location() const { return location_; }
    void Location(std::string v) { location_ = std::move(v); }

    // Qualifies the text in place.
    void QualifyPath(std::string& url) const;
    // The qualified form of a copy.
    std::string FullPath(std::string url) const;
    // Replaces the path tokens in place, without qualifying.
    void ReplacePathTokens(std::string& url) const;

private:
    void ReplaceToken(std::string& url, const std::string& token, const std::string& replacement) const;
    std::string srcPath_;
    std::string hostname_;
    std::string location_;
};

}  // namespace scrivane
