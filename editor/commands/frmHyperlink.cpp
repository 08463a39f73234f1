// frmHyperlink.cpp - the hyperlink dialog's controls, its lists from the configuration, the type
// and quick-link choices, and the face the editing surface's hyperlink command uses.
#include "editor/commands/frmHyperlink.h"

#include "editor/commands/DialogField.h"
#include "editor/commands/DialogForm.h"
#include "editor/commands/TextCompareInternal.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using platform::com::Variant;
using steps::Try;

namespace {

// Gathers a link from a type, an address, a bookmark and a target, and keeps these fields in step
// while the user chooses from lists. Localize fills the lists, from the configuration or else from
// the tables below; the caller then presets the fields, and Init completes them and builds the
// quick links, so that order matters. Afterwards the click handlers rewrite the link when a type
// or quick link is chosen. settingType_ separates a type set by code from one the user picks, and
// txtURL joins or splits link and bookmark.
struct BuiltInType {
    const char* scheme;
    std::int32_t flag;  // 1: written without "//"
};
// "(other)" must stay first: the scheme searches start at entry 1, and InitLists overwrites the
// caption of entry 0.
constexpr BuiltInType kTypes[] = {{"(other)", 0}, {"file:", 0},       {"ftp:", 0},    {"gopher:", 0},
                                  {"http:", 0},   {"https:", 0},      {"javascript:", 1}, {"mailto:", 1},
                                  {"news:", 1},   {"telnet:", 0},     {"wais:", 0}};

// The key looks up a localized caption and caption is the English fallback; value is what the
// target box holds for the entry.
struct BuiltInTarget {
    const char* key;
    const char* caption;
    const char* value;
};
constexpr BuiltInTarget kTargets[] = {{"hypTargB", "New Window (_blank)", "_blank"},
                                      {"hypTargS", "Same Window (_self)", "_self"},
                                      {"hypTargP", "Parent Window (_parent)", "_parent"},
                                      {"hypTargT", "Browser Window (_top)", "_top"}};

}  // namespace

// Frame1 has to be created first, because the fields inside it take its address as their parent.
frmHyperlink::frmHyperlink(ui::MessageLoop* loop)
    : ui::Form(loop),
      Frame1(Add<ui::Frame>("Frame1")),
      lblType(Add<ui::Label>("lblType", &Frame1)),
      cboType(Add<ui::ComboBox>("cboType", &Frame1)),
      lblLink(Add<ui::Label>("lblLink", &Frame1)),
      txtLink(Add<ui::TextBox>("txtLink", &Frame1)),
      lblBookmark(Add<ui::Label>("lblBookmark", &Frame1)),
      txtBookmark(Add<ui::TextBox>("txtBookmark", &Frame1)),
      lblText(Add<ui::Label>("lblText", &Frame1)),
      txtText(Add<ui::TextBox>("txtText", &Frame1)),
      lblTarget(Add<ui::Label>("lblTarget", &Frame1)),
      cboTarget(Add<ui::ComboBox>("cboTarget", &Frame1)),
      lblQuickLink(Add<ui::Label>("lblQuickLink")),
      cboLink(Add<ui::ComboBox>("cboLink")),
      cmdOk(Add<ui::CommandButton>("cmdOk")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    build();
}

