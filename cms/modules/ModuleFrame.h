// ModuleFrame.h - what the content modules share: the request context taken at creation, the
// caller's connection, and the loading of a module template.
//
// A module object takes Session, Application and Server from the object context bound to the
// thread (429 outside a request) and keeps a copy of the value given to connect (an open
// connection or a connection text) for every query. A module template is a VORPIX_TEMPLATES row
// with tpl_system 1 whose file lies in the content templates folder + site + "/" + lang + "/".
//
// Publishing copies a module's design rows into its live rows on a connection of the module's
// own, in one transaction, and only for an administrator of this web session who holds the edit
// right over the module's administration function (rights::AdminTask).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cms/core/OwnConnection.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class HTMLTemplate;

namespace rights {
enum class AdminTask;
}

class ModuleFrame : public platform::com::Dispatch {
public:
    void connect(const platform::com::Variant& conn) { conn_ = conn; }

protected:
    explicit ModuleFrame(std::shared_ptr<platform::asp::ObjectContext> context);

    // Puts into `tpl` the module template's text with the blocks of the other view removed: every
    // vorpix_admin block in the public view, every vorpix_public block otherwise. The engine is
    // handed back filled, so that the caller asks about the text without indexing it again. False
    // when there is no module template row of that id, its file is missing or its name is no plain
    // file name.
    bool loadModuleTemplate(HTMLTemplate& tpl, std::int16_t templateId, std::string_view site, std::string_view lang,
                            bool publicView);
    // loadModuleTemplate's read of the template row.
    static std::string moduleTemplateQuery(std::int16_t templateId);
    // What a module sends ahead for its template's row: while the request keeps its reads, the
    // read of every module template row (kModuleTemplatesQuery), which loadModuleTemplate splits
    // into each module's own read, so that the modules of one page read their rows once.
    std::string moduleTemplateReadAhead(std::int16_t templateId) const;
    static const std::string kModuleTemplatesQuery;
    std::string htmlEncode(std::string_view text) const;

    enum class PublishRight { Held, NoLogin, NotHeld };
    // Whether the session's administrator may publish the module's rows of `site`.
    PublishRight publishRight(rights::AdminTask task, std::string_view site);
    // Raises 40000-style inner errors "No administrator is logged in." or "The administrator may
    // not publish this module." unless the right is held.
    void requirePublishRight(rights::AdminTask task, std::string_view site);
    // Runs work(connection) on a connection of its own in one transaction: committed when work
    // returns, rolled back and closed on any failure. The module's lists are held against every
    // other writer of them meanwhile (holdModuleLists), so that two publishes at once leave one
    // live row for each design row.
    template <typename Work>
    auto runPublish(rights::AdminTask task, Work&& work) {
        return runUnitOfWork(*application_, [&](platform::ado::Connection& c) {
            holdModuleLists(c, task);
            return work(c);
        });
    }
    // Inside a transaction on `connection`: holds the lists of the module of `task` (its design
    // and live rows, every website's) against every other writer of them until it ends, and the
    // sites and languages shared, so that no live row is published beside a website's deletion.
    static void holdModuleLists(platform::ado::Connection& connection, rights::AdminTask task);
    // The key holdModuleLists holds.
    static std::string moduleListsKey(rights::AdminTask task);
    // A publishing that answers instead of raising: "-10" without a logged-in administrator, "-3"
    // without the right over `site`, "-99" when anything fails (nothing is published); otherwise
    // what work, run as runPublish runs it, answers. Response.End passes through.
    std::string answerPublish(rights::AdminTask task, std::string_view site,
                              const std::function<std::string(platform::ado::Connection&)>& work);
    // " where <site> = 'site' and <lang> = 'lang'" with both values quoted.
    static std::string siteLangWhere(std::string_view site, std::string_view lang, std::string_view siteColumn = "site",
                                     std::string_view langColumn = "lang");

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Server> server_;
};

}  // namespace vorpix
