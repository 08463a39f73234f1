// Server.h - the web server's utilities: encoders, path mapping, object creation, time-out.
//
// `URLEncode` and `HTMLEncode` are the encoders of UrlCoding.h. `MapPath` maps a virtual path
// ("/images/a.gif", or relative to the running script's folder) to a file path below the web
// root; a path that would leave the root (through "..") raises 5, nothing outside is ever
// named. `CreateObject` creates by ProgID through the object registry (429 when unknown).
// `ScriptTimeout` is the request's time-out in seconds (the long file operations raise it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"

namespace platform::asp {

class Server : public com::Dispatch {
public:
    virtual std::string HTMLEncode(std::string_view text) const = 0;
    virtual std::string URLEncode(std::string_view text) const = 0;
    virtual std::string MapPath(std::string_view path) const = 0;
    virtual com::ObjectRef CreateObject(std::string_view progId) const = 0;
    virtual long ScriptTimeout() const = 0;
    virtual void SetScriptTimeout(long seconds) = 0;

    std::string typeName() const override { return "IServer"; }
    // Late-bound: HTMLEncode, URLEncode, MapPath, CreateObject (one argument each);
    // ScriptTimeout (get and put).
    com::Variant get(std::string_view name) override;
    void put(std::string_view name, const com::Variant& value) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;
};

class MemoryServer : public Server {
public:
    // `webRoot`: the folder that "/" maps to; `scriptPath`: the virtual path of the running
    // page, whose folder relative paths start from; `registry`: the process registry when null.
    explicit MemoryServer(std::filesystem::path webRoot = {}, std::string scriptPath = "/",
                          const com::ObjectRegistry* registry = nullptr);

    std::string HTMLEncode(std::string_view text) const override;
    std::string URLEncode(std::string_view text) const override;
    std::string MapPath(std::string_view path) const override;
    com::ObjectRef CreateObject(std::string_view progId) const override;
    long ScriptTimeout() const override { return scriptTimeout_; }
    void SetScriptTimeout(long seconds) override;

private:
    std::filesystem::path webRoot_;
    std::string scriptPath_;
    const com::ObjectRegistry* registry_;
    long scriptTimeout_ = 90;
};

}  // namespace platform::asp
