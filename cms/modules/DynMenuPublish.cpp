// DynMenuPublish.cpp - the dynamic menu's publishing and the clean-up of orphaned menu rows.
#include "cms/modules/DynMenu.h"

#include "cms/rights/AdminTasks.h"
#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;

namespace {

// Replaces the live menu rows of one site and language with its design rows, then drops rows whose
// page or template is gone. publish and CleanUpDB call requirePublishRight and then cleanUp, which
// does not call it, so a new caller of cleanUp has to. The list serves as target and source of the
// copy alike, so a new column reaches the live table only once it is named here.
constexpr const char* kMenuColumns = "site, lang, pageId, minLevels, maxLevels, templateId, display, extranet, deleted, modified";

}  // namespace

void DynMenu::publish(std::string_view site, std::string_view lang) {
    guarded("Error in function Publish (DynMenu module) !", [&] {
        const std::string s = vb::Trim(site);  // the site code keeps its case
        const std::string l = vb::LCase(vb::Trim(lang));
        requirePublishRight(rights::AdminTask::DynamicMenus, s);
        const std::string where = siteLangWhere(s, l);
        runPublish(rights::AdminTask::DynamicMenus, [&](platform::ado::Connection& c) {
            // Rows marked deleted go first, or the insert would carry them into the live table.
            // Resetting modified before the copy gives the live rows 0 as well.
            c.Execute("delete from VORPIX_DYNMENU_DESIGN" + where + " and deleted = 1");
            c.Execute("update VORPIX_DYNMENU_DESIGN set modified = 0" + where);
            c.Execute("delete from VORPIX_DYNMENU_LIVE" + where);
            c.Execute(std::string("insert into VORPIX_DYNMENU_LIVE (") + kMenuColumns + ") select " + kMenuColumns +
                      " from VORPIX_DYNMENU_DESIGN" + where);
        });
        // The publisher's right over this site covers the clean-up that follows it.
        cleanUp();
    });
}

void DynMenu::CleanUpDB() {
    guarded("Error in function CleanUpDB (DynMenu module) !", [&] {
        requirePublishRight(rights::AdminTask::DynamicMenus, "");
        cleanUp();
    });
}

void DynMenu::cleanUp() {
    guarded("Error in function CleanUpDB (DynMenu module) !", [&] {
        runPublish(rights::AdminTask::DynamicMenus, [&](platform::ado::Connection& c) {
            // No site filter applies here. A menu row whose page is in VORPIX_PAGES_DESIGN but not
            // in VORPIX_PAGES_LIVE is copied by publish and then leaves the live table here, while
            // its design row stays.
            c.Execute("delete from VORPIX_DYNMENU_DESIGN where pageId not in (select pageId from VORPIX_PAGES_DESIGN)");
            c.Execute("delete from VORPIX_DYNMENU_LIVE where pageId not in (select pageId from VORPIX_PAGES_LIVE)");
            c.Execute("delete from VORPIX_DYNMENU_DESIGN where templateId not in (select tpl_id from VORPIX_TEMPLATES)");
            c.Execute("delete from VORPIX_DYNMENU_LIVE where templateId not in (select tpl_id from VORPIX_TEMPLATES)");
        });
    });
}

}  // namespace vorpix
