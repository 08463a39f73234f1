// Locale.h - CLocale: the table of the texts of the user's language, and the localizing of
// dialogs.
//
// Every text the editor shows has a locale key and an English default written where it is used;
// LocalizeString answers the table's text or that default. Init fills the table from a locale
// source: inline XML, a locale file, or a folder in which the file of the user's language is
// looked for ("locale" + LCID as four lower-case hexadecimal digits + ".xml"), trying the
// language with its region, then the language alone, and ending with the built-in English table.
// A source that cannot be read shows the parser's error in a box titled "Error" and falls back to
// the built-in English locale. LocalizeForm translates a dialog by its controls' tags, gives it
// the language's dialog font and keyboard accelerators unique within the dialog.
//
// Locale file format: any root element; every element below it that has a text node gives one
// entry (key = element name, text = its first text node); elements with child elements are walked
// too, depth first; a key met again replaces the earlier text; keys match without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/foundation/KeyedStore.h"
#include "platform/ui/Form.h"
#include "platform/ui/Prompt.h"

namespace scrivane {

class CPath;
class CConfigStore;

class CLocale {
public:
    CLocale();

    // Internal members of the editor library.
    void Path(std::shared_ptr<CPath> path) { path_ = std::move(path); }
    // Where the error boxes of Init go (a headless prompt until one is given).
    void Prompt(std::shared_ptr<platform::ui::Prompt> prompt) { prompt_ = std::move(prompt); }
    // Where the user's default LCID comes from (the platform's, until one is given).
    void UserLCIDSource(std::function<std::int32_t()> source) { userLCID_ = std::move(source); }

    // Loads the table again from the source (see the file comment). Never raises.
    void Init(const std::string& source);
    std::int32_t LocaleID() const { return localeId_; }
    void LocaleID(std::int32_t lcid) { localeId_ = lcid; }
    // True when the source differs from the loaded one; with the same source and another LCID,
    // true exactly when the source is a folder URL.
    bool NeedsReload(const std::string& source, std::int32_t lcid) const;
    // Fills the table from an open locale document.
    void LoadEntries(CConfigStore& store);
    // Adds the 173 entries of the built-in English table.
    void LoadBuiltInTable();
    void AddEntry(std::string_view key, std::string_view text);
    void ClearTable();
    bool HasTable() const { return table_.has_value(); }
    long EntryCount() const { return table_ ? table_->Count() : 0; }

    static bool IsFolderURL(std::string_view text) { return !text.empty() && text.back() == '/'; }
    static std::int32_t MakeLCID(std::int32_t primary, std::int32_t sub) { return sub * 1024 + primary; }
    static std::int32_t PrimaryLanguage(std::int32_t lcid) { return lcid & 0x3FF; }
    static std::int32_t SubLanguage(std::int32_t lcid) { return lcid / 1024; }
    static std::string LCIDHex(std::int32_t lcid);
    static std::string LocaleFileName(std::int32_t lcid) { return "locale" + LCIDHex(lcid) + ".xml"; }

    // The table's text for the key; `defaultString` when the key is empty or missing, no table is
    // loaded, or the text is empty and `allowEmpty` is false.
    std::string LocalizeString(std::string_view id, std::string_view defaultString, bool allowEmpty = false) const;

    // Translates the form and its controls; the accelerators taken start empty for each form.
    void LocalizeForm(platform::ui::Form& form);
    // Gives the control the language's dialog font.
    void LocalizeFont(platform::ui::Control& control);
    // Translates one control's caption and font without assigning a new accelerator.
    void LocalizeCaption(platform::ui::Control& control);
    // The 1-based position of the first character of `text` that may serve as an accelerator and
    // is not used yet (no I, 1, g, j, q or y); `ch` gets it in upper case; 0 when none.
    static long FindUnusedCharacter(std::string_view text, std::string_view usedChars, std::string& ch);

    void LocalizeObject(platform::ui::Control& control, bool& acceleratorAllowed);
    static void AcceleratorAllowed(const platform::ui::Control& control, bool& flag);
    // Marks an accelerator in the text (an "&" already there is recorded; else a free letter of
    // the text, of the old caption or of a fixed list, the last two appended as " (&X)"); answers
    // the character or "".
    static std::string AssignAccelerator(std::string& text, std::string& usedChars, std::string_view oldCaption,
                                         bool flag);
    static bool IsStandardFontName(const platform::ui::Font& f) { return f.name == "MS Sans Serif"; }
    static bool IsStandardFontSize(const platform::ui::Font& f) { return f.size >= 8 && f.size < 9; }
    static bool IsStandardFont(const platform::ui::Font& f) {
        return IsStandardFontName(f) && IsStandardFontSize(f) && !f.bold && !f.italic && !f.underline;
    }
    void SetCaptionFromKey(std::string_view key, platform::ui::Control* control) const;
    const std::shared_ptr<platform::ui::Font>& StandardFont() const { return standardFont_; }
    const std::string& UsedCharacters() const { return usedChars_; }

private:
    void showError(const std::string& text);
    const std::string* find(std::string_view key) const;

    std::shared_ptr<CPath> path_;
    std::shared_ptr<platform::ui::Prompt> prompt_;
    std::function<std::int32_t()> userLCID_;
    std::string source_;
    std::int32_t localeId_ = 0;
    std::optional<KeyedStore<std::string>> table_;
    std::shared_ptr<platform::ui::Font> standardFont_;
    std::string usedChars_;
};

// The locale's text for the key, or the default where there is no locale (a hub made without
// one).
std::string Localized(const CLocale* locale, std::string_view id, std::string_view defaultString,
                      bool allowEmpty = false);

}  // namespace scrivane
