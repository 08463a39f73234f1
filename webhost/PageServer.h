// PageServer.h - the host's face of the library's public page server, cServer.
//
// The site's pages create "vorpix_3_1.cServer" for each request and call its members by name;
// this class does the same, through the object registry and the Dispatch face of the object, so
// the host depends on nothing of the page server but its ProgID and its members' names and
// arguments. One PageServer serves one request on the request's thread, after the request's
// object context is bound (AspBinding.h), and is released at its end. Failures are the
// library's own errors (ComError), raised unchanged; ResponseEnd passes.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace webhost {

inline constexpr std::string_view pageServerProgId = "vorpix_3_1.cServer";

class PageServer {
public:
    // Creates the page server; raises 429 when the library registered none.
    PageServer();

    void connect(platform::com::Variant connection);
    void setCodePage();
    void getPage(const std::string& pageIdent, const std::string& username, const std::string& password);
    std::string securityCheck();
    std::string preparePage();
    std::string buildLinks(const std::string& html, const std::string& site);
    void logPage(const std::string& pageIdent);
    std::string getLoginURL();
    std::string getLogoutURL();
    std::string sendBinaryFile(const std::string& fileSpec);
    std::string getNodeId(const std::string& pageId);
    std::string getStylesheetFile(const std::string& pageIdent);

    // Page state left by getPage.
    std::string pgType();
    std::string pgNodeId();
    std::string pgTitle();
    std::string pgPageIdText();  // the page id in its shortest form ("12")
    std::string pgAppURLpublic();

private:
    platform::com::Variant call(std::string_view member, std::vector<platform::com::Variant> args = {});
    std::string text(std::string_view property);

    platform::com::ObjectRef object_;
};

}  // namespace webhost
