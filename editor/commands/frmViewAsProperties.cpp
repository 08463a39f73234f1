// frmViewAsProperties.cpp - the source view's preferences: the lists, the settings, the live
// apply and the two format passes over the source text.
#include "editor/commands/frmViewAsProperties.h"

#include <algorithm>

#include "editor/commands/DialogForm.h"
#include "editor/commands/SavedDefaultsInternal.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/FontList.h"
#include "platform/ui/RichTextBox.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using platform::com::Variant;
using steps::Try;

namespace {

// Used twice: as the answer when no font is saved, and as the second try when the saved face is
// not in the list.
constexpr const char* kDefaultFont = "Courier New";

// Colours are written blue-green-red, so 0xFF0000 is blue and 0xFF is red. The setting SourceColor
// stores an index into this table, so reordering it would change the meaning of preferences
// already saved. EntryColor() and ReadSourceFormat() both count on four entries.
struct ColorEntry {
    const char* key;
    const char* text;
    std::int32_t color;
};
constexpr ColorEntry kColors[] = {
    {"vaBlack", "Black", 0}, {"vaBlue", "Blue", 0xFF0000}, {"vaRed", "Red", 0xFF}, {"vaGreen", "Green", 0xFF00}};

// The size is saved as its text and not as an index, so sizes can be added here without disturbing
// a saved choice. A saved size that is not listed, such as 13, falls back to 10.
constexpr int kSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72};

// The setting read as a whole number; 0 for a text that is none.
int SettingNumber(const std::string& text) {
    try {
        return static_cast<int>(vb::Round(vb::Val(text)));
    } catch (const std::exception&) {
        // Both callers cope with 0: as a colour index it is Black, and as a size it matches no
        // entry, so 10 is taken.
        return 0;
    }
}

// Compares exactly, case included; -1 means the text is not in the list.
int FindEntry(const ui::ComboBox& box, const std::string& text) {
    for (int i = 0; i < box.ListCount(); ++i)
        if (box.List(i) == text) return i;
    return -1;
}

// Where the default face is not installed, the first fixed-pitch face by its name: source text
// lines up in columns.
int FindFixedPitch(const ui::ComboBox& box) {
    // Matches either word anywhere in the name without regard to case. The font list is sorted, so
    // the first hit is also the first by name.
    for (int i = 0; i < box.ListCount(); ++i)
        if (vb::InStr(1, box.List(i), "Mono", vb::CompareMode::Text) > 0 ||
            vb::InStr(1, box.List(i), "Courier", vb::CompareMode::Text) > 0)
            return i;
    return -1;
}

// Compares by number and not by text; -1 means the size is not offered.
int FindSize(const ui::ComboBox& box, long size) {
    for (int i = 0; i < box.ListCount(); ++i)
        if (vb::Val(box.List(i)) == static_cast<double>(size)) return i;
    return -1;
}

}  // namespace

// The source view's six properties: a rich-text box directly, any other control through its
// object by name. Each member raises when the control refuses.
class frmViewAsProperties::SourceView {
public:
    // box_ is a plain pointer into the control that control_ keeps alive. A control that is
    // neither a rich-text box nor a hosted one leaves both box_ and object_ empty, and then every
    // property raises NotSupported.
    explicit SourceView(std::shared_ptr<ui::Control> control) : control_(std::move(control)) {
        box_ = dynamic_cast<ui::RichTextBox*>(control_.get());
        if (!box_)
            if (auto* hosted = dynamic_cast<ui::UserControl*>(control_.get())) object_ = hosted->Object();
    }
    std::string Text() { return box_ ? box_->Text() : vb::CStr(object().get("Text")); }
    void Text(const std::string& t) { box_ ? box_->Text(t) : object().put("Text", Variant(t)); }
    long SelStart() { return box_ ? box_->SelStart() : vb::CLng(object().get("SelStart")); }
    void SelStart(long v) { box_ ? box_->SelStart(v) : object().put("SelStart", Variant(static_cast<std::int32_t>(v))); }
    long SelLength() { return box_ ? box_->SelLength() : vb::CLng(object().get("SelLength")); }
    void SelLength(long v) { box_ ? box_->SelLength(v) : object().put("SelLength", Variant(static_cast<std::int32_t>(v))); }
    std::string SelFontName() { return box_ ? box_->SelFontName() : vb::CStr(object().get("SelFontName")); }
    void SelFontName(const std::string& v) { box_ ? box_->SelFontName(v) : object().put("SelFontName", Variant(v)); }
    std::int32_t SelFontSize() { return box_ ? box_->SelFontSize() : vb::CLng(object().get("SelFontSize")); }
    void SelFontSize(std::int32_t v) { box_ ? box_->SelFontSize(v) : object().put("SelFontSize", Variant(v)); }
    std::int32_t SelColor() { return box_ ? box_->SelColor() : vb::CLng(object().get("SelColor")); }
    void SelColor(std::int32_t v) { box_ ? box_->SelColor(v) : object().put("SelColor", Variant(v)); }

private:
    // Raises instead of returning null, so the property members need no check of their own. The
    // form wraps its calls in Try, which turns the error into a skipped step.
    platform::com::Dispatch& object() {
        if (!object_) platform::com::raise(platform::com::err::NotSupported);
        return *object_;
    }
    std::shared_ptr<ui::Control> control_;
    ui::RichTextBox* box_ = nullptr;
    platform::com::ObjectRef object_;
};