// Lays out the controls and connects their handlers; the lists stay empty until Localize.
void frmHyperlink::build() {
    MakeDialogForm(*this, "Hyperlink", "hyp", ui::StartUpPosition::CenterScreen, 0, 0, 6765, 4005);
    Frame1.Caption("Hyperlink Information");
    Frame1.Tag("hypInfo");
    Frame1.Move(120, 120, 5175, 3015);
    struct Row {
        ui::Label& label;
        ui::Control& field;
        const char* caption;
        const char* key;
        int top;
        int width;
    };
    const Row rows[] = {{lblType, cboType, "Typ&e:", "hypTyp", 360, 1455},
                        {lblLink, txtLink, "&Link:", "hypLink", 840, 2775},
                        {lblBookmark, txtBookmark, "&Bookmark:", "hypBkm", 1320, 2775},
                        {lblText, txtText, "&Text:", "hypTxt", 1800, 2775},
                        {lblTarget, cboTarget, "Target &Frame:", "hypTarg", 2280, 2775}};
    for (const Row& r : rows) {
        r.label.Caption(r.caption);
        r.label.Tag(r.key);
        // The target label, in the last row, gets more height for a long caption: 2280 + 615 =
        // 2895 still fits the frame's 3015.
        r.label.Move(120, r.top, 2055, &r.label == &lblTarget ? 615 : 255);
        r.field.Tag("x");
        r.field.Move(2280, r.top, r.width, 315);
    }
    cboType.Style(ui::ComboStyle::DropdownList);
    cboTarget.Style(ui::ComboStyle::DropdownCombo);
    lblQuickLink.Caption("&Quick Link:");
    lblQuickLink.Tag("hypQL");
    lblQuickLink.Move(240, 3360, 1455, 255);
    cboLink.Tag("x");
    cboLink.Style(ui::ComboStyle::DropdownList);
    cboLink.Sorted(true);
    cboLink.Move(1800, 3360, 3375, 315);
    PlaceButton(cmdOk, "OK", "stdOK", 5400, 240, 1215);
    PlaceButton(cmdCancel, "Cancel", "stdCancel", 5400, 720, 1215);
    ConfirmAndCancel(*this, cmdOk, cmdCancel, confirmed_);
    txtBookmark.OnChange.connect([this] { KeepIdentifier(txtBookmark); });
    // A click that SetType causes is ignored; otherwise showing the type of a link would also
    // rewrite that link.
    cboType.OnClick.connect([this] {
        if (!settingType_) TypeChosen();
    });
    cboLink.OnClick.connect([this] { QuickLinkChosen(); });
}

// With an empty bookmark the link comes back as it stands, even a bare "http:". Link "page.htm"
// with bookmark "a1" gives "page.htm#a1"; "http:" with "a1" gives "#a1".
std::string frmHyperlink::txtURL() const {
    if (txtBookmark.Text().empty()) return txtLink.Text();
    // A link field left at a bare scheme (the default "http:" of a new link) names no page: with a
    // bookmark the link is to that place in this page.
    const std::string link = IsBareScheme(txtLink.Text()) ? std::string() : txtLink.Text();
    return link + "#" + txtBookmark.Text();
}

bool frmHyperlink::IsBareScheme(const std::string& link) const {
    std::string rest = link;
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "//") == 0) rest.resize(rest.size() - 2);
    if (rest.empty()) return false;
    for (int i = 1; i < cboType.ListCount(); ++i)
        if (vb::LCase(cboType.List(i)) == vb::LCase(rest)) return true;
    return false;
}

// Both fields are written in either case, so a URL without "#" also clears an earlier bookmark.
// "page.htm#a1" splits into "page.htm" and "a1".
void frmHyperlink::txtURL(const std::string& url) {
    const auto hash = url.find('#');
    if (hash == std::string::npos) {
        txtLink.Text(url);
        txtBookmark.Text("");
        return;
    }
    txtLink.Text(url.substr(0, hash));
    txtBookmark.Text(url.substr(hash + 1));
}

