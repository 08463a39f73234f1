// SavedDefaultsInternal.h - where the command dialogs keep what they remember between uses.
#pragma once

namespace scrivane {

// The registry application and section of the remembered defaults: the table dialog's last
// table, the source view's font and colour, the colour dialog's custom colours.
inline constexpr const char* kDefaultsApp = "Scrivane";
inline constexpr const char* kDefaultsSection = "Defaults";

}  // namespace scrivane
