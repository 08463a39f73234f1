// Setup.cpp - start-up of the web application and of a visitor session.
#include "cms/core/Setup.h"

#include "cms/core/Schema.h"

#include "cms/core/CommonCharset.h"
#include "cms/core/MemberTable.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/ReservedGroups.h"
#include "cms/core/WebHosts.h"
#include "cms/core/cManager.h"
#include "cms/pageserver/HitWriting.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Every "\" becomes "/", and a final "/" is added when missing.
std::string folderWithSlash(const Variant& value) {
    // The backslashes are turned first because the check below looks only for "/": "pics\old\"
    // becomes "pics/old/" and gets no second slash. Empty text comes out as "/".
    std::string path = vb::Replace(vb::TextOf(value), "\\", "/");
    if (vb::Right(path, 1) != "/") path += "/";
    return path;
}

// 3 gives "03" and 12 gives "12". initSession relies on the fixed width for its eight-digit dates.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The page views this process still keeps for the installation's database, written now; what the
// database refuses waits for the next turn.
void writeWaitingHits(const platform::asp::Application& app, platform::ado::Connection& own) {
    // The backlog belongs to the whole process, not to one Setup object, so the text of
    // vorpix_odbc goes along with the connection.
    pageserver::writeWaitingHits(pageserver::HitBacklog::process(), own, vb::TextOf(app.Value("vorpix_odbc")),
                                 pageserver::HitBacklog::Turn::Now);
}

}  // namespace

Setup::Setup() : Setup(platform::asp::GetObjectContext()) {}

// A missing session is accepted here, because the application start has none; initSession makes
// its own check. The connection is opened last, once the application holding its settings is known
// to exist. An error on the way leaves the constructor, so no half-built object remains.
Setup::Setup(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_ || !context_->application()) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    request_ = context_->request();
    own_ = openOwnConnection(*application_);
}

Setup::~Setup() {
    try {
        // A destructor must not let an exception out, as that would end the process, so a failing
        // Close is passed over.
        if (own_) own_->Close();
    } catch (...) {
        platform::com::passOver("the connection is left to close with its session");
    }
}