void frmHyperlink::Localize(CFramework& framework) {
    Try([&] { InitLists(framework); });
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

// types and targets turn true only once their list has been filled from the configuration. A list
// whose flag is still false is cleared before the built-in entries go in, so the two sources do
// not mix.
void frmHyperlink::InitLists(CFramework& framework) {
    typeBox_.Init(cboType, 0, &lblType);
    targetBox_.Init(cboTarget, 3, &lblTarget);
    bool types = false, targets = false;
    Try([&] { ReadHyperlinkConfig(framework, types, targets); });
    const CLocale* locale = framework.Locale();
    if (!types) {
        typeBox_.Clear();
        for (const BuiltInType& t : kTypes) typeBox_.AddListValue(t.scheme, Variant(t.flag));
    }
    if (!targets) {
        targetBox_.Clear();
        for (const BuiltInTarget& t : kTargets) targetBox_.AddListValue(Localized(locale, t.key, t.caption), Variant(t.value));
    }
    thisPage_ = Localized(locale, "hypTP", "(this page)");
    // Both sources put "(other)" at entry 0, so one replacement localizes it for either.
    if (typeBox_.ListCount() > 0) cboType.List(0, Localized(locale, "hypOther", "(other)"));
    selectLink_ = Localized(locale, "hypSL", "(select link)");
    top_ = Localized(locale, "hypTop", "Top", true);
    // Cleared first, so links from an earlier call do not remain when no PageHyperlinks function
    // is set.
    pageLinks_.clear();
    Try([&] {
        if (const auto& links = framework.Classes().PageHyperlinks) pageLinks_ = links();
    });
}

// Reads the three selections independently: one that is absent leaves its flag or settings as they
// were. Without a configuration or the command, both flags stay as the caller set them and the
// quick-link switches keep their values.
void frmHyperlink::ReadHyperlinkConfig(CFramework& framework, bool& types, bool& targets) {
    CConfigStore* config = framework.Config();
    if (!config) return;
    config->Feature("standard");
    ConfigLevelRef command;
    if (!config->EnterOptionEx(command, "command", "name", "cmdhyperlink")) return;
    if (config->FindOptionEx("selections", "name", "type")) {
        typeBox_.Clear();
        // Added ahead of the configured choices to keep the schemes at entry 1 and up, as
        // TypeChosen and IsBareScheme expect.
        typeBox_.AddListValue("(other)", Variant(std::int32_t{0}));
        typeBox_.AddListChoices(&framework, "data");
        types = true;
    }
    if (config->FindOptionEx("selections", "name", "target")) {
        targetBox_.Clear();
        targetBox_.AddListChoices(&framework, "value");
        targets = true;
    }
    if (config->FindOptionEx("selections", "name", "quicklink")) {
        qlVisible_ = config->OptionSwitch("visible", true);
        qlEnabled_ = config->OptionSwitch("enabled", true);
        qlBookmarks_ = config->OptionSwitch("bookmarks", true);
        qlTop_ = config->OptionSwitch("listtop", true);
        quickLinks_.clear();
        ConfigLevelRef links;
        if (config->EnterCurrentOption(links, true)) {
            std::string child;
            if (config->FirstOption(child)) do {
                    // In a do loop, continue jumps to the condition, so NextOption still advances
                    // past children of other kinds.
                    if (child != "listchoice") continue;
                    QuickLink link;
                    link.caption = framework.Locale() ? framework.Locale()->LocalizeString(config->OptionAttribute("localeref"),
                                                                                           config->OptionText())
                                                      : config->OptionText();
                    link.href = config->OptionAttribute("href", "", "", true);
                    link.target = config->OptionAttribute("target", "", "", true);
                    quickLinks_.push_back(std::move(link));
                } while (config->NextOption(child));
            // The inner level is left before the command level, the reverse of the order they were
            // entered.
            config->LeaveOption(links);
        }
    }
    config->LeaveOption(command);
}

// Call it after the fields are preset: empty fields are what marks a new link here.
void frmHyperlink::Init(CDhtmlEdit* objDhtmlEdit) {
    lblQuickLink.Visible(qlVisible_);
    cboLink.Visible(qlVisible_);
    lblQuickLink.Enabled(qlEnabled_);
    cboLink.Enabled(qlEnabled_);
    // Recorded once, before a quick link can fill the text. It stays true afterwards, so a second
    // quick link replaces the text the first one put in.
    textFromLink_ = txtText.Text().empty();
    // A new link gets the default type; a link within the page (a bookmark alone) stays one.
    if (txtLink.Text().empty() && txtBookmark.Text().empty()) {
        const std::string link = typeBox_.DefaultText().empty() ? std::string("http:") : typeBox_.DefaultText();
        // The default target goes only to a new link; an existing link without a target keeps
        // none.
        if (!targetBox_.DefaultText().empty()) targetBox_.Text(targetBox_.DefaultText());
        txtLink.Text(link);
    }
    SetType(txtLink.Text());
    FillQuickLinks(objDhtmlEdit);
    // The link is what a writer types first: it has the keys when the dialog comes up, its text
    // selected to be typed over.
    Try([&] { txtLink.SetFocus(); });
    txtLink.SelStart(0);
    txtLink.SelLength(vb::Len(txtLink.Text()));
}

// The flag covers only a click raised during the assignment itself, so it is lowered directly
// afterwards.
void frmHyperlink::SetType(const std::string& link) {
    settingType_ = true;
    Try([&] { typeBox_.Text(link); });
    settingType_ = false;
}

// Item data tells QuickLinkChosen where an entry came from: negative for a configured link,
// positive for a page link, 0 for the prompt and the top entry. Positions are stored plus one so
// that the first link differs from 0: the second configured link gets -2, the second page link 2.
void frmHyperlink::FillQuickLinks(CDhtmlEdit* host) {
    cboLink.Clear();
    // The leading blank sorts it first.
    cboLink.AddItem(" " + selectLink_);
    if (!top_.empty() && qlTop_) cboLink.AddItem(thisPage_ + " " + top_);
    if (qlBookmarks_ && host) Try([&] { host->AddAnchors(cboLink, thisPage_ + " "); });
    for (std::size_t i = 0; i < quickLinks_.size(); ++i) {
        cboLink.AddItem(quickLinks_[i].caption);
        // The box is sorted, so the new entry may land anywhere; NewIndex finds it.
        cboLink.ItemData(cboLink.NewIndex(), -static_cast<std::int32_t>(i + 1));
    }
    for (std::size_t i = 0; i < pageLinks_.size(); ++i) {
        cboLink.AddItem(pageLinks_[i].title);
        cboLink.ItemData(cboLink.NewIndex(), static_cast<std::int32_t>(i + 1));
    }
    cboLink.ListIndex(0);
}

// Entry 0 is the prompt and changes no field, but the type is still brought in line with the link.
void frmHyperlink::QuickLinkChosen() {
    const int index = cboLink.ListIndex();
    if (index > 0) {
        std::int32_t d = 0;
        Try([&] { d = cboLink.ItemData(index); });
        if (d < 0) {
            Try([&] {
                // Undoes the coding of FillQuickLinks: -2 gives position 1. at() throws if the
                // position is outside the list.
                const QuickLink& link = quickLinks_.at(static_cast<std::size_t>(-d - 1));
                txtURL(link.href);
                targetBox_.Text(link.target);
            });
        } else if (d > 0) {
            Try([&] { txtURL(pageLinks_.at(static_cast<std::size_t>(d - 1)).location); });
        }
        // Places in this page leave the text alone; only configured and page links supply one.
        if (d != 0 && textFromLink_) Try([&] { txtText.Text(cboLink.List(index)); });
        if (d == 0) {
            // A place in this page: the entry less the this-page word and its blank.
            Try([&] {
                txtLink.Text("");
                // Mid counts from 1. "(this page)" has 11 characters, so the name starts at 13 and
                // "(this page) Top" yields "Top". Entries must therefore carry exactly the prefix
                // FillQuickLinks gives them.
                txtBookmark.Text(vb::Mid(cboLink.List(index), vb::Len(thisPage_) + 2));
            });
        }
    }
    Try([&] { UpdateTypeFromLink(); });
}

// A link without a colon, such as "page.htm" or an empty one, shows the default type; the link
// itself is not changed.
void frmHyperlink::UpdateTypeFromLink() {
    if (txtLink.Text().find(':') != std::string::npos) SetType(txtLink.Text());
    else SetType(typeBox_.DefaultText().empty() ? std::string("http:") : typeBox_.DefaultText());
}

void frmHyperlink::TypeChosen() {
    const int chosen = cboType.ListIndex();
    if (chosen <= 0) return;
    const std::string link = txtLink.Text();
    int matched = -1;
    // The colon is part of each built-in scheme, so "http:" does not match a link starting with
    // "https:".
    for (int i = 1; i < cboType.ListCount() && matched < 0; ++i)
        if (BeginsWithText(link, cboType.List(i))) matched = i;
    if (matched < 0) return;
    std::string rest = vb::Trim(vb::Mid(link, vb::Len(cboType.List(matched)) + 1));
    if (cboType.ItemData(chosen) == 1) {
        if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
    } else if (rest.empty()) {
        rest = "//";
    }
    txtLink.Text(cboType.List(chosen) + rest);
}

HyperlinkDialogFace::HyperlinkDialogFace(CFramework& framework) : dialog_(framework.Loop()) {
    framework.LoadForm(dialog_);
}

// Destructors are noexcept by default, so an exception escaping from here would end the program.
HyperlinkDialogFace::~HyperlinkDialogFace() {
    Try([&] { dialog_.Unload(); });
}

void HyperlinkDialogFace::TextEnabled(bool on) {
    dialog_.lblText.Enabled(on);
    dialog_.txtText.Enabled(on);
}

// A modal dialog needs a message loop to run it; without one the form is shown modeless.
void HyperlinkDialogFace::ShowModal() { dialog_.Show(dialog_.Loop() ? ui::Modality::Modal : ui::Modality::Modeless); }

// The caller owns the result, and destroying it unloads the form.
std::unique_ptr<IHyperlinkDialog> LoadHyperlinkDialog(CFramework& framework) {
    return std::make_unique<HyperlinkDialogFace>(framework);
}

}  // namespace scrivane
