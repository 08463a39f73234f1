// OwnConnection.cpp - the installation's data source for the library's own connections.
#include "cms/core/OwnConnection.h"

namespace vorpix {

std::shared_ptr<platform::ado::Connection> openOwnConnection(const platform::asp::Application& application) {
    namespace vb = platform::vb;
    return platform::ado::openOwnConnection(vb::TextOf(application.Value("vorpix_odbc")),
                                            vb::TextOf(application.Value("vorpix_odbc_user")),
                                            vb::TextOf(application.Value("vorpix_odbc_password")));
}

}  // namespace vorpix
