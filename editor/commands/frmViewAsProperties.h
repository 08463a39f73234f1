// frmViewAsProperties.h - frmViewAsProperties, the source view's preferences ("View
// Preferences"): the colour, size and font in which the HTML source view shows the document.
//
// The view-as feature of the source views loads the dialog once (through CFramework::LoadForm),
// calls Init with itself and shows it on its command; it calls ApplySourceFormat after it put
// text into the source view and ReadSourceFormat after an undo there. Each choice is applied at
// once to the whole text of the source view; OK keeps the choices and saves them for the user
// (Scrivane/Defaults "SourceColor", "SourceFont", "SourceSize"), Cancel and the close box go back
// to the choices as they were. The lists and choices stay between showings.
//
// The source view is the hub's source-view control, reached through the six properties Text,
// SelStart, SelLength, SelFontName, SelFontSize and SelColor (a rich-text box directly, a hosted
// control by name); a step it refuses is skipped, so a control without one of them simply does
// not take that part. The font list is the fonts installed on the machine (the hub's font list).
#pragma once

#include <cstdint>
#include <memory>

#include "editor/foundation/FrameworkForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"

namespace platform::win32 {
class Registry;
}

namespace scrivane {

class IFeature;

class frmViewAsProperties : public platform::ui::Form, public IFrameworkForm {
public:
    explicit frmViewAsProperties(platform::ui::MessageLoop* loop = nullptr);
    ~frmViewAsProperties() override;

    // Receives the view-as feature and does nothing with it.
    void Init(IFeature* /*viewAs*/) {}
    bool Cancelled() const { return !confirmed_; }
    // The three choices on the whole source text (and the position after it); the selection as
    // it was.
    void ApplySourceFormat();
    // The entries that match the source view's current format (a mixed colour reads as Black).
    void ReadSourceFormat();
    // Loads the preferences and the lists, then translates the dialog.
    void Localize(CFramework& framework) override;

    // The OLE colour of a colour entry; -1 outside 0-3.
    static std::int32_t EntryColor(int index);

    platform::ui::Label& lblFontColor;
    platform::ui::ComboBox& cmbFontColor;
    platform::ui::Label& lblFontSize;
    platform::ui::ComboBox& cmbFontSize;
    platform::ui::Label& lblFontNAme;
    platform::ui::ComboBox& cmbFontName;
    platform::ui::CommandButton& cmdOK;
    platform::ui::CommandButton& cmdCancel;

private:
    class SourceView;
    enum class Choice { Color, Size, Name };
    void LoadPreferences(CFramework& framework);
    void LiveApply(Choice choice);
    void SetChoice(SourceView& view, Choice choice);
    // Chooses the entry; the entry already chosen is applied again.
    void Choose(platform::ui::ComboBox& box, int index, Choice choice);
    void Cancel();

    std::unique_ptr<SourceView> source_;
    platform::win32::Registry* settings_ = nullptr;
    int committedName_ = 0, committedColor_ = 0, committedSize_ = 0;
    bool confirmed_ = false;
};

}  // namespace scrivane
