// StyleSheet.h - the registry of style sheets (vorpix_3_1.StyleSheet): which one applies to a page.
//
// The page server, the manager and the template engine create it in process, connect it to their
// connection and ask for the file or the name that applies to a page, found by walking up the page
// tree (RegistryWalk.h). The registry's editing members come with the site design administration.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cms/sites/RegistryBase.h"

namespace vorpix {

class StyleSheet : public RegistryBase {
public:
    StyleSheet();
    explicit StyleSheet(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "StyleSheet"; }

    // The trimmed file name / name of a page's style sheet; "" when none applies. Failures raise 40000 with
    // "Error in function getStyleSheetFile !" / "Error in function getStyleSheetName !".
    std::string getStylesheetFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getStylesheetName(std::string_view pageIdent, std::string_view mode = "L");
};

}  // namespace vorpix
