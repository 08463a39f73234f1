// cManager_identity.cpp - the manager's page identity and tree-path members (PageIdentity.h).
#include "cms/core/cManager.h"

#include "cms/core/PageIdentity.h"

namespace vorpix {

// Like the members below, this adds only the manager's connection and returns the identity
// function's answer unchanged, so the rules themselves must be changed there.
std::string cManager::getNodeId(double pageId) { return identity::getNodeId(conn_, pageId); }

// askRegistry and automaticNavigation resolve tree paths through this member; askRegistry takes a
// result of zero or less as no page.
double cManager::getPageId(std::string_view nodeId) { return identity::getPageId(conn_, nodeId); }

std::string cManager::getNewChild(std::string_view parentIdent) { return identity::getNewChild(conn_, parentIdent); }

std::int16_t cManager::getNewOrderId(std::string_view pageIdent) { return identity::getNewOrderId(conn_, pageIdent); }

bool cManager::isPage(std::string_view pageIdent, std::string_view mode) {
    return identity::isPage(conn_, pageIdent, mode);
}

bool cManager::isPageTitle(std::string_view parentIdent, std::string_view title, std::string_view mode,
                           std::string_view pageIdent) {
    return identity::isPageTitle(conn_, parentIdent, title, mode, pageIdent);
}

double cManager::getPgId(std::string_view pageIdent, std::string_view mode) {
    return identity::getPgId(conn_, pageIdent, mode);
}

}  // namespace vorpix
