// Administration.h - the administration's side of the end-to-end tests: the editor "eve" (login 50),
// who may edit, approve and publish website 01 in English, and the manager object that a request of
// her logged-in session creates over an installation's settings.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "cms/core/cManager.h"
#include "platform/ado/Connection.h"
#include "platform/asp/ObjectContext.h"

namespace webhost::testing {

// Login 50 "eve" with the role 50 "Editors", which holds every right on website 01 in English.
void addEditor(platform::ado::Connection& connection);

// The manager of a request of eve's session `sessionId` for the administration page `page`, with
// the installation's start-up values; `scope` keeps the request's object context while it lives.
std::unique_ptr<vorpix::cManager> editorManager(const std::filesystem::path& install,
                                                const std::shared_ptr<platform::ado::Connection>& connection,
                                                const std::string& sessionId, const std::string& page,
                                                std::unique_ptr<platform::asp::ObjectContext::Scope>& scope);

}  // namespace webhost::testing
