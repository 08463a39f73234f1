// General.h - the wizard's shared helpers: the page and button operations of the window, and
// quoting of a text for an SQL literal.
#pragma once

#include <string>
#include <string_view>

namespace tools::setup {

class frmSetup;

namespace General {

// Every apostrophe doubled, for use inside an SQL text literal.
std::string sqlQuote(std::string_view text);

void setPageState(frmSetup& form);
void focusDefaultButton(frmSetup& form);
// Letters "B", "N", "E" (any case) name Back, Next and Exit: those are shown (enabled), the others
// hidden (disabled).
void showButtons(frmSetup& form, std::string_view which);
void enableButtons(frmSetup& form, std::string_view which);
void showNextPage(frmSetup& form);
void showPreviousPage(frmSetup& form);
void confirmExit(frmSetup& form);
void fillSummary(frmSetup& form);
// The folder a new installation's mailing job saves its mails in: its start-up file names no
// SMTP server, so each mail becomes a file in "mail/pickup" inside the installation folder.
std::string mailPickupFolder(std::string installDir);
// The folder the server components go into: "bin" in the folder above the installation folder
// (/srv/vorpix/site puts them into /srv/vorpix/bin).
std::string componentsFolder(std::string installDir);

}  // namespace General

}  // namespace tools::setup