frmViewAsProperties::frmViewAsProperties(ui::MessageLoop* loop)
    : ui::Form(loop),
      lblFontColor(Add<ui::Label>("lblFontColor")),
      cmbFontColor(Add<ui::ComboBox>("cmbFontColor")),
      lblFontSize(Add<ui::Label>("lblFontSize")),
      cmbFontSize(Add<ui::ComboBox>("cmbFontSize")),
      lblFontNAme(Add<ui::Label>("lblFontNAme")),
      cmbFontName(Add<ui::ComboBox>("cmbFontName")),
      cmdOK(Add<ui::CommandButton>("cmdOK")),
      cmdCancel(Add<ui::CommandButton>("cmdCancel")) {
    MakeDialogForm(*this, "View Preferences", "vwp", ui::StartUpPosition::WindowsDefault, 2760, 3750, 7020, 1785);
    struct Row {
        ui::Label& label;
        ui::ComboBox& box;
        const char* caption;
        const char* key;
        int top;
    };
    for (const Row& r : {Row{lblFontColor, cmbFontColor, "Font &Color:", "vwpColor", 240},
                         Row{lblFontSize, cmbFontSize, "Font &Size:", "vwpSize", 720},
                         Row{lblFontNAme, cmbFontName, "Font &Name:", "vwpFont", 1200}}) {
        r.label.Caption(r.caption);
        r.label.Tag(r.key);
        r.label.Move(240, r.top, 1560, 255);
        r.box.Tag("x");
        r.box.Style(ui::ComboStyle::DropdownList);
        r.box.Move(1920, r.top, 3135, 315);
    }
    // The sort keeps FindFixedPitch() predictable, as it takes the first match in list order.
    cmbFontName.Sorted(true);
    cmdOK.Default(true);
    PlaceButton(cmdOK, "OK", "stdOK", 5280, 240, 1455);
    cmdCancel.Cancel(true);
    PlaceButton(cmdCancel, "Cancel", "stdCancel", 5280, 720, 1455);

    // A choice, by the user or from code, shows at once.
    cmbFontColor.OnClick.connect([this] { LiveApply(Choice::Color); });
    cmbFontSize.OnClick.connect([this] { LiveApply(Choice::Size); });
    cmbFontName.OnClick.connect([this] { LiveApply(Choice::Name); });
    // The text was already formatted by the live apply, so OK only records the choices. The
    // committed indexes become what a later Cancel returns to. The colour is saved as an index,
    // the font and the size as their texts, just as LoadPreferences() reads them.
    cmdOK.OnClick.connect([this] {
        confirmed_ = true;
        committedSize_ = cmbFontSize.ListIndex();
        committedColor_ = cmbFontColor.ListIndex();
        committedName_ = cmbFontName.ListIndex();
        if (settings_) {
            Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "SourceColor", std::to_string(cmbFontColor.ListIndex())); });
            Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "SourceFont", cmbFontName.Text()); });
            Try([&] { settings_->SaveSetting(kDefaultsApp, kDefaultsSection, "SourceSize", cmbFontSize.Text()); });
        }
        Hide();
    });
    cmdCancel.OnClick.connect([this] { Cancel(); });
    // The close box is turned into Cancel: the unload is stopped, the choices are reverted and the
    // form is only hidden. Any other reason for unloading goes through.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        Cancel();
    });
    // Lets go of the source view's control. From here on the live apply and both format passes
    // return at once.
    OnUnload.connect([this](std::int16_t&) { source_.reset(); });
}