// The order of the steps matters. The folder values build on each other, the schema work comes
// before the reads of the character set and of VORPIX_SETUP, the setup rows must come after the
// defaults they replace, and the size floors must come after the rows.
void Setup::initApplication() {
    platform::com::guarded("Error in function initApplication (setup) !", [&] {
        auto& app = *application_;
        auto set = [&](const char* key, Variant value) { app.SetValue(key, std::move(value)); };

        // 1-2: the installation folder and the folders below the public web root.
        std::string install = vb::Replace(vb::TextOf(app.Value("vorpix_install_path")), "\\", "/");
        set("vorpix_install_path", Variant(install));
        // The later paths are joined straight onto this text, so it must end in a slash: "D:\site"
        // becomes "D:/site/", and the web root below becomes "D:/site/wwwroot/".
        if (vb::Right(install, 1) != "/") {
            install += "/";
            set("vorpix_install_path", Variant(install));
        }
        const std::string root = install + "wwwroot/";
        set("vorpix_root_path", Variant(root));
        // The setting is taken as relative to the web root. "pics" is stored back as "pics/",
        // giving the directory "D:/site/wwwroot/pics/" and the address "/pics/".
        const std::string images = folderWithSlash(app.Value("vorpix_imgDir"));
        set("vorpix_imgDir", Variant(images));
        set("vorpix_image_dir", Variant(root + images));
        set("vorpix_image_url", Variant("/" + images));
        const std::string docs = folderWithSlash(app.Value("vorpix_docDir"));
        set("vorpix_docDir", Variant(docs));
        set("vorpix_doc_dir", Variant(root + docs));
        set("vorpix_doc_url", Variant("/" + docs));

        // 3: the remaining defaults, in their order.
        set("vorpix_contentTemplates_dir", Variant(install + "contentTemplates/"));
        set("vorpix_adminTemplates_dir", Variant(install + "vorpix/templates/"));
        set("vorpix_system_images", Variant("/vorpix/images/"));
        set("vorpix_baseTemplates_dir", Variant(install + "baseTemplates/"));
        set("vorpix_stylesheets_dir", Variant(install + "wwwroot/stylesheets/"));
        // These are set without looking at what is already stored, so a value set earlier under
        // one of these keys is lost. To switch one on, a "B" row in VORPIX_SETUP has to do it in
        // step 5.
        for (const char* key : {"vrx_website_ssl", "vrx_extranet_ssl", "vorpix_ssl", "vorpix_extranet", "vorpix_feeds",
                                "vorpix_img_security", "vorpix_doc_security", "vorpix_msgBoard_html_allowed"})
            set(key, Variant(false));
        set("vorpix_config_lock", Variant(""));
        set("vorpix_Heraldon", Variant(std::int16_t(0)));
        set("vorpix_loadBalancing_shareName", Variant(""));
        for (const char* key : {"vorpix_editor_styles", "vorpix_editor_headings", "vorpix_editor_fontname",
                                "vorpix_editor_fontsize", "vorpix_editor_fontcolor", "vorpix_editor_backcolor"})
            set(key, Variant(true));
        set("vorpix_editor_width", Variant(std::int16_t(580)));
        set("vorpix_editor_height", Variant(std::int16_t(480)));
        set("vorpix_codepage", Variant(""));
        set("vorpix_charset", Variant(""));

        // A database made before the hit counts were kept apart from the pages moves them now.
        Schema::keepTablesApart(*own_);
        Schema::addMissingTables(*own_);
        Schema::bringIndexesUpToDate(*own_);
        Schema::moveIdentitiesPastHighest(*own_);  // a database whose rows went in before the roads moved it
        // An empty ReadOnlyBecause means the database can be written to. The same test guards the
        // host's start below and the whole of keepApplication and endApplication.
        if (own_->ReadOnlyBecause().empty()) nameReservedGroups(*own_);  // group 0 was once stored as "Inherit"

        // 4: the character set all content languages share.
        CommonCharset common = commonCharset(Variant(own_));
        set("vorpix_charset", Variant(common.label));
        set("vorpix_codepage", Variant(common.codePage));

        // 5: the site-wide settings rows.
        loadSetupRows();

        // 6: the editor's size floors.
        if (vb::CDbl(app.Value("vorpix_editor_width")) < 580) set("vorpix_editor_width", Variant(std::int16_t(580)));
        // A height that is too small goes back to the default, not to the limit: 150 becomes 480,
        // while 200 and 300 stay. CDbl is used because loadSetupRows may have left an integer, a
        // double or text here.
        if (vb::CDbl(app.Value("vorpix_editor_height")) < 200) set("vorpix_editor_height", Variant(std::int16_t(480)));

        // 7: this host's start releases what dead hosts left, never another host's logins. (A
        // database that its full disk leaves for reading only takes no login either: the published
        // site is served as it stands, and nothing of this host is recorded.)
        if (own_->ReadOnlyBecause().empty()) hosts::start(*application_, *own_);
    });
}

// All steps share one guard, so an error in one skips those after it and is raised under the one
// message.
void Setup::keepApplication() {
    platform::com::guarded("Error in function keepApplication (setup) !", [&] {
        if (!own_->ReadOnlyBecause().empty()) return;  // nothing can be recorded or followed now
        writeWaitingHits(*application_, *own_);  // the views no view came after to write
        hosts::keep(*application_, *own_);
        cManager manager(context_);
        // The manager works over this object's connection and is gone before the destructor closes
        // it.
        manager.connect(Variant(own_));
        manager.followDueWork();
    });
}

void Setup::endApplication() {
    platform::com::guarded("Error in function endApplication (setup) !", [&] {
        if (!own_->ReadOnlyBecause().empty()) return;
        writeWaitingHits(*application_, *own_);  // nothing counted is lost with the stop
        hosts::stop(*application_, *own_);
    });
}

// Each row replaces the application value of the same name. The query gives no order, so if a
// parameter occurs twice, the row read last wins. A row whose type is not C, B or N is skipped and
// the earlier value stays.
void Setup::loadSetupRows() {
    Recordset rs;
    rs.Open("select parameter, value, dataType from VORPIX_SETUP where loginId = 0", Variant(own_));
    for (; !rs.Eof(); rs.MoveNext()) {
        // Without the trim, a padded name would be stored under a key that no reader asks for. The
        // type is also upper-cased, so "n " counts as "N".
        const std::string key = vb::Trim(vb::TextOf(rs.Fields("parameter").Value()));
        const std::string type = vb::UCase(vb::Trim(vb::TextOf(rs.Fields("dataType").Value())));
        const Variant raw(vb::TextOf(rs.Fields("value").Value()));
        if (type == "C") {
            application_->SetValue(key, Variant(vb::Trim(raw.asString())));
        } else if (type == "B") {
            // Only "1" gives true; "true", "yes" and "-1" all give false.
            application_->SetValue(key, Variant(vb::Trim(raw.asString()) == "1"));
        } else if (type == "N") {
            try {
                // "480" is stored as a 16-bit integer. "40000" is above 32767, so it overflows and
                // is stored as the double 40000.
                application_->SetValue(key, Variant(vb::CInt(raw)));
            } catch (const platform::com::ComError& e) {
                // Out of the 16-bit range: kept as a double. No number at all fails the start-up.
                if (e.number() != platform::com::err::Overflow) throw;
                application_->SetValue(key, Variant(vb::CDbl(raw)));
            }
        }
    }
}

