// ModuleFrame.cpp - creation of the module objects, their template loading and the publishing
// rights.
#include "cms/modules/ModuleFrame.h"

#include "cms/core/BatchReads.h"
#include "cms/core/FolderFile.h"
#include "cms/core/HeldParents.h"
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/core/cManager.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

// A missing context has to raise here, before the three reads below go through the pointer. The
// session and the server may still come back null: publishRight and htmlEncode test for that
// themselves.
ModuleFrame::ModuleFrame(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    server_ = context_->server();
}

bool ModuleFrame::loadModuleTemplate(HTMLTemplate& tpl, std::int16_t templateId, std::string_view site,
                                     std::string_view lang, bool publicView) {
    // Declared outside the block so that the recordset is gone before the template file is opened.
    std::string file;
    {
        // One string goes both to keepReadsOf and to Open, so that the row split off for this id
        // and the query opened cannot drift apart.
        const std::string read = moduleTemplateQuery(templateId);
        // Ids are whole numbers the engine compares exactly: one not among the rows has none.
        if (auto keeping = keepingConnection(conn_))
            platform::ado::keepReadsOf(*keeping, kModuleTemplatesQuery, "tpl_id", {"tpl_filename"},
                                       {std::to_string(templateId)}, [&](const std::string&) { return read; },
                                       platform::ado::KeptRows::All, platform::ado::Absent::NoRows);
        platform::ado::Recordset rs;
        rs.Open(read, conn_);
        if (rs.Eof()) return false;
        file = vb::Trim(vb::TextOf(rs.Fields("tpl_filename").Value()));
    }
    const auto path = folderFile(vb::TextOf(application_->Value("vorpix_contentTemplates_dir")), {site, lang, file});
    if (!path) return false;
    if (!tpl.load(*path)) return false;
    // Newsflash::load passes true for an empty view mode, which drops the vorpix_admin blocks;
    // mode "D" passes false and drops the vorpix_public ones.
    tpl.replaceAllBlocks(publicView ? "vorpix_admin" : "vorpix_public", "");
    return true;
}

// The id is a 16-bit number, so it can be joined in without quoting.
std::string ModuleFrame::moduleTemplateQuery(std::int16_t templateId) {
    return "select tpl_filename from VORPIX_TEMPLATES where tpl_id = " + std::to_string(templateId) +
           " and tpl_system = 1";
}

// Keeps the same tpl_system condition as moduleTemplateQuery, so that an id has a row here exactly
// when its own read would have one; tpl_id is selected to tell the rows apart.
const std::string ModuleFrame::kModuleTemplatesQuery =
    "select tpl_id, tpl_filename from VORPIX_TEMPLATES where tpl_system = 1";

// Makes the same keepingConnection test as loadModuleTemplate. Were the two to differ, the read
// sent ahead would not be the one used.
std::string ModuleFrame::moduleTemplateReadAhead(std::int16_t templateId) const {
    return keepingConnection(conn_) ? kModuleTemplatesQuery : moduleTemplateQuery(templateId);
}

// Works without a Server object too, through the platform's own encoder.
std::string ModuleFrame::htmlEncode(std::string_view text) const {
    return server_ ? server_->HTMLEncode(text) : platform::asp::htmlEncode(text);
}

ModuleFrame::PublishRight ModuleFrame::publishRight(rights::AdminTask task, std::string_view site) {
    // The rights are read on a connection of their own: publishing needs no connect.
    auto own = openOwnConnection(*application_);
    // Declared before the manager, so on each way out, a throw included, the manager is destroyed
    // first and its connection closed after it.
    const ClosedAtExit closer(*own);
    cManager manager(context_);
    manager.connect(platform::com::Variant(own));
    // A login id never set converts to 0 and counts as no login, as does a missing session. The
    // test follows the connect, so a failing connection raises before NoLogin can be answered.
    if (!session_ || vb::CInt(session_->Value("vorpix_loginId")) <= 0) return PublishRight::NoLogin;
    return manager.mayPublishModule(task, site) ? PublishRight::Held : PublishRight::NotHeld;
}

void ModuleFrame::requirePublishRight(rights::AdminTask task, std::string_view site) {
    switch (publishRight(task, site)) {
    case PublishRight::Held: return;
    case PublishRight::NoLogin:
        throw platform::com::ComError(platform::com::err::Application, "No administrator is logged in.");
    case PublishRight::NotHeld:
        throw platform::com::ComError(platform::com::err::Application, "The administrator may not publish this module.");
    }
}

std::string ModuleFrame::answerPublish(rights::AdminTask task, std::string_view site,
                                       const std::function<std::string(platform::ado::Connection&)>& work) {
    // The right is checked inside the try, so a connection that cannot be opened for it also
    // answers "-99".
    try {
        switch (publishRight(task, site)) {
        case PublishRight::NoLogin: return "-10";
        case PublishRight::NotHeld: return "-3";
        case PublishRight::Held: break;
        }
        return runPublish(task, work);
    } catch (const platform::com::ResponseEnd&) {
        // Has to stand before the catch-all, which would otherwise turn the page's end into "-99".
        throw;
    } catch (...) {
        return "-99";
    }
}

// The key carries the task's number and no site: a task numbered 7 gives "module lists 7" for
// every website, so publishes of two sites in one module wait for each other.
std::string ModuleFrame::moduleListsKey(rights::AdminTask task) {
    return "module lists " + std::to_string(static_cast<int>(task));
}

// runPublish calls this before work, so that work's first read already finds the lists held.
void ModuleFrame::holdModuleLists(platform::ado::Connection& connection, rights::AdminTask task) {
    platform::ado::holdAgainstWriters(connection, {moduleListsKey(task), parents::below(parents::kSites),
                                                   parents::below(parents::kLanguages)});
}

// The leading blank lets the clause follow a table name directly. Column names go in as they are,
// so they must be fixed names from the code, not input.
std::string ModuleFrame::siteLangWhere(std::string_view site, std::string_view lang, std::string_view siteColumn,
                                       std::string_view langColumn) {
    return " where " + std::string(siteColumn) + " = '" + sqlQuote(site) + "' and " + std::string(langColumn) +
           " = '" + sqlQuote(lang) + "'";
}

}  // namespace vorpix
