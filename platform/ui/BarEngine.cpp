// BarEngine.cpp - bands, tools, their layout and the layout file of the toolbar engine.
#include "platform/ui/BarEngine.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/com/ComError.h"

namespace platform::ui {

namespace {

// Keeps the bands and tools of a toolbar in memory, computes their sizes and positions, turns user
// actions into events, and saves or loads everything as tab-separated text. Bands share the tool
// objects of the engine's list, so an edit to a tool shows on each band that holds it. Saving
// writes tools before bands, because loading resolves a band's tools by name among those already
// read. Dragging, moving, showing and loading end in refresh, which lays out and then raises the
// repaint event. Adding or removing bands and tools does not, so the caller refreshes afterwards.
constexpr const char* kLayoutHeader = "ScrivaneBarLayout 1";
constexpr std::int32_t kInvalidFileFormat = 321;

// Being noreturn, it lets the lookups below dereference right after their check without an else
// branch.
[[noreturn]] void absent() { platform::com::raise(platform::com::err::InvalidProcedureCall); }

// Tabs and line ends inside a value would break the line-per-record file: they are escaped.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        // The backslash must be escaped as well, or a value holding a backslash followed by the
        // letter t would come back as a tab.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses escape and returns false for a sequence that escape cannot produce; out may then hold a
// partial value.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps to the character after the backslash; a backslash that ends the field has none, so
        // the field is refused.
        if (++i == s.size()) return false;
        switch (s[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// Runs before unescaping, while a tab can only be a separator. Empty fields are kept, and an empty
// line gives one empty field, so the result has at least one entry and parse can read f[0]
// unchecked.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Accepts a value only if the whole text is a number that fits 32 bits. The range test matters
// where long is 64 bits wide; where it is 32, stol throws instead, as it does for empty text, and
// the catch turns both into false. On failure out is untouched.
bool number(const std::string& s, std::int32_t& out) {
    try {
        std::size_t used = 0;
        long v = std::stol(s, &used);
        if (used != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

std::string joinLine(const std::string& tag, std::initializer_list<std::string> values) {
    std::string line = tag;
    for (const auto& v : values) line += "\t" + escape(v);
    return line;
}

std::string n(std::int64_t v) { return std::to_string(v); }

// The field order here must match the indexes parse uses for "band" and "child" lines. Tools are
// written before the children because a "place" line belongs to the band line most recently read;
// after a child's line, it would land in the child.
void writeBand(std::ostream& out, const Band& b, const char* tag) {
    out << joinLine(tag, {b.name, b.caption, n(static_cast<int>(b.kind)), n(b.flags), n(b.dockingArea), n(b.dockLine),
                          n(b.dockOffset), n(b.visible), n(b.wrapTools), n(b.allowCustomize), n(b.tabSetting)})
        << "\n";
    for (const auto& t : b.tools) out << joinLine("place", {t->name}) << "\n";
    for (const auto& c : b.children) writeBand(out, *c, "child");
}

// A layout is built here, apart from the engine, so a file refused halfway leaves the engine's
// lists alone.
struct Parsed {
    std::vector<ToolRef> tools;
    std::vector<BandRef> bands;
};

// Reads a whole layout; nullopt for anything that is not one.
std::optional<Parsed> parse(const std::string& path) {
    // Binary mode keeps line ends as they are, so a file converted to CRLF fails the header
    // comparison.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    if (!std::getline(in, line) || line != kLayoutHeader) return std::nullopt;
    Parsed p;
    BandRef current;  // the band that "place" and "child" lines belong to
    BandRef top;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return std::nullopt;  // nothing may follow the end mark
        auto raw = split(line);
        std::vector<std::string> f(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (!unescape(raw[i], f[i])) return std::nullopt;
        const std::string& tag = f[0];
        std::vector<std::int32_t> v;
        // Converts fields from up to but not including to, keeping the same index in v as in f.
        // Callers test f.size() first, since the fields are read without a bounds check.
        auto numbers = [&](std::size_t from, std::size_t to) {
            v.assign(f.size(), 0);
            for (std::size_t i = from; i < to; ++i)
                if (!number(f[i], v[i])) return false;
            return true;
        };
        if (tag == "tool") {
            std::int32_t num = 0;
            // 22 fields: the tag, the number, five texts in 2 to 6, twelve numbers in 7 to 18,
            // then two pictures and the text. A field added in saveLayout must change this count
            // and the indexes below. Position and height are not stored, as loadLayout recomputes
            // them.
            if (f.size() != 22 || !number(f[1], num) || !numbers(7, 19)) return std::nullopt;
            auto t = std::make_shared<BarTool>();
            t->number = num;
            t->name = f[2], t->caption = f[3], t->toolTip = f[4], t->description = f[5], t->category = f[6];
            t->kind = static_cast<ToolKind>(v[7]);
            // The cast accepts any number, so values without an enumerator, such as 1 or 4, are
            // refused here.
            if (v[7] != 0 && v[7] != 2 && v[7] != 3 && v[7] != 5) return std::nullopt;
            t->style = static_cast<std::int16_t>(v[8]);
            t->captionAlignment = static_cast<std::int16_t>(v[9]);
            t->checked = v[10] != 0, t->enabled = v[11] != 0, t->visible = v[12] != 0;
            t->transparentColor = v[13], t->boxWidth = v[14], t->listWidth = v[15], t->dropDownLines = v[16];
            t->listIndex = v[17], t->sorted = static_cast<std::int16_t>(v[18]);
            t->picture[0] = f[19], t->picture[1] = f[20], t->text = f[21];
            p.tools.push_back(t);
        } else if (tag == "item") {
            std::int32_t data = 0;
            if (f.size() != 3 || p.tools.empty() || !number(f[2], data)) return std::nullopt;
            // Entries are appended directly rather than through addItem, so the list keeps the
            // order in the file.
            p.tools.back()->items.push_back({f[1], data});
            p.tools.back()->lastAdded = static_cast<std::int32_t>(p.tools.back()->items.size()) - 1;
        } else if (tag == "band" || tag == "child") {
            // The size test comes first, so the number conversion and v[3] stay within the line's
            // 12 fields.
            if (f.size() != 12 || !numbers(3, 12) || v[3] < 0 || v[3] > 3) return std::nullopt;
            auto b = std::make_shared<Band>();
            b->name = f[1], b->caption = f[2], b->kind = static_cast<BandKind>(v[3]), b->flags = v[4];
            b->dockingArea = static_cast<std::int16_t>(v[5]), b->dockLine = static_cast<std::int16_t>(v[6]);
            b->dockOffset = v[7], b->visible = v[8] != 0, b->wrapTools = v[9] != 0, b->allowCustomize = v[10] != 0;
            b->tabSetting = static_cast<std::int16_t>(v[11]);
            if (tag == "band") {
                p.bands.push_back(b);
                top = b;
            } else {
                // A child needs a band line before it; it joins that band and then becomes
                // current, so the following "place" lines fill the child.
                if (!top) return std::nullopt;
                top->children.push_back(b);
            }
            current = b;
        } else if (tag == "place") {
            if (f.size() != 2 || !current) return std::nullopt;
            // Only tools already read can be placed. The band receives the same shared object as
            // the tool list, not a copy.
            auto it = std::find_if(p.tools.begin(), p.tools.end(), [&](const ToolRef& t) { return t->name == f[1]; });
            if (it == p.tools.end()) return std::nullopt;
            current->tools.push_back(*it);
        } else if (tag == "end" && f.size() == 1) {
            ended = true;
        } else {
            return std::nullopt;
        }
    }
    if (!ended) return std::nullopt;  // a cut-off file
    return p;
}

}  // namespace

void BarTool::addItem(const std::string& itemText) {
    items.push_back({itemText, 0});
    if (sorted == 2) {
        // The new entry sits at the end, so the search covers only those before it, which must
        // already be in order. With "a", "c" and a new "b", pos is index 1, the rotation gives
        // "a", "b", "c", and lastAdded becomes 1. An equal text goes after the existing ones.
        auto pos = std::upper_bound(items.begin(), items.end() - 1, items.back(),
                                    [](const BarListItem& a, const BarListItem& b) { return a.text < b.text; });
        auto idx = pos - items.begin();
        std::rotate(pos, items.end() - 1, items.end());
        lastAdded = static_cast<std::int32_t>(idx);
    } else {
        lastAdded = static_cast<std::int32_t>(items.size()) - 1;
    }
}

// Widths are estimated at 90 per byte of caption, without measuring a font. A list box with
// boxWidth 1200, style 3 and caption "Font" takes 1200 + 4 * 90 + 60 = 1620.
std::int32_t BarTool::width() const {
    switch (kind) {
    case ToolKind::Separator: return 120;
    case ToolKind::ListBox:
    case ToolKind::TextBox: return boxWidth + (style == 3 ? static_cast<std::int32_t>(caption.size()) * 90 + 60 : 0);
    case ToolKind::Button: break;
    }
    std::int32_t w = 0;
    bool pic = style != 1 && !picture[0].empty();
    // Without a picture the caption is used whatever the style, so a picture-only button is not
    // left blank when it has a caption. "Open" alone takes 4 * 90 + 120 = 480, and 810 with a
    // picture in style 3.
    bool cap = style == 1 || style == 3 || style == 4 || picture[0].empty();
    if (pic) w += 330;
    if (cap && !caption.empty()) w += static_cast<std::int32_t>(caption.size()) * 90 + 120;
    return std::max(w, 330);
}

ToolRef Band::tool(std::string_view toolName) const {
    for (const auto& t : tools)
        if (t->name == toolName) return t;
    return nullptr;
}

// Position 2 in a band of A and B gives A, new, B. A position of 3 there is past the end and
// appends.
void Band::insert(ToolRef t, std::int32_t position) {
    if (position < 1 || position > static_cast<std::int32_t>(tools.size()))
        tools.push_back(std::move(t));
    else
        tools.insert(tools.begin() + (position - 1), std::move(t));
}

// Takes the tool off this band only; the engine's definition stays.
bool Band::remove(std::string_view toolName) {
    auto it = std::find_if(tools.begin(), tools.end(), [&](const ToolRef& t) { return t->name == toolName; });
    if (it == tools.end()) return false;
    tools.erase(it);
    return true;
}

BandRef BarEngine::findBand(std::string_view name) const {
    for (const auto& b : bands_)
        if (b->name == name) return b;
    return nullptr;
}

ToolRef BarEngine::findTool(std::string_view name) const {
    for (const auto& t : tools_)
        if (t->name == name) return t;
    return nullptr;
}

// Matches by address, not by name, so a copy of a tool gives null.
ToolRef BarEngine::toolRef(const BarTool& t) const {
    for (const auto& r : tools_)
        if (r.get() == &t) return r;
    return nullptr;
}

// The reference stays valid after the local pointer is gone, because bands_ still owns the band.
Band& BarEngine::band(std::string_view name) const {
    auto b = findBand(name);
    if (!b) absent();
    return *b;
}

Band& BarEngine::band(std::int32_t index) const {
    if (index < 0 || index >= bandCount()) absent();
    return *bands_[static_cast<std::size_t>(index)];
}

BarTool& BarEngine::tool(std::string_view name) const {
    auto t = findTool(name);
    if (!t) absent();
    return *t;
}

BarTool& BarEngine::tool(std::int32_t index) const {
    if (index < 0 || index >= toolCount()) absent();
    return *tools_[static_cast<std::size_t>(index)];
}

// Names must be unique because lookups go by name. The returned reference survives later
// additions, since the vector moves only the pointers when it grows.
Band& BarEngine::addBand(const std::string& name) {
    if (findBand(name)) platform::com::raise(platform::com::err::DuplicateKey);
    bands_.push_back(std::make_shared<Band>());
    bands_.back()->name = name;
    return *bands_.back();
}

// Only the name is checked for duplicates; two tools may share a number.
BarTool& BarEngine::addTool(std::int32_t number, const std::string& name) {
    if (findTool(name)) platform::com::raise(platform::com::err::DuplicateKey);
    tools_.push_back(std::make_shared<BarTool>());
    tools_.back()->number = number;
    tools_.back()->name = name;
    return *tools_.back();
}

// The band is destroyed here unless a BandRef is held elsewhere, so references taken from band()
// may end with it.
void BarEngine::removeBand(std::string_view name) {
    auto it = std::find_if(bands_.begin(), bands_.end(), [&](const BandRef& b) { return b->name == name; });
    if (it == bands_.end()) absent();
    bands_.erase(it);
}

void BarEngine::removeBand(std::int32_t index) {
    if (index < 0 || index >= bandCount()) absent();
    bands_.erase(bands_.begin() + index);
}

void BarEngine::removeTool(std::string_view name) {
    auto it = std::find_if(tools_.begin(), tools_.end(), [&](const ToolRef& t) { return t->name == name; });
    if (it == tools_.end()) absent();
    tools_.erase(it);
}

void BarEngine::removeTool(std::int32_t index) {
    if (index < 0 || index >= toolCount()) absent();
    tools_.erase(tools_.begin() + index);
}

void BarEngine::recalcLayout() {
    constexpr std::int32_t kBandHeight = 390, kMenuHeight = 330, kPad = 60;
    for (const auto& b : bands_) {
        // With dockOffset 0 and two buttons 330 wide, the tools start at 60 and 420, x ends at 780
        // and the band is 780 + 60 + 90 = 930 wide. Hidden tools take no room and keep their old
        // position.
        std::int32_t x = kPad;
        std::int32_t h = b->kind == BandKind::MenuBar || b->kind == BandKind::StatusBar ? kMenuHeight : kBandHeight;
        for (const auto& t : b->tools) {
            if (!t->visible) continue;
            t->left = b->dockOffset + x;
            t->top = 0;
            t->height = h - 2 * kPad;
            x += t->width() + 30;
        }
        b->width = x + kPad + 90;  // the grip at the band's start
        // A popup takes no room among the docked bands.
        b->height = b->visible && b->kind != BandKind::Popup ? h : 0;
    }
}

void BarEngine::refresh() {
    recalcLayout();
    OnRepaint.raise();
}

// A tool that is not in the engine's list raises nothing.
void BarEngine::redrawTool(const BarTool& t) {
    auto r = toolRef(t);
    if (r) OnToolRedraw.raise(*r);
}

void BarEngine::showPopup(Band& b, std::optional<std::int32_t> x, std::optional<std::int32_t> y) {
    if (popupPresenter) popupPresenter(b, x, y);
}

// The whole text is built in memory before a file is opened.
void BarEngine::saveLayout(const std::string& path) const {
    std::ostringstream out;
    out << kLayoutHeader << "\n";
    for (const auto& t : tools_) {
        out << joinLine("tool", {n(t->number), t->name, t->caption, t->toolTip, t->description, t->category,
                                 n(static_cast<int>(t->kind)), n(t->style), n(t->captionAlignment), n(t->checked),
                                 n(t->enabled), n(t->visible), n(t->transparentColor), n(t->boxWidth), n(t->listWidth),
                                 n(t->dropDownLines), n(t->listIndex), n(t->sorted), t->picture[0], t->picture[1],
                                 t->text})
            << "\n";
        for (const auto& item : t->items) out << joinLine("item", {item.text, n(item.data)}) << "\n";
    }
    for (const auto& b : bands_) writeBand(out, *b, "band");
    out << "end\n";
    // Written beside the target and renamed over it, so a failed write leaves the old layout.
    const std::string temp = path + ".new";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) platform::com::raise(platform::com::err::PathNotFound);
        file << out.str();
        // Flushing brings buffered write errors out before the old file is replaced. Leaving the
        // block then closes the file, which Windows requires before a rename.
        if (!file.flush()) platform::com::raise(platform::com::err::PathNotFound);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        platform::com::raise(platform::com::err::PathNotFound);
    }
}

bool BarEngine::isLayoutFile(const std::string& path) { return parse(path).has_value(); }

void BarEngine::loadLayout(const std::string& path) {
    auto p = parse(path);
    // Nothing has been changed yet at this point. Both lists are then replaced together, because
    // the new bands refer to the new tools.
    if (!p) platform::com::raise(kInvalidFileFormat);
    tools_ = std::move(p->tools);
    bands_ = std::move(p->bands);
    activeBand.clear();
    refresh();
}

void BarEngine::clickTool(BarTool& t, Band* on) {
    // The band becomes active even when the tool is disabled, as this comes before the enabled
    // test.
    if (on) actIn(*on);
    if (customizing_) {
        // Picked for rearranging, not run; a disabled tool can be moved too.
        OnToolPicked.raise(t);
        return;
    }
    if (!t.enabled) return;
    OnToolClick.raise(t);
}

void BarEngine::openTool(BarTool& /*t*/, Band* on) {
    if (!customizing_) return;
    if (on) actIn(*on);
    OnCustomizeDialogRequest.raise();
}

void BarEngine::beginCustomize() {
    if (customizing_ || customizeText.empty()) return;
    // Set before the event, so a handler sees the mode as on and a nested call returns at once.
    customizing_ = true;
    OnCustomizeBegin.raise();
    refresh();
}

// Does not look at customizeText, so the mode can be left even if that text was emptied meanwhile.
void BarEngine::endCustomize() {
    if (!customizing_) return;
    customizing_ = false;
    OnCustomizeEnd.raise();
    refresh();
}

void BarEngine::requestCustomize() {
    if (!customizeText.empty()) OnCustomizeRequest.raise();
}

void BarEngine::requestCustomizeDialog() {
    if (customizing_) OnCustomizeDialogRequest.raise();
}

// Only raises the event; putting the bars back is up to its handler.
void BarEngine::resetLayout() {
    if (customizing_) OnResetLayout.raise();
}

void BarEngine::pickBand(Band& b) {
    if (!customizing_) return;
    actIn(b);
    OnBandPicked.raise(b);
}

// Reports the start of the drag and moves nothing; dropTool makes the change. The index counts
// from 1, so 3 means tools[2].
bool BarEngine::beginToolDrag(Band& from, std::int32_t index) {
    if (!customizing_ || !customizable(from) || index < 1 || index > static_cast<std::int32_t>(from.tools.size()))
        return false;
    actIn(from);
    OnToolDragBegin.raise(*from.tools[static_cast<std::size_t>(index - 1)], from);
    return true;
}

bool BarEngine::dropTool(Band& from, std::int32_t index, Band* to, std::int32_t position) {
    if (!customizing_ || !customizable(from) || (to && !customizable(*to)) || index < 1 ||
        index > static_cast<std::int32_t>(from.tools.size()))
        return false;
    // The bands may change under the handlers: hold them and the tool.
    BandRef source = findBand(from.name), target = to ? findBand(to->name) : nullptr;
    // findBand searches only the engine's own list, so a band with no entry there by its name is
    // refused.
    if (!source || (to && !target)) return false;
    ToolRef tool = source->tools[static_cast<std::size_t>(index - 1)];
    if (target && target != source && target->tool(tool->name)) return false;
    if (target == source) {
        // Within the band: the places count as they stand before the tool leaves its own.
        const auto count = static_cast<std::int32_t>(source->tools.size());
        if (position < 1 || position > count) position = count + 1;
        // Dropping a tool before itself or before its right neighbour changes nothing: for index
        // 2, positions 2 and 3 both return false and raise no event.
        if (position == index || position == index + 1) return false;
        source->tools.erase(source->tools.begin() + (index - 1));
        // Removing the tool shifts later places down by one. In A B C D, moving index 1 to
        // position 3 leaves B C D, and inserting at 2 gives B A C D, with A before C as asked.
        source->insert(tool, position > index ? position - 1 : position);
        actIn(*source);
        OnBandToolsChanged.raise(*source);
    } else {
        actIn(*source);
        source->tools.erase(source->tools.begin() + (index - 1));
        OnToolLeftBand.raise(*source);
        if (target) {
            target->insert(tool, position);
            actIn(*target);
            OnBandToolsChanged.raise(*target);
        }
    }
    // When the tool was dropped off the bars there is no target, so the band it left is reported.
    OnToolDropped.raise(*tool, target ? *target : *source);
    refresh();
    return true;
}

bool BarEngine::moveBand(Band& b, std::int16_t dockingArea, std::int16_t dockLine, std::int32_t dockOffset) {
    if (!customizing_ || !customizable(b)) return false;
    BandRef band = findBand(b.name);
    if (!band) return false;
    // Read before the area is overwritten; it tells docking from floating below. A floating band
    // that only moves raises neither of those events.
    const bool wasFloating = band->dockingArea == 4;
    band->dockingArea = dockingArea;
    band->dockLine = dockLine;
    band->dockOffset = std::max<std::int32_t>(0, dockOffset);
    actIn(*band);
    OnBandMoved.raise(*band);
    if (wasFloating && dockingArea != 4)
        OnBandDocked.raise(*band);
    else if (!wasFloating && dockingArea == 4)
        OnBandFloated.raise(*band);
    OnDockChanged.raise();
    refresh();
    return true;
}

// Stores no value and does not test enabled or customize mode; it only reports.
void BarEngine::changeTool(BarTool& t, Band* on) {
    if (on) actIn(*on);
    OnToolChange.raise(t);
}

// The event is raised even if the visibility was already the same, and before refresh, so its
// handler sees the new flag with the old sizes.
void BarEngine::setBandVisible(Band& b, bool shown) {
    b.visible = shown;
    if (shown)
        OnBandShown.raise(b);
    else
        OnBandHidden.raise(b);
    refresh();
}

void BarEngine::actIn(Band& b) {
    // Repeated actions in one band raise nothing. The name is stored before the event, so handlers
    // read the new band.
    if (activeBand == b.name) return;
    activeBand = b.name;
    OnActiveBandChanged.raise();
}

}  // namespace platform::ui
