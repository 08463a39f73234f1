// Registration.cpp - the ProgIDs of the server library's classes.
#include "cms/core/Registration.h"

#include <memory>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/Setup.h"
#include "cms/core/cManager.h"
#include "cms/files/Image.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Forum.h"
#include "cms/modules/Newsflash.h"
#include "cms/modules/msgBoard.h"
#include "cms/pageserver/cServer.h"
#include "cms/search/Search.h"
#include "cms/sites/Application.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"

namespace vorpix {

namespace {

// Binds one name to a factory for T. The type is fixed at compile time, so the lambda captures
// nothing and makes a new default-constructed T on each call; T therefore needs a constructor
// without arguments. For example, add<Forum>(registry, "Forum") registers "vorpix_3_1.Forum".
template <typename T>
void add(platform::com::ObjectRegistry& registry, const char* name) {
    registry.add(std::string("vorpix_3_1.") + name, [] { return platform::com::ObjectRef(std::make_shared<T>()); });
}

}  // namespace

// Type and name are written separately, so a misspelt name still compiles and shows only when a
// caller asks for the object. A new class needs its header above and a line here.
void registerClasses(platform::com::ObjectRegistry& registry) {
    add<Setup>(registry, "Setup");
    add<HTMLTemplate>(registry, "HTMLTemplate");
    add<cManager>(registry, "cManager");
    add<Template>(registry, "Template");
    add<StyleSheet>(registry, "StyleSheet");
    add<BaseTemplate>(registry, "BaseTemplate");
    add<Application>(registry, "Application");
    add<DynMenu>(registry, "DynMenu");
    add<Newsflash>(registry, "Newsflash");
    add<msgBoard>(registry, "msgBoard");
    add<Forum>(registry, "Forum");
    add<cServer>(registry, "cServer");
    add<Image>(registry, "Image");
    add<Search>(registry, "Search");
}

}  // namespace vorpix
