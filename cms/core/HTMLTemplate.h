// HTMLTemplate.h - the template engine: one working text, filled in place.
//
// The server library's classes and the site's own pages put a template into the engine (load,
// loadAppTpl, or by setting strVal), replace its tags and blocks, and read strVal back. The
// markup itself is TemplateMarkup.h; this class adds the files, the browser blocks, the page
// lookups it needs and the error page written when a block is missing.
//
// Created during a request: it takes Session, Application and Request from the object context
// (ObjectContext.h) and keeps the context to reach Response when an error page is written. The
// browser family ("IE" or "NS") is fixed at creation from the visitor's user agent. Creating one
// outside a request raises 429.
//
// Failures: members with a handler raise 40000 with their own text (the table in the .cpp),
// CR LF and the inner description. A missing block in extractBlock/replaceBlock, a missing custom
// block in extractCustomBlock/replaceCustomBlock, and any failure inside those four, write the
// block error page and end the response (ResponseEnd passes every handler).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cms/core/TemplateMarkup.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class HTMLTemplate : public platform::com::Dispatch {
public:
    // Takes the context bound to the calling thread.
    HTMLTemplate();
    explicit HTMLTemplate(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "HTMLTemplate"; }
    // Members and properties by name (HTMLTemplate_dispatch.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    const std::string& strVal() const { return strVal_; }
    void setStrVal(std::string text) {
        if (text == strVal_) return;  // the same text: what is known of it still holds
        strVal_ = std::move(text);
        changed();
    }

    // Keeps the caller's connection (an open connection or a connection text) for the lookups.
    void connect(const platform::com::Variant& conn) { conn_ = conn; }

    bool blockExists(std::string_view tag);
    void emailToLinks();
    std::string extractBlock(std::string_view tag);
    std::string extractCustomBlock(std::string_view beginTag, std::string_view endTag);
    std::string getNodeId(double pageId);
    double getPageId(std::string_view nodeId);
    std::int16_t iTagExists(std::string_view tag);
    std::string jsEncode(std::string_view str) const;
    // tristate: 0 single-byte (the ANSI code page), -1 Unicode (UTF-16 with or without a byte order
    // mark), -2 the system default, which here is UTF-8 (a byte order mark, when present, decides).
    // A file unchanged since an earlier load gives what that load made of it (TemplateFileMemo.h).
    bool load(std::string_view filename, std::int16_t tristate = -2);
    double loadAppTpl(std::string_view pageIdent, std::string_view tplTitle, std::string_view mode = "L");
    void removeTags();
    void replaceAllBlocks(std::string_view tag, std::string_view text);
    void replaceBlock(std::string_view tag, std::string_view text);
    void replaceCustomBlock(std::string_view beginTag, std::string_view endTag, std::string_view text);
    void replaceTag(std::string_view tag, std::string_view text, std::string_view letterCase = "",
                    std::int16_t count = -1);
    // unicode true writes UTF-16 with a byte order mark, false the ANSI code page; every "\" of
    // the name becomes "/".
    bool save(std::string_view filename, bool unicode = false);
    void syncFrames(std::string_view pageIdent);
    bool tagExists(std::string_view tag);

    // "IE" or "NS".
    const std::string& browser() const { return browser_; }

private:
    std::string getBrowser() const;
    [[noreturn]] void writeErrorPage(const std::string& what);
    // Page id and tree path of an identifier, as loadAppTpl and syncFrames resolve it.
    void resolve(std::string_view pageIdent, double& pageId, std::string& nodeId);

    // The last marker looked for in the text as it stands, so that the usual "exists, then extract
    // or replace" pair searches once, and the index of the text's markers. A change of the text
    // forgets both (changed), or, made by a replacement that keeps the index in step, the last
    // search only (editing).
    enum class Sought { Nothing, Block, Tag };
    const std::optional<markup::Span>& findBlock(std::string_view tag);
    std::size_t findTag(std::string_view tag);
    void changed() {
        sought_ = Sought::Nothing;
        index_.forget();
    }
    template <typename Edit>
    void editing(Edit&& edit) {
        sought_ = Sought::Nothing;
        try {
            edit();
        } catch (...) {
            index_.forget();  // the text may have changed without the index
            throw;
        }
    }

    std::string strVal_;
    markup::MarkerIndex index_;
    Sought sought_ = Sought::Nothing;
    std::string soughtName_;
    std::optional<markup::Span> foundBlock_;
    std::size_t foundTag_ = std::string::npos, foundTagLength_ = 0;
    std::string browser_ = "IE";
    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
};

}  // namespace vorpix
