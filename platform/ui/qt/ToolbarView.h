// ToolbarView.h - the Qt view of a toolbar engine (platform/ui/BarEngine.h): draws its docked
// bands (toolbars and menu bars by dock line, status bars at the bottom, floating bands in a
// titled frame) with their buttons, list boxes, text boxes and separators, and turns the user's
// clicks, list picks and typing into the engine's events. A popup band is shown as a menu.
//
// The view rebuilds its widgets after the engine repaints, at the next turn of the event loop,
// so a handler that changes the bars while a click is being handled never pulls the clicked
// widget away under itself; a list's pick and a text box's Enter reach the engine only once the
// widget's signal has returned, since the command may open a dialog whose event loop runs that
// rebuild. A view goes before its engine. Once a list's pick is done, the keys go back to where
// the user was typing before the list took them (the page the pick was for), not to the list.
//
// A right click on the bars offers the toolbars to show or hide and the engine's customize
// entry. In customize mode a strip below the bars offers the customization dialog, reset and
// the mode's end; a press on a tool picks it, a drag moves it to the place under the pointer on
// the same or another toolbar (a marker shows where), a release off the bars removes it, a
// double click asks for the dialog, and a press on a band's free room picks the band.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/BarEngine.h"

class QMenu;

namespace platform::ui::qt {

class ToolbarView : public QWidget {
public:
    explicit ToolbarView(BarEngine& engine, QWidget* parent = nullptr);
    ~ToolbarView() override;

    // The widget that shows `tool` on `band`; null when none is shown.
    QWidget* widgetOf(const std::string& band, const std::string& tool) const;
    // Every tool shown now, "band\ttool" with its widget, band by band in the order shown.
    const std::vector<std::pair<std::string, QWidget*>>& shownTools() const { return widgets_; }
    // Builds the widgets again now (tests call it instead of waiting for the loop); while a tool
    // is dragged, once the drag is over.
    void rebuild();
    // The menu of the popup or of the right click being shown, while it is shown.
    QMenu* shownPopup() const { return popup_; }
    // The band's frame; null when the band is not shown.
    QWidget* bandWidget(const std::string& band) const;
    // The customize mode's strip and the drop-place marker (null when not shown).
    QWidget* customizeStrip() const { return strip_; }
    QWidget* dropMarker() const { return marker_; }

    // The picture of a tool's image name (a bitmap name of the control, or a picture file whose
    // transparent colour is masked out); 16 x 16 at most.
    static QPixmap picture(const std::string& image, std::int32_t transparentColor);

    // The picture a tool is drawn with, from its name and image name (the image name itself when
    // not set): the owner of the bars may show its own pictures for its commands.
    std::function<std::string(const std::string& tool, const std::string& image)> pictureOf;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct ToolDrag {
        std::string band;
        std::int32_t index = 0;  // from 1 in the band's tools
        QPoint pressedAt;
        bool moving = false;
    };
    // Runs the engine's side of a list's pick or a text box's Enter once the widget's signal has
    // returned (a command may open a dialog and rebuild the bars, that widget with them).
    void afterSignal(std::function<void()> act);
    // The focus back from the bars (a list picked from) to typedAt_, where it was before.
    void giveFocusBack();
    void scheduleRebuild();
    void makeStrip(QWidget* parent);
    bool customizeMouse(QWidget* w, QMouseEvent* e);
    // The band under a point of the screen and the place (from 1; 0 the end) the pointer is at.
    Band* dropPlace(const QPoint& global, std::int32_t& position, QRect* marker) const;
    QWidget* makeBand(Band& band, QWidget* parent);
    QWidget* makeTool(Band& band, BarTool& tool, QWidget* parent);
    void present(Band& band, std::optional<std::int32_t> x, std::optional<std::int32_t> y);

    BarEngine& engine_;
    QWidget* content_ = nullptr;
    QMenu* popup_ = nullptr;
    bool pending_ = false;
    std::vector<std::pair<std::string, QWidget*>> widgets_;  // "band\ttool" -> widget
    std::vector<std::pair<std::string, QWidget*>> bandWidgets_;
    std::map<QObject*, std::string> customizing_;  // tool widgets in customize mode -> "band\ttool"
    QWidget* strip_ = nullptr;
    QWidget* marker_ = nullptr;
    ToolDrag drag_;
    bool deferred_ = false;
    QPointer<QWidget> typedAt_;  // the widget of the window outside the bars that had the focus last
    platform::com::EventSource<>::Token repaint_ = 0, redraw_ = 0;
};

}  // namespace platform::ui::qt
