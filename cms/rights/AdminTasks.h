// AdminTasks.h - which administration function governs each task that changes logins, rights,
// visitors or folder access.
//
// The members that change these things (saveLogin, deleteLogin, endLogin of another login,
// updateParam, deleteRole, deleteGroup, deleteUser, setFolderGroup) ask for the edit right of the
// function whose menu entry opens the task's administration page: the row of VORPIX_ADVANCED
// whose advProgram is the page named here (several rows: any of them). The answer is
// checkAdvRights("edit", advId, site) for the session's own login; "sa" always holds it, and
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
    }
    return "";
}

}  // namespace vorpix::rights
