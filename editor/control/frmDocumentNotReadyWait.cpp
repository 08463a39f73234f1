// frmDocumentNotReadyWait.cpp - the layout and the two buttons of the document-not-ready question.
#include "editor/control/frmDocumentNotReadyWait.h"

#include <memory>

namespace scrivane {

namespace ui = platform::ui;

// Builds the whole dialog in code and wires its two buttons to one stored answer. Each button sets
// the answer and then hides the form, so the object outlives the question and the caller reads the
// answer from it afterwards.
frmDocumentNotReadyWait::frmDocumentNotReadyWait(ui::MessageLoop& loop) : Form(loop) {
    Caption("The Document Is Not Ready");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 6030, 3195);

    Frame1.Caption("Extreme Document Load Time:");
    Frame1.Move(60, 60, 5895, 2535);
    ldlNotReadyDesc.Caption(
        "The document is in the process of resolving links.  While this is occuring, the document may not be fully "
        "available for retrieval.");
    ldlNotReadyDesc.WordWrap(true);
    // The three labels are children of Frame1 and stack without overlap: this one ends at 360 +
    // 735 = 1095, the next runs from 1200 to 1815, and the last from 1920 to 2355, inside the
    // frame's height of 2535.
    ldlNotReadyDesc.Move(120, 360, 5655, 735);
    ldlWarnng.Caption(
        "During this process some portions of the document may not be available.  If this operation continues some "
        "items may be lost.");
    ldlWarnng.WordWrap(true);
    ldlWarnng.Move(120, 1200, 5655, 615);
    lblContinueQuestion.Caption("Do you wish to wait up to two (2) minutes for the document to complete?");
    lblContinueQuestion.WordWrap(true);
    lblContinueQuestion.TextAlign(ui::Alignment::Center);
    // A font object of its own, so that only the question turns bold.
    auto bold = std::make_shared<ui::Font>();
    bold->bold = true;
    lblContinueQuestion.Font(bold);
    lblContinueQuestion.Move(120, 1920, 5655, 435);

    OKButton.Caption("Wait for Document");
    OKButton.Move(638, 2700, 2235, 375);
    OKButton.Default(true);
    CancelButton.Caption("Do not wait");
    // The pair is centred: 638 is left free on the left, and 6030 - (3158 + 2235) = 637 on the
    // right.
    CancelButton.Move(3158, 2700, 2235, 375);
    CancelButton.Cancel(true);
    OKButton.OnClick.connect([this] {
        pleaseWait_ = true;
        Hide();
    });
    CancelButton.OnClick.connect([this] {
        pleaseWait_ = false;
        Hide();
    });
}

}  // namespace scrivane
