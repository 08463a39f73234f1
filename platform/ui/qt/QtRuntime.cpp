// QtRuntime.cpp - the Qt application of a program, its message boxes and file dialogs.
#include "platform/ui/qt/QtRuntime.h"

#include "platform/ui/qt/KeysHome.h"

#include <QColorDialog>
#include <QTimer>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

namespace platform::ui::qt {

namespace {

// Runs a desktop dialog as one of the window that has the keys, and gives them back to it after.
int RunOwned(QDialog& dialog) {
    // Read before exec, because once the dialog runs it holds the keyboard itself and the former
    // owner could no longer be found.
    QWidget* owner = KeysHome::OwnerNow();
    KeysHome::BelongTo(dialog, owner);
    const int result = dialog.exec();
    // The dialog object belongs to the caller and lives on after this, so the chosen text, file or
    // colour can still be read from it once the keys are back with the owner.
    dialog.hide();
    KeysHome::Return(owner);
    return result;
}

}  // namespace

// Keeps QApplication out of the header. QApplication holds argc by reference, so the caller's argc
// and argv have to outlive the runtime.
struct QtRuntime::App {
    App(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
};

// Members are built in the order of their declaration, which puts app_ first: Qt needs the
// application object before a widget is made.
QtRuntime::QtRuntime(int& argc, char** argv)
    : app_(std::make_unique<App>(argc, argv)), loop_(std::make_unique<QtMessageLoop>()),
      prompt_(std::make_shared<QtPrompt>()), chooser_(std::make_shared<QtFileChooser>()),
      colors_(std::make_shared<QtColorChooser>()), fonts_(std::make_shared<QtFontList>()) {}

// Defined here and not in the header because unique_ptr can delete App only where the type is
// complete.
QtRuntime::~QtRuntime() {
    loop_.reset();  // views and timers before the application
}

// Static, so a program can ask before it builds a QtRuntime; a QApplication that finds no display
// ends the process. A variable that is set but empty counts as not set.
bool QtRuntime::HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// There is no deadline, so only the visibility of the forms ends the loop. Show the first form
// before calling this, since with none visible the condition already holds at the start.
int QtRuntime::Run() {
    loop_->RunUntil([this] { return !loop_->AnyFormVisible(); });
    return 0;
}

std::vector<std::string> QtFontList::Names() const {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
    return names;
}

// Cancel and an accepted empty text both answer an empty string, so a caller can't tell them
// apart.
std::string QtPrompt::inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
    QInputDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(defaultText));
    const bool ok = RunOwned(dialog) == QDialog::Accepted;
    return ok ? dialog.textValue().toStdString() : std::string();
}

// The style packs two choices: bits 4 to 7 pick the icon and bits 0 to 3 the set of buttons. A
// style of 0x34 splits into 0x30 for the icon and 0x4 for the buttons. An unknown icon shows none;
// an unknown set shows OK alone.
std::int32_t QtPrompt::messageBox(const std::string& prompt, std::int32_t style, const std::string& title) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(prompt));
    switch (style & 0xF0) {
        case mb::IconStop: box.setIcon(QMessageBox::Critical); break;
        case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
        case mb::IconExclamation: box.setIcon(QMessageBox::Warning); break;
        case mb::IconInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Choice {
        const char* text;
        QMessageBox::ButtonRole role;
        std::int32_t answer;
    };
    std::vector<Choice> choices;
    switch (style & 0xF) {
        case mb::OKCancel: choices = {{"OK", QMessageBox::AcceptRole, button::OK}, {"Cancel", QMessageBox::RejectRole, button::Cancel}}; break;
        case mb::AbortRetryIgnore:
            choices = {{"&Abort", QMessageBox::RejectRole, button::Abort},
                       {"&Retry", QMessageBox::AcceptRole, button::Retry},
                       {"&Ignore", QMessageBox::AcceptRole, button::Ignore}};
            break;
        case mb::YesNoCancel:
            choices = {{"&Yes", QMessageBox::YesRole, button::Yes},
                       {"&No", QMessageBox::NoRole, button::No},
                       {"Cancel", QMessageBox::RejectRole, button::Cancel}};
            break;
        case mb::YesNo: choices = {{"&Yes", QMessageBox::YesRole, button::Yes}, {"&No", QMessageBox::NoRole, button::No}}; break;
        case mb::RetryCancel: choices = {{"&Retry", QMessageBox::AcceptRole, button::Retry}, {"Cancel", QMessageBox::RejectRole, button::Cancel}}; break;
        default: choices = {{"OK", QMessageBox::AcceptRole, button::OK}}; break;
    }
    // Pairs each button with its answer. With buttons added by hand, the result of exec says
    // nothing usable, so the answer is found by comparing clickedButton with these pointers.
    std::vector<std::pair<QAbstractButton*, std::int32_t>> buttons;
    for (const Choice& c : choices) buttons.emplace_back(box.addButton(c.text, c.role), c.answer);
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    RunOwned(box);
    for (auto& [b, answer] : buttons)
        if (box.clickedButton() == b) return answer;
    // Closed with Escape or the close box: the cancelling answer, else the default button's.
    for (const Choice& c : choices)
        if (c.answer == button::Cancel || c.answer == button::No) return c.answer;
    // Reached by sets that have neither Cancel nor No, such as Abort, Retry and Ignore.
    return defaultButton(style);
}

