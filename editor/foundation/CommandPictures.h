// CommandPictures.h - the pictures of the editor's own commands, taken by command name from a
// freedesktop icon theme installed on the machine (Breeze, its 16-pixel actions).
//
// The editor's window draws every command whose picture is not a file with the theme's picture
// of its name; a command the table does not name, or a theme without that picture, keeps its
// image key (the toolbar control draws those itself).
#pragma once

#include <string>
#include <string_view>

namespace scrivane::modCommandPictures {

inline constexpr const char* kThemeFolder = "/usr/share/icons/breeze/actions/16";

// The theme's picture file of the command (a menu copy's "$$" and a context-menu entry's "__"
// dropped); "" when none.
std::string ThemePicture(std::string_view commandName, const std::string& themeFolder = kThemeFolder);
// The picture a command is added with: a configured file as it is, else the theme's, else the key.
std::string PictureOf(std::string_view commandName, const std::string& configured,
                      const std::string& themeFolder = kThemeFolder);

}  // namespace scrivane::modCommandPictures
