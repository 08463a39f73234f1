// Locale.cpp - CLocale: loading the table, looking texts up, localizing dialogs.
#include "editor/foundation/Locale.h"

#include <cstdio>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/Path.h"
#include "editor/foundation/TextChars.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/UserLocale.h"

namespace scrivane {

using platform::ui::Control;
using platform::ui::Font;

CLocale::CLocale()
    : prompt_(std::make_shared<platform::ui::HeadlessPrompt>()), userLCID_(&platform::win32::userDefaultLCID) {}

std::string CLocale::LCIDHex(std::int32_t lcid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(lcid));
    return buf;
}

bool CLocale::NeedsReload(const std::string& source, std::int32_t lcid) const {
    if (source != source_) return true;
    if (lcid == localeId_) return false;
    return IsFolderURL(source);
}

void CLocale::showError(const std::string& text) {
    if (prompt_)
        modMsgBox::ShowMessageBox(*prompt_, text, platform::ui::mb::OK | platform::ui::mb::IconExclamation, "Error");
}

void CLocale::Init(const std::string& source) {
    try {
        source_ = source;
        const std::int32_t user = userLCID_ ? userLCID_() : 0x0409;
        localeId_ = user;
        if (!table_)
            table_.emplace();
        else
            ClearTable();
        if (!standardFont_) standardFont_ = std::make_shared<Font>();

        if (!source.empty()) {
            CConfigStore store;
            store.Path(path_);
            bool opened = false, builtIn = false;
            if (CConfigStore::IsOptionScript(source)) {
                opened = store.OpenConfiguration(source);
            } else if (IsFolderURL(source)) {
                // The language with its region, the language's default region, then neutral; an
                // English or neutral language takes the built-in table.
                std::int32_t tries[3] = {user, MakeLCID(PrimaryLanguage(user), 1), 0};
                for (int i = 0; i < 3 && !opened; ++i) {
                    if (i == 1 && SubLanguage(user) == 1) continue;
                    const std::int32_t lcid = tries[i];
                    if (PrimaryLanguage(lcid) == 9 || PrimaryLanguage(lcid) == 0) {
                        builtIn = true;
                        break;
                    }
                    if (store.OpenConfiguration(modFileFunctions::AppendURL(source, LocaleFileName(lcid)))) {
                        opened = true;
                        localeId_ = lcid;
                    }
                }
            } else {
                opened = store.OpenConfiguration(source);
            }
            if (!opened && !builtIn) {
                std::string why;
                store.LastError(why);
                showError(why);
                store.CloseConfiguration();
                opened = store.OpenConfiguration(InternalXML::InternalLocale());
                if (!opened) {
                    store.LastError(why);
                    showError(why);
                }
            }
            if (builtIn)
                LoadBuiltInTable();
            else if (opened)
                LoadEntries(store);
        }

        standardFont_->charset = static_cast<int>(platform::vb::Val(LocalizeString("stdCharset", "1")));
        standardFont_->name = LocalizeString("stdFont", "MS Sans Serif");
        standardFont_->size = platform::vb::Val(LocalizeString("stdFontSize", "8"));
    } catch (...) {
        platform::com::passOver("lookups answer their defaults with whatever the table holds");
    }
}

namespace {
void walkLevel(CLocale& locale, CConfigStore& store) {
    std::string name;
    bool more = store.FirstOption(name);
    while (more) {
        if (!name.empty() && name.front() != '#') {
            std::string text;
            if (store.CurrentOptionText(text)) locale.AddEntry(name, text);
            ConfigLevelRef saved;
            if (store.EnterCurrentOption(saved, false)) {
                walkLevel(locale, store);
                store.LeaveOption(saved);
            }
        }
        more = store.NextOption(name);
    }
}
}  // namespace

void CLocale::LoadEntries(CConfigStore& store) {
    if (!table_) table_.emplace();
    // From the top of the document onto the root element's children.
    std::string name;
    bool more = store.FirstOption(name);
    while (more && store.CurrentNode().type() != platform::xml::NodeType::Element) more = store.NextOption(name);
    if (!more && store.CurrentNode().type() != platform::xml::NodeType::Element) return;
    ConfigLevelRef top;
    if (!store.EnterCurrentOption(top, false)) return;
    walkLevel(*this, store);
}

void CLocale::AddEntry(std::string_view key, std::string_view text) {
    if (!table_) table_.emplace();
    try {
        if (table_->hasKey(key)) table_->Remove(key);
        table_->Add(std::string(text), key);
    } catch (...) {
        platform::com::passOver("the entry keeps its earlier text");
    }
}

void CLocale::ClearTable() {
    if (table_) table_->Clear();
}

const std::string* CLocale::find(std::string_view key) const { return table_ ? table_->find(key) : nullptr; }

std::string Localized(const CLocale* locale, std::string_view id, std::string_view defaultString, bool allowEmpty) {
    return locale ? locale->LocalizeString(id, defaultString, allowEmpty) : std::string(defaultString);
}

