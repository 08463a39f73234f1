// UrlPath.h - the path of an address read as the server that serves it reads it.
//
// A server decodes the path before it maps it onto its files: "%2e%2e", "%2E%2E" and "..%2f"
// are ".." and "/" to it, "\" separates like "/" on the servers this system talks to (its own
// host included), repeated separators are one. Any test of where an address leads is decided
// on that form, never on the text as written; a path that does not decode to well-formed UTF-8
// (an overlong form of "." or "/" included) or that holds a NUL is no path at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// The path part of a request target: what comes before "?" and "#".
std::string_view pathOf(std::string_view target);

// The segments of an already decoded path: split at "/" and "\", empty and "." segments dropped;
// ".." kept for the caller to refuse or fold.
std::vector<std::string> splitSegments(std::string_view decodedPath);

// `text` with its percent-escapes decoded once ("+" as a blank when `plusIsBlank`); nothing when an
// escape is broken or the decoded bytes are not well-formed UTF-8 (an overlong form included) or
// hold a NUL.
std::optional<std::string> percentDecoded(std::string_view text, bool plusIsBlank);

// The segments of a path as written in an address: decoded as percentDecoded does, then split as
// splitSegments does; nothing when it does not decode.
std::optional<std::vector<std::string>> servedSegments(std::string_view path);

// Segments with each ".." taken back one level; nothing when one climbs above the top. With
// `cutParameters`, each segment is first cut at its ";" (a parameter, as some servers read
// "..;x" as ".."), and a segment left empty dropped.
std::optional<std::vector<std::string>> foldedSegments(const std::vector<std::string>& segments, bool cutParameters);

// True when the path `path` (as written) lies below the folder path `folder` (as written, ending
// in "/"), or is the path `folder` names when that does not end in "/", in every reading a server
// may give it: decoded, folded, and with and without ";" parameters.
bool pathIsBelow(std::string_view path, std::string_view folder);

}  // namespace platform::net
