// BarEngine.h - the toolbar and menu engine: bands (toolbars, menu bars, popups, status bars)
// that show tools (buttons, list boxes, text boxes, separators), held as plain objects so that
// code and tests drive it without a screen; a view (platform/ui/qt/ToolbarView.h) draws it and
// turns the user's clicks, picks and typing into the engine's events.
//
// Tool definitions live in the engine's tool list, one per name; a band holds references to
// definitions, so a tool standing on two bands is one object. Every call that can fail raises a
// ComError; callers trap it. The layout (bands with their tools) is saved to a text file of the
// engine's own and loaded back; a file that is not such a layout is refused whole and the
// engine keeps what it had.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace platform::ui {

// Control kinds of a tool.
enum class ToolKind : std::int16_t { Button = 0, ListBox = 2, TextBox = 3, Separator = 5 };

// One entry of a list tool (named apart from the list view's item, which is another type).
struct BarListItem {
    std::string text;
    std::int32_t data = 0;
};

struct BarTool {
    std::int32_t number = 0;
    std::string name, caption, toolTip, description, category;
    ToolKind kind = ToolKind::Button;
    std::int16_t style = 0;             // 1 caption only, 2 picture only, 3 and 4 picture with caption
    std::int16_t captionAlignment = 0;  // 1 left, 2 right, 3 top, 4 bottom, 5 centre
    bool checked = false, enabled = true, visible = true;
    std::string text;
    std::string picture[2];              // kind 0 normal, kind 1 check mark: resource name or file path
    std::int32_t transparentColor = 0x00C0C0C0;
    std::int32_t boxWidth = 1200, listWidth = 1200, dropDownLines = 0;
    std::int32_t left = 0, top = 0, height = 0;  // set by the layout
    std::vector<BarListItem> items;
    std::int32_t listIndex = -1;
    std::int16_t sorted = 0;             // 2 sorted, 0 not

    // The list's last added item, -1 when empty.
    std::int32_t lastAdded = -1;
    void addItem(const std::string& itemText);
    std::int32_t width() const;          // twips the tool takes on a band
};

using ToolRef = std::shared_ptr<BarTool>;

enum class BandKind : std::int16_t { Toolbar = 0, MenuBar = 1, Popup = 2, StatusBar = 3 };

struct Band {
    std::string name, caption;
    BandKind kind = BandKind::Toolbar;
    std::int32_t flags = 0;
    std::int16_t dockingArea = 0;  // 0, 1 horizontal; 2, 3 vertical; 4 floating; 5 further
    std::int16_t dockLine = 0;
    std::int32_t dockOffset = 0;
    bool visible = true, wrapTools = false, allowCustomize = false;
    std::int16_t tabSetting = 0;
    std::int32_t width = 0, height = 0;  // set by the layout
    std::vector<ToolRef> tools;
    std::vector<std::shared_ptr<Band>> children;

    ToolRef tool(std::string_view toolName) const;  // null when absent
    // Position n (from 1) puts the tool n-th; 0, -1 or past the end: at the end.
    void insert(ToolRef t, std::int32_t position);
    bool remove(std::string_view toolName);
};

using BandRef = std::shared_ptr<Band>;

class BarEngine {
public:
    // Bands and tools by name or index from 0; each raises 5 when absent.
    Band& band(std::string_view name) const;
    Band& band(std::int32_t index) const;
    BarTool& tool(std::string_view name) const;
    BarTool& tool(std::int32_t index) const;
    BandRef findBand(std::string_view name) const;  // null when absent
    ToolRef findTool(std::string_view name) const;
    std::int32_t bandCount() const { return static_cast<std::int32_t>(bands_.size()); }
    std::int32_t toolCount() const { return static_cast<std::int32_t>(tools_.size()); }
    const std::vector<BandRef>& bands() const { return bands_; }
    const std::vector<ToolRef>& tools() const { return tools_; }
    ToolRef toolRef(const BarTool& t) const;

    Band& addBand(const std::string& name);
    BarTool& addTool(std::int32_t number, const std::string& name);
    void removeBand(std::string_view name);
    void removeBand(std::int32_t index);
    void removeAllBands() { bands_.clear(); }
    void removeTool(std::string_view name);
    void removeTool(std::int32_t index);
    void removeAllTools() { tools_.clear(); }

    // The band the user last acted in; empty name when none.
    std::string activeBand;
    bool showToolTips = false;
    bool visible = true;
    std::int32_t width = 9600, height = 3825;
    std::string customizeText = "Customize...";
    // The texts of the customize mode's own strip.
    std::string customizeHint = "Drag tools within and between the toolbars; drag a tool off the bars to remove it.";
    std::string customizeCommandsText = "&Commands...", customizeResetText = "&Reset", customizeDoneText = "&Done";
    // The font of the bands' captions and of the list and text boxes.
    platform::ui::Font font;
    bool fontStrikethrough = false;