frmViewAsProperties::~frmViewAsProperties() = default;

// -1 stands for no colour, which also covers the list index -1 of an empty selection.
std::int32_t frmViewAsProperties::EntryColor(int index) {
    return index >= 0 && index < 4 ? kColors[index].color : -1;
}

// The lists are loaded here, so each call goes back to the saved preferences and drops a choice
// that was not confirmed.
void frmViewAsProperties::Localize(CFramework& framework) {
    Try([&] { LoadPreferences(framework); });
    Try([&] {
        if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
    });
}

// The source view is bound before the lists are filled, because setting a ListIndex raises the
// click that formats the text. Loading the preferences therefore also applies them to the view.
// Each step stands alone, so a failing font list still leaves colours and sizes usable.
void frmViewAsProperties::LoadPreferences(CFramework& framework) {
    settings_ = framework.Settings();
    // Answers the fallback both when there is no settings store and when reading from it fails.
    auto setting = [&](const char* key, const std::string& fallback) {
        std::string value = fallback;
        Try([&] {
            if (settings_) value = settings_->GetSetting(kDefaultsApp, kDefaultsSection, key, fallback);
        });
        return value;
    };
    Try([&] {
        auto view = framework.SourceView();
        source_ = view ? std::make_unique<SourceView>(view) : nullptr;
    });
    const int c = SettingNumber(setting("SourceColor", "0"));
    Try([&] {
        cmbFontColor.Clear();
        for (const ColorEntry& e : kColors)
            cmbFontColor.AddItem(framework.Locale() ? framework.Locale()->LocalizeString(e.key, e.text) : e.text);
    });
    // An index outside the list, such as a saved 7 with four colours, selects Black.
    Try([&] { cmbFontColor.ListIndex(c >= 0 && c < cmbFontColor.ListCount() ? c : 0); });
    const std::string f = setting("SourceFont", kDefaultFont);
    // Loaded again after a change of locale, the lists must not hold every entry twice.
    Try([&] {
        cmbFontName.Clear();
        std::vector<std::string> names;
        if (framework.Fonts()) names = framework.Fonts()->Names();
        // unique() removes only neighbouring duplicates, so the names have to be sorted first even
        // though the box sorts its entries itself.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const auto& name : names) cmbFontName.AddItem(name);
    });
    // Tries the saved face, then the default one, then any fixed-pitch face, and last the first
    // entry.
    Try([&] {
        int at = FindEntry(cmbFontName, f);
        if (at < 0) at = FindEntry(cmbFontName, kDefaultFont);
        if (at < 0) at = FindFixedPitch(cmbFontName);
        cmbFontName.ListIndex(at < 0 ? 0 : at);
    });
    const int s = SettingNumber(setting("SourceSize", "10"));
    Try([&] {
        cmbFontSize.Clear();
        for (int size : kSizes) cmbFontSize.AddItem(std::to_string(size));
    });
    Try([&] {
        int at = FindSize(cmbFontSize, s);
        if (at < 0) at = FindSize(cmbFontSize, 10);
        cmbFontSize.ListIndex(at < 0 ? 0 : at);
    });
    // Until OK is pressed, the loaded choices are what Cancel goes back to.
    committedSize_ = cmbFontSize.ListIndex();
    committedColor_ = cmbFontColor.ListIndex();
    committedName_ = cmbFontName.ListIndex();
}

// Formats whatever is selected in the view at that moment, so callers select the text first. A
// list without a selection changes nothing, which leaves that property of the text as it was.
void frmViewAsProperties::SetChoice(SourceView& view, Choice choice) {
    switch (choice) {
        case Choice::Name:
            if (cmbFontName.ListIndex() >= 0) view.SelFontName(cmbFontName.Text());
            break;
        case Choice::Size:
            if (cmbFontSize.ListIndex() >= 0) view.SelFontSize(vb::CLng(Variant(cmbFontSize.Text())));
            break;
        case Choice::Color:
            if (EntryColor(cmbFontColor.ListIndex()) >= 0) view.SelColor(EntryColor(cmbFontColor.ListIndex()));
            break;
    }
}

