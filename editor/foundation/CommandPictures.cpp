// CommandPictures.cpp - the command names and the theme's names of their pictures.
#include "editor/foundation/CommandPictures.h"

#include <filesystem>
#include <system_error>

namespace scrivane::modCommandPictures {

namespace {

// Chooses the picture for a command by looking its name up in a fixed table and joining the icon
// name found there to a theme folder. The lookup answers a path only when that file is present;
// the caller-facing choice puts a configured path before it and falls back on the configured text
// after it. Nothing is cached, so each lookup that finds a row asks the file system again.
struct Mapping {
    const char* command;
    const char* icon;
};

// Names are matched exactly, so rows must be in lower case without a "$$" or "__" prefix. The
// first match ends the search, so a second row for the same command would never be reached;
// several commands may share one icon.
constexpr Mapping kPictures[] = {
    {"cmdabout", "help-about"},
    {"cmdbackcolor", "format-fill-color"},
    {"cmdbold", "format-text-bold"},
    {"cmdbookmark", "bookmark-new"},
    {"cmdbullets", "format-list-unordered"},
    {"cmdcellproperties", "cell_edit"},
    {"cmdcenter", "format-justify-center"},
    {"cmdclean", "document-cleanup"},
    {"cmdclose", "document-close"},
    {"cmdcopy", "edit-copy"},
    {"cmdcut", "edit-cut"},
    {"cmddelete", "edit-delete"},
    {"cmddeletecells", "removecell"},
    {"cmddeletecolumns", "edit-table-delete-column"},
    {"cmddeleterows", "edit-table-delete-row"},
    {"cmdfind", "edit-find"},
    {"cmdfindnext", "go-down-search"},
    {"cmdfindreplace", "edit-find-replace"},
    {"cmdfont", "dialog-text-and-font"},
    {"cmdfontcolor", "format-text-color"},
    {"cmdhr", "insert-horizontal-rule"},
    {"cmdhyperlink", "insert-link"},
    {"cmdimage2", "insert-image"},
    {"cmdindentleft", "format-indent-less"},
    {"cmdindentright", "format-indent-more"},
    {"cmdinsertcell", "insertcell"},
    {"cmdinsertcolumn", "edit-table-insert-column-left"},
    {"cmdinsertrow", "edit-table-insert-row-above"},
    {"cmdinserttable", "insert-table"},
    {"cmditalic", "format-text-italic"},
    {"cmdjustify", "format-justify-fill"},
    {"cmdleft", "format-justify-left"},
    {"cmdltrblk", "format-text-direction-ltr"},
    {"cmdltredit", "format-text-direction-ltr"},
    {"cmdmergecells", "edit-table-cell-merge"},
    {"cmdmfumedia", "insert-image"},
    {"cmdmsword", "document-edit"},
    {"cmdnumbered", "format-list-ordered"},
    {"cmdopen", "document-open"},
    {"cmdpaste", "edit-paste"},
    {"cmdpastetext", "edit-paste-style"},
    {"cmdprint", "document-print"},
    {"cmdprop", "document-properties"},
    {"cmdproperties2", "document-properties"},
    {"cmdredo", "edit-redo"},
    {"cmdremoveformat", "edit-clear-all"},
    {"cmdright", "format-justify-right"},
    {"cmdrtlblk", "format-text-direction-rtl"},
    {"cmdrtledit", "format-text-direction-rtl"},
    {"cmdsave", "document-save"},
    {"cmdsaveas", "document-save-as"},
    {"cmdselectall", "edit-select-all"},
    {"cmdselectnone", "edit-select-none"},
    {"cmdsplitcell", "edit-table-cell-split"},
    {"cmdstrike", "format-text-strikethrough"},
    {"cmdsub", "format-text-subscript"},
    {"cmdsup", "format-text-superscript"},
    {"cmdtable", "table"},
    {"cmdtableproperties", "cell_layout"},
    {"cmdunderline", "format-text-underline"},
    {"cmdundo", "edit-undo"},
    {"cmdunlink", "remove-link"},
    {"cmdunstyle", "edit-clear"},
    {"cmdviewashtml", "format-text-code"},
    {"cmdviewasproperties", "configure"},
    {"cmdviewaswysiwyg", "document-preview"},
};

}  // namespace

std::string ThemePicture(std::string_view commandName, const std::string& themeFolder) {
    // A menu's copy of a tool ("$$") and a context-menu entry ("__") show the command's picture.
    if (commandName.substr(0, 2) == "$$") commandName.remove_prefix(2);
    // The order matters: "$$__cmdcut" loses both prefixes and is found, while "__$$cmdcut" keeps
    // its "$$" and matches no row. A name shorter than two characters is simply compared whole.
    if (commandName.substr(0, 2) == "__") commandName.remove_prefix(2);
    for (const auto& m : kPictures) {
        if (commandName != m.command) continue;
        const std::filesystem::path file = std::filesystem::path(themeFolder) / (std::string(m.icon) + ".svg");
        std::error_code ec;
        // With the error code passed in, a missing folder or unreadable path counts as no picture
        // instead of throwing.
        return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
    }
    return {};
}

std::string PictureOf(std::string_view commandName, const std::string& configured, const std::string& themeFolder) {
    // A slash is what marks a configured picture as a file; it is returned without checking that
    // it exists. A bare "cut.gif" counts as a key, so for "cmdcut" the theme's edit-cut.svg wins
    // when present, and "cut.gif" is returned otherwise.
    if (configured.find('/') != std::string::npos) return configured;
    std::string themed = ThemePicture(commandName, themeFolder);
    return themed.empty() ? configured : themed;
}

}  // namespace scrivane::modCommandPictures