    // Recompute the layout (band and tool sizes, tool positions), then repaint.
    void recalcLayout();
    void refresh();
    void redrawTool(const BarTool& t);
    // Shows a band as a popup; the presenter (a view, or a test) shows it and returns when it
    // is closed. Without a presenter nothing is shown.
    void showPopup(Band& b, std::optional<std::int32_t> x = {}, std::optional<std::int32_t> y = {});
    std::function<void(Band&, std::optional<std::int32_t>, std::optional<std::int32_t>)> popupPresenter;

    // The layout file: written whole, read whole; `loadLayout` raises 321 "Invalid file format"
    // for a file that is not a layout of this engine and changes nothing then.
    void saveLayout(const std::string& path) const;
    void loadLayout(const std::string& path);
    // Whether `path` holds a layout this engine can load.
    static bool isLayoutFile(const std::string& path);

    // What the user does, as the view reports it.
    void clickTool(BarTool& t, Band* on = nullptr);       // a button pressed or a menu entry chosen
    void changeTool(BarTool& t, Band* on = nullptr);      // a list pick or typing committed
    void setBandVisible(Band& b, bool shown);             // the user showed or hid a band
    void actIn(Band& b);                                  // the user acted in a band

    // Customize mode: the user rearranges the toolbars. Entered from the bars' own menu (the
    // entry of `customizeText`, offered only while that text is not empty) and left by the user.
    // Inside it a click on a tool picks it instead of running it, and tools are dragged within a
    // band, from one band to another and off the bars. Only toolbar bands take part.
    bool customizing() const { return customizing_; }
    void beginCustomize();                                      // event 30
    void endCustomize();                                        // event 23
    void requestCustomizeDialog();                              // event 37: the owner's own dialog
    void requestCustomize();                                    // event 21: the same, from the menu
    void resetLayout();                                         // event 2: the built-in bars back
    void openTool(BarTool& t, Band* on = nullptr);              // a double click on a tool: 37
    void pickBand(Band& b);                                     // event 31
    // A drag of the tool at `index` (from 1) of `from` began (event 19).
    bool beginToolDrag(Band& from, std::int32_t index);
    // Drops the tool at `index` of `from` before `position` (from 1; 0 or past the end: at the
    // end) of `to`; a null `to` is off the bars, and the tool leaves its band. Reports event 20
    // for the band it left, 10 for the band it joined and 43 for the tool. False (nothing
    // changed) outside customize mode, for a band that is not a toolbar, or a tool a band holds
    // already. A tool stays defined in the engine when it leaves every band.
    bool dropTool(Band& from, std::int32_t index, Band* to, std::int32_t position);
    // Docks or floats a band (11, then 28 when it docks from floating or 29 when it floats, then 27).
    bool moveBand(Band& b, std::int16_t dockingArea, std::int16_t dockLine, std::int32_t dockOffset);
    static bool customizable(const Band& b) { return b.kind == BandKind::Toolbar; }

    Event<BarTool&> OnToolClick;          // the engine's event 1
    Event<BarTool&> OnToolChange;         // event 6
    Event<Band&> OnBandShown;             // event 7
    Event<Band&> OnBandHidden;            // event 8
    Event<> OnActiveBandChanged;          // event 9
    Event<> OnRepaint;                    // the layout changed: views draw again
    Event<BarTool&> OnToolRedraw;
    Event<> OnResetLayout;                // event 2
    Event<Band&> OnBandToolsChanged;      // event 10: a tool joined the band or moved in it
    Event<Band&> OnBandMoved;             // event 11
    Event<BarTool&, Band&> OnToolDragBegin;  // event 19
    Event<Band&> OnToolLeftBand;          // event 20
    Event<> OnCustomizeRequest;           // event 21
    Event<> OnCustomizeEnd;               // event 23
    Event<> OnDockChanged;                // event 27
    Event<Band&> OnBandDocked;            // event 28
    Event<Band&> OnBandFloated;           // event 29
    Event<> OnCustomizeBegin;             // event 30
    Event<Band&> OnBandPicked;            // event 31
    Event<> OnCustomizeDialogRequest;     // event 37
    Event<BarTool&> OnToolPicked;         // event 39
    Event<BarTool&, Band&> OnToolDropped; // event 43

private:
    bool customizing_ = false;
    std::vector<BandRef> bands_;
    std::vector<ToolRef> tools_;
};

}  // namespace platform::ui