// Gives the whole text one property. The selection is read first and put back last, and the format
// step has its own Try, so a control that refuses a font still gets its selection back.
void frmViewAsProperties::LiveApply(Choice choice) {
    if (!source_) return;
    SourceView& view = *source_;
    long start = 0, length = 0;
    Try([&] { start = view.SelStart(); });
    Try([&] { length = view.SelLength(); });
    Try([&] {
        view.SelStart(0);
        view.SelLength(vb::Len(view.Text()));
    });
    Try([&] { SetChoice(view, choice); });
    // The writer's selection comes back, not the whole text the format was given to.
    Try([&] {
        view.SelStart(start);
        view.SelLength(length);
    });
}

// Unlike LiveApply(), sets all three properties in one pass and also covers the position after the
// last character, where new text would be typed.
void frmViewAsProperties::ApplySourceFormat() {
    if (!source_) return;
    SourceView& view = *source_;
    long start = 0, length = 0;
    Try([&] { start = view.SelStart(); });
    Try([&] { length = view.SelLength(); });
    // Five characters more, so the position after the text takes the format too.
    Try([&] { view.Text(view.Text() + "EXTRA"); });
    Try([&] {
        view.SelStart(0);
        view.SelLength(vb::Len(view.Text()));
        // The longer length is meant to reach past the last character. If the control refuses it,
        // the selection of the whole text made just before still stands.
        view.SelLength(vb::Len(view.Text()) + 2);
    });
    Try([&] { SetChoice(view, Choice::Color); });
    Try([&] { SetChoice(view, Choice::Name); });
    Try([&] { SetChoice(view, Choice::Size); });
    // Takes off the five letters of "EXTRA" again: a text of 20 characters grew to 25 and returns
    // to 20.
    Try([&] {
        const std::string text = view.Text();
        view.Text(vb::Left(text, vb::Len(text) - 5));
    });
    // Comes last because the steps before it replace the text and select all of it.
    Try([&] { view.SelStart(start); });
    Try([&] { view.SelLength(length); });
}

// Sets the lists from the format at the current selection and, through Choose(), gives that format
// to the whole text. LiveApply() restores the selection each time, so all three properties are
// read at the same place. A font or size the lists do not offer is skipped.
void frmViewAsProperties::ReadSourceFormat() {
    if (!source_) return;
    SourceView& view = *source_;
    Try([&] {
        const int at = FindEntry(cmbFontName, view.SelFontName());
        if (at >= 0) Choose(cmbFontName, at, Choice::Name);
    });
    Try([&] {
        const int at = FindSize(cmbFontSize, view.SelFontSize());
        if (at >= 0) Choose(cmbFontSize, at, Choice::Size);
    });
    Try([&] {
        const std::int32_t colour = view.SelColor();
        // A colour outside the table counts as Black, so the text takes that colour too.
        int at = 0;
        for (int i = 0; i < 4; ++i)
            if (kColors[i].color == colour) at = i;
        Choose(cmbFontColor, at, Choice::Color);
    });
}

// A changed index raises the list's click, which applies the choice. With the index already right
// nothing would change, so the format is applied directly.
void frmViewAsProperties::Choose(ui::ComboBox& box, int index, Choice choice) {
    if (box.ListIndex() == index) LiveApply(choice);
    else box.ListIndex(index);
}

// Setting the lists back undoes the live changes: with size 10 committed (index 4) and 14 tried
// out (index 7), index 4 returns and the text is 10 again. The full pass afterwards covers lists
// whose index did not move and the position after the text.
void frmViewAsProperties::Cancel() {
    confirmed_ = false;
    Try([&] { cmbFontSize.ListIndex(committedSize_); });
    Try([&] { cmbFontColor.ListIndex(committedColor_); });
    Try([&] { cmbFontName.ListIndex(committedName_); });
    ApplySourceFormat();
    Hide();
}

}  // namespace scrivane
