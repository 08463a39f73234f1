// AdminTasks.h - which administration function governs each task that changes logins, rights,
// visitors, folder access, sites, languages, the vocabulary, the design registry, feeds or meta
// tag definitions, and the publishing of the content modules.
//
// The members that change these things (saveLogin, deleteLogin, endLogin of another login,
// updateParam, deleteRole, deleteGroup, deleteUser, setFolderGroup, the site, language,
// vocabulary and registry members of cms/sites, the feed deletions and the meta tag definitions'
// saves and deletions) ask for the edit right of the function whose menu entry opens the task's
// administration page: the row of VORPIX_ADVANCED whose advProgram is the page named here
// (several rows: any of them). The answer is checkAdvRights("edit", advId, site) for the
// session's own login; "sa" always holds it, and
// without such a row nobody but "sa" does. An installation's function tree carries these pages
// as its database scripts seed it.
#pragma once

#include <string_view>

namespace vorpix::rights {

enum class AdminTask {
    Configuration,    // site-wide settings (updateParam for login id 0)
    Logins,           // administrator logins and their settings
    Roles,            // roles and their rights
    VisitorGroups,    // extranet visitor groups
    VisitorUsers,     // extranet visitor users
    ImageFolders,     // visitor groups of image folders (a function per site)
    DocumentFolders,  // visitor groups of document folders (a function per site)
    Sites,            // sites and website titles
    Languages,        // content languages
    InterfaceLanguages,  // interface languages and their administration templates
    Vocabulary,       // interface texts
    ContentTemplates,  // the design registry: content templates
    StyleSheets,      // style sheets
    BaseTemplates,    // base templates
    Applications,     // applications
    HtmlFeeds,        // HTML feeds (a function per website)
    XmlFeeds,         // XML feeds (a function per website)
    MetaTags,         // meta tag definitions (a function per site)
    DynamicMenus,     // dynamic menu settings: publishing and clean-up
    Newsflashes,      // newsflash definitions: publishing
    MessageBoard,     // message board categories and items: publishing
    Forums,           // discussion forums: publishing
};

// The administration page (advProgram) of the task's function.
constexpr std::string_view taskProgram(AdminTask task) {
    switch (task) {
        case AdminTask::Configuration: return "config.asp";
        case AdminTask::Logins: return "logins.asp";
        case AdminTask::Roles: return "roles.asp";
        case AdminTask::VisitorGroups: return "usergroups.asp";
        case AdminTask::VisitorUsers: return "users.asp";
        case AdminTask::ImageFolders: return "imageFolders.asp";
        case AdminTask::DocumentFolders: return "documentFolders.asp";
        case AdminTask::Sites: return "sites.asp";
        case AdminTask::Languages: return "languages.asp";
        case AdminTask::InterfaceLanguages: return "interfaces.asp";
        case AdminTask::Vocabulary: return "vocabulary.asp";
        case AdminTask::ContentTemplates: return "templates.asp";
        case AdminTask::StyleSheets: return "stylesheets.asp";
        case AdminTask::BaseTemplates: return "baseTemplates.asp";
        case AdminTask::Applications: return "applications.asp";
        case AdminTask::HtmlFeeds: return "htmlFeeds.asp";
        case AdminTask::XmlFeeds: return "xmlFeeds.asp";
        case AdminTask::MetaTags: return "metadata.asp";
        case AdminTask::DynamicMenus: return "dynMenu.asp";
        case AdminTask::Newsflashes: return "newsflash.asp";
        case AdminTask::MessageBoard: return "msgBoard.asp";
        case AdminTask::Forums: return "forum.asp";
    }
    return "";
}

}  // namespace vorpix::rights