// This needs initApplication to have run, since it reads vrx_website_ssl, vorpix_ssl and
// vorpix_adminTemplates_dir from the application.
void Setup::initSession() {
    platform::com::guarded("Error in function initSession (setup) !", [&] {
        // Checked before anything is stored, since the constructor lets an object without a
        // session through.
        if (!session_) platform::com::raise(platform::com::err::CannotCreateObject);
        auto& s = *session_;
        auto& app = *application_;
        auto set = [&](const char* key, Variant value) { s.SetValue(key, std::move(value)); };

        // Without a request the host is empty, and vrx_url is then the bare scheme.
        const std::string host = vb::LCase(vb::Trim(request_ ? request_->ServerVariables("HTTP_HOST") : std::string()));
        const auto now = vb::civilOf(vb::Date());
        // Year, month and day are joined as text: 5 March 2024 gives "20230305". It is the start
        // of both the statistics and the audit period, whose ends stay empty.
        const std::string yearBack = std::to_string(now.year - 1) + twoDigits(now.month) + twoDigits(now.day);

        set("vorpix_username", Variant(""));
        set("vorpix_dns", Variant(host));
        set("vorpix_oncontextmenu", Variant("oncontextmenu=\"return false\""));
        set("vrx_counter", Variant(std::int16_t(0)));
        set("vrx_loginTrials", Variant(std::int16_t(0)));
        set("vrx_loginError", Variant(false));
        set("vrx_codePage", Variant(""));
        set("vrx_charset", Variant(""));
        set("vorpix_visited_pages", Variant(""));
        set("vorpix_statistics_from", Variant(yearBack));
        set("vorpix_statistics_to", Variant(""));
        set("vorpix_audit_from", Variant(yearBack));
        set("vorpix_audit_to", Variant(""));
        set("vorpix_editor_language", Variant(""));
        set("vorpix_date_format", Variant("mmddyyyy"));
        set("vrx_url", Variant((vb::CBool(app.Value("vrx_website_ssl")) ? "https://" : "http://") + host));
        set("vorpix_ssl", app.Value("vorpix_ssl"));

        // "en" is stored before the query, so the session has a language even if the query fails,
        // and it stays when no row is marked as default.
        std::string language = "en";
        set("vorpix_interface_language", Variant(language));
        {
            Recordset rs;
            rs.Open("select lang_id from VORPIX_INTERFACE_LANGUAGES where lang_default = 1", Variant(own_));
            // Only the first row is read. The language then becomes the last folder of the
            // session's own vorpix_adminTemplates_dir: "D:/site/vorpix/templates/" with "en" gives
            // "D:/site/vorpix/templates/en/". The application's value of the same name is left as
            // it was.
            if (!rs.Eof()) language = vb::Trim(vb::TextOf(rs.Fields("lang_id").Value()));
        }
        set("vorpix_interface_language", Variant(language));
        set("vorpix_current_interface", Variant(language));
        set("vorpix_adminTemplates_dir", Variant(vb::TextOf(app.Value("vorpix_adminTemplates_dir")) + language + "/"));
    });
}

namespace {

const byname::MemberTable<Setup>& members() {
    using byname::Args;
    // Built once, at the first call, and shared by all Setup objects, which is why each entry
    // takes the object as a parameter. The methods return nothing, so the comma runs the method
    // and then yields an empty Variant; arguments passed in are ignored.
    static const byname::MemberTable<Setup> table({
        {"initApplication", [](Setup& s, Args&) { return s.initApplication(), Variant(); }},
        {"initSession", [](Setup& s, Args&) { return s.initSession(), Variant(); }},
        {"keepApplication", [](Setup& s, Args&) { return s.keepApplication(), Variant(); }},
        {"endApplication", [](Setup& s, Args&) { return s.endApplication(), Variant(); }},
    });
    return table;
}

}  // namespace

// A new public method can be called by name only after it gets an entry in members().
Variant Setup::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