// Answers nullopt when the user cancels or no file is selected; otherwise the first selected file
// and the number of the filter in use.
std::optional<FileChoice> QtFileChooser::choose(const FileDialogRequest& request) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.title), QString::fromStdString(request.initDir));
    // Qt wants the patterns in brackets with spaces between them, so "Pictures" with "*.bmp;*.dib"
    // becomes "Pictures (*.bmp *.dib)".
    QStringList filters;
    for (auto& [description, pattern] : splitFilter(request.filter))
        filters << QString::fromStdString(description + " (" + pattern + ")").replace(';', ' ');
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The request counts filters from 1. A number outside the list leaves Qt's own choice of
        // filter in place.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (request.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!(request.flags & cdl::OverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.flags & cdl::FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (RunOwned(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // indexOf counts from 0 and gives -1 when nothing matches, so the answer is 1 for the first
    // filter and 0 when there are none.
    return FileChoice{dialog.selectedFiles().front().toStdString(),
                      static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

}  // namespace platform::ui::qt

namespace platform::ui::qt {

namespace {
// Red sits in the lowest byte, then green, then blue: 0xFF8000 is red 0, green 128, blue 255. The
// top byte is ignored.
QColor fromOle(std::int32_t ole) { return QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF); }
// The inverse of fromOle for the three channels; alpha is dropped.
std::int32_t toOle(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void prepare(QColorDialog& dialog, const ColorRequest& request) {
    // The dialog's custom colours are the process's; they are the request's while it runs.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, fromOle(request.custom[static_cast<std::size_t>(i)]));
    dialog.setCurrentColor(fromOle(request.initial));
    dialog.setWindowTitle(QString::fromStdString(request.title.empty() ? std::string("Color") : request.title));
}

}  // namespace

std::optional<ColorChoice> QtColorChooser::choose(const ColorRequest& request) {
    QColorDialog dialog;
    prepare(dialog, request);
    // The zero timer fires from the event loop that exec starts, so the callback meets a running
    // dialog and can answer it. With the dialog as its context, the call is dropped if the dialog
    // goes first.
    if (Shown) QTimer::singleShot(0, &dialog, [this, &dialog] { Shown(&dialog); });
    if (RunOwned(dialog) != QDialog::Accepted) return std::nullopt;
    ColorChoice choice;
    choice.color = toOle(dialog.selectedColor());
    // The user may have changed the custom colours, so all 16 are read back for the caller. A
    // cancelled dialog returns before this and reports none.
    for (int i = 0; i < 16; ++i) choice.custom[static_cast<std::size_t>(i)] = toOle(QColorDialog::customColor(i));
    return choice;
}

}  // namespace platform::ui::qt