std::string CLocale::LocalizeString(std::string_view id, std::string_view defaultString, bool allowEmpty) const {
    if (!table_ || id.empty()) return std::string(defaultString);
    const std::string* text = find(id);
    if (text && (!text->empty() || allowEmpty)) return *text;
    return std::string(defaultString);
}

// --- dialogs --------------------------------------------------------------------------------

void CLocale::LocalizeForm(platform::ui::Form& form) {
    usedChars_.clear();
    LocalizeCaption(form);
    for (const auto& control : form.Controls()) {
        if (!control) continue;
        bool allowed = true;
        LocalizeObject(*control, allowed);
    }
}

void CLocale::LocalizeCaption(Control& control) {
    bool allowed = false;
    LocalizeObject(control, allowed);
}

void CLocale::LocalizeFont(Control& control) {
    if (!control.Font()) return;
    if (IsStandardFont(*control.Font())) {
        if (standardFont_) control.Font(standardFont_);  // all such controls share one font
        return;
    }
    Font& f = *control.Font();
    if (IsStandardFontName(f)) {
        if (const std::string* c = find("stdCharset")) f.charset = static_cast<int>(platform::vb::Val(*c));
        if (const std::string* n = find("stdFont")) f.name = *n;
    }
    if (IsStandardFontSize(f)) {
        if (const std::string* s = find("stdFontSize")) f.size = platform::vb::Val(*s);
    }
}

void CLocale::LocalizeObject(Control& control, bool& acceleratorAllowed) {
    if (!table_) return;
    try {
        LocalizeFont(control);
        std::string caption;
        if (platform::vb::Len(control.Tag()) > 1) {
            const std::string* text = find(control.Tag());
            if (!text) return;  // no default: a key the table lacks leaves the control alone
            caption = *text;
        } else {
            if (!control.HasCaption()) return;
            caption = control.Caption();
        }
        if (caption.empty()) return;
        AcceleratorAllowed(control, acceleratorAllowed);
        AssignAccelerator(caption, usedChars_, control.HasCaption() ? control.Caption() : std::string(),
                          acceleratorAllowed);
        if (control.HasCaption()) control.Caption(caption);
    } catch (...) {
        platform::com::passOver("the control keeps its caption as it was");
    }
}

void CLocale::AcceleratorAllowed(const Control& control, bool& flag) {
    if (!flag) return;
    const std::string& tag = control.Tag();
    if (tag.rfind("nhk", 0) == 0 || tag == "stdCancel" || tag == "filWait" || tag == "stdOK") {
        flag = false;
        return;
    }
    const std::string name = platform::vb::LCase(control.Name());
    if (name.rfind("frm", 0) == 0 || name.rfind("frame", 0) == 0) flag = false;
}

long CLocale::FindUnusedCharacter(std::string_view textIn, std::string_view usedChars, std::string& ch) {
    static const std::string_view allowed = "ABCDEFGHJKLMNOPQRSTUVWXYZ234567890abcdefhiklmnoprstuvwxz";
    const Chars t = text::toChars(textIn);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        const bool ok = c < 0x80 && allowed.find(static_cast<char>(c)) != std::string_view::npos;
        std::string upper = ok ? std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c))
                               : text::toUtf8(CharsView(&t[i], 1));
        ch = upper;
        if (ok && usedChars.find(upper) == std::string_view::npos) return static_cast<long>(i + 1);
    }
    return 0;
}

std::string CLocale::AssignAccelerator(std::string& textIn, std::string& usedChars, std::string_view oldCaption,
                                       bool flag) {
    Chars t = text::toChars(textIn);
    const long amp = text::find(t, U"&");
    if (amp > 0) {
        char32_t c = text::at(t, amp + 1);
        if (c == 0) return "";
        std::string up = platform::vb::UCase(text::toUtf8(CharsView(&c, 1)));
        if (usedChars.find(up) == std::string::npos) usedChars += up;
        return up;
    }
    if (!flag) return "";
    std::string ch;
    long p = FindUnusedCharacter(textIn, usedChars, ch);
    if (p > 0) {
        t.insert(static_cast<std::size_t>(p - 1), 1, U'&');
        textIn = text::toUtf8(t);
        usedChars += ch;
        return ch;
    }
    for (std::string_view candidates : {oldCaption, std::string_view("234567890ABCDEFGHJKLMNOPQRSTUVWXYZ")}) {
        if (FindUnusedCharacter(candidates, usedChars, ch) > 0) {
            textIn += " (&" + ch + ")";
            usedChars += ch;
            return ch;
        }
    }
    return "";
}

void CLocale::SetCaptionFromKey(std::string_view key, Control* control) const {
    if (!table_ || !control || platform::vb::Len(key) < 2) return;
    if (const std::string* text = find(key)) control->Caption(*text);
}

}  // namespace scrivane
