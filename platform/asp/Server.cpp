// Server.cpp - the in-memory server utilities.
#include "platform/asp/Server.h"

#include <vector>

#include "platform/asp/AspInternal.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/Conversions.h"

namespace platform::asp {

using com::Variant;

// Answers script calls by member name and implements the encoders, path mapping, object creation
// and time-out behind them. Arguments are converted to text or number here, then passed to the
// virtual methods that MemoryServer fills in. Names not handled here go on to Dispatch.
Variant Server::get(std::string_view name) {
    if (com::iequals(name, "ScriptTimeout")) return Variant(static_cast<std::int32_t>(ScriptTimeout()));
    return Dispatch::get(name);
}

void Server::put(std::string_view name, const Variant& value) {
    if (com::iequals(name, "ScriptTimeout")) return SetScriptTimeout(vb::CLng(value));
    Dispatch::put(name, value);
}

Variant Server::call(std::string_view name, std::vector<Variant>& args) {
    // A call without arguments is a property read, so ScriptTimeout is answered through get.
    if (args.empty()) return get(name);
    if (com::iequals(name, "HTMLEncode")) return Variant(HTMLEncode(vb::TextOf(args[0])));
    if (com::iequals(name, "URLEncode")) return Variant(URLEncode(vb::TextOf(args[0])));
    if (com::iequals(name, "MapPath")) return Variant(MapPath(vb::CStr(args[0])));
    if (com::iequals(name, "CreateObject")) return Variant(CreateObject(vb::CStr(args[0])));
    return Dispatch::call(name, args);
}

// The registry is only pointed to, not owned, so one passed in must outlive this object.
MemoryServer::MemoryServer(std::filesystem::path webRoot, std::string scriptPath, const com::ObjectRegistry* registry)
    : webRoot_(std::move(webRoot)), scriptPath_(std::move(scriptPath)), registry_(registry) {}

std::string MemoryServer::HTMLEncode(std::string_view text) const { return htmlEncode(text); }
std::string MemoryServer::URLEncode(std::string_view text) const { return urlEncode(text); }

std::string MemoryServer::MapPath(std::string_view path) const {
    if (webRoot_.empty()) throw com::ComError(com::err::InvalidProcedureCall, "MapPath: no web root");
    std::string virt(path);
    // Backslashes are turned before the split, so that "..\a" yields a ".." segment just as "../a"
    // does.
    for (auto& c : virt)
        if (c == '\\') c = '/';
    if (virt.empty() || virt[0] != '/') {
        // With the script at "/shop/page.asp" the folder is "/shop/", so "a.gif" becomes
        // "/shop/a.gif". A script path without a slash gives an empty folder, which then counts as
        // the root.
        std::string folder = scriptPath_.substr(0, scriptPath_.rfind('/') + 1);
        if (folder.empty()) folder = "/";
        virt = folder + virt;
    }
    // Walk the segments; ".." may climb only as far as the root.
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= virt.size()) {
        std::size_t slash = virt.find('/', pos);
        std::string seg = virt.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // After the last segment pos goes one past the length, which ends the loop; a path ending
        // in "/" gives one more empty segment, skipped below.
        pos = slash == std::string::npos ? virt.size() + 1 : slash + 1;
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            if (parts.empty())
                throw com::ComError(com::err::InvalidProcedureCall, "MapPath: the path leaves the web root: " + std::string(path));
            // "/a/../b" drops "a" and leaves only "b", while "/../b" finds no part to drop and has
            // raised above.
            parts.pop_back();
            continue;
        }
        parts.push_back(seg);
    }
    std::filesystem::path mapped = webRoot_;
    for (auto& p : parts) mapped /= p;
    return mapped.generic_string();
}

com::ObjectRef MemoryServer::CreateObject(std::string_view progId) const {
    const com::ObjectRegistry& registry = registry_ ? *registry_ : com::ObjectRegistry::instance();
    return registry.create(progId);
}

void MemoryServer::SetScriptTimeout(long seconds) {
    // The check comes before the assignment, so a refused value leaves the former time-out in
    // force.
    if (seconds < 1) com::raise(com::err::InvalidProcedureCall);
    scriptTimeout_ = seconds;
}

}  // namespace platform::asp
