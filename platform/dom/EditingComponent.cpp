// EditingComponent.cpp - commands by number, their states, undo and the user's actions.
#include "platform/dom/EditingComponent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/com/Ascii.h"
#include "platform/com/ComError.h"
#include "platform/dom/CommandSteps.h"
#include "platform/dom/EditingKeys.h"
#include "platform/dom/HtmlWriter.h"
#include "platform/dom/PromptCommands.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TableEditing.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/ViewPath.h"
#include "platform/fso/WholeFile.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace com = platform::com;
namespace utf8 = platform::vb::utf8;
namespace {

// Commands the component runs as a document command of the same meaning.
const char* documentCommand(std::int32_t id) {
    switch (id) {
    case decmd::Bold: return "Bold";
    case decmd::Copy: return "Copy";
    case decmd::Cut: return "Cut";
    case decmd::Delete: return "Delete";
    case decmd::Hyperlink: return "CreateLink";
    case decmd::Image: return "InsertImage";
    case decmd::Indent: return "Indent";
    case decmd::Italic: return "Italic";
    case decmd::JustifyCenter: return "JustifyCenter";
    case decmd::JustifyLeft: return "JustifyLeft";
    case decmd::JustifyRight: return "JustifyRight";
    case decmd::OrderList: return "InsertOrderedList";
    case decmd::Outdent: return "Outdent";
    case decmd::Paste: return "Paste";
    case decmd::RemoveFormat: return "RemoveFormat";
    case decmd::SelectAll: return "SelectAll";
    case decmd::SetBackColor: return "BackColor";
    case decmd::SetBlockFmt: return "FormatBlock";
    case decmd::SetFontName: return "FontName";
    case decmd::SetFontSize: return "FontSize";
    case decmd::SetForeColor: return "ForeColor";
    case decmd::Underline: return "Underline";
    case decmd::Unlink: return "Unlink";
    case decmd::UnorderList: return "InsertUnorderedList";
    default: return nullptr;
    }
}

// The Get commands and the document command whose value they answer.
const char* valueCommand(std::int32_t id) {
    switch (id) {
    case decmd::GetBackColor: return "BackColor";
    case decmd::GetBlockFmt: return "FormatBlock";
    case decmd::GetFontName: return "FontName";
    case decmd::GetFontSize: return "FontSize";
    case decmd::GetForeColor: return "ForeColor";
    default: return nullptr;
    }
}

bool isTableCommand(std::int32_t id) {
    return id == decmd::DeleteCells || id == decmd::DeleteCols || id == decmd::DeleteRows || id == decmd::InsertCell ||
           id == decmd::InsertCol || id == decmd::InsertRow || id == decmd::InsertTable || id == decmd::MergeCells ||
           id == decmd::SplitCell;
}

bool isPositionCommand(std::int32_t id) {
    return id == decmd::LockElement || id == decmd::MakeAbsolute || (id >= decmd::SendBackward && id <= decmd::BringToFront);
}

// Commands that never change the document: no undo step.
bool isReading(std::int32_t id) {
    return id == decmd::Copy || id == decmd::SelectAll || id == decmd::FindText || id == decmd::Font ||
           id == decmd::Properties || id == decmd::GetBlockFmtNames || valueCommand(id) || id == decmd::Undo ||
           id == decmd::Redo;
}

std::string argumentText(const com::Variant& v) {
    if (v.isString()) {
        const std::string& s = v.asString();
        std::size_t b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b);
    }
    if (v.isNumber()) return std::to_string(static_cast<long long>(v.asDouble()));
    return {};
}

std::vector<std::size_t> pathOf(const BoundaryPoint& p) {
    std::vector<std::size_t> path{p.offset};
    for (Node* n = p.node.get(); n && n->parentNode(); n = n->parentNode()) path.push_back(n->indexInParent());
    std::reverse(path.begin(), path.end());
    return path;
}

// The point a path names, clamped to what the document has.
BoundaryPoint pointOf(Document& d, const std::vector<std::size_t>& path) {
    NodePtr n = d.shared_from_this();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] >= n->childNodes().size()) return {n, n->nodeLength()};
        n = n->childNodes()[path[i]];
    }
    std::size_t offset = std::min(path.empty() ? 0 : path.back(), n->nodeLength());
    // The document read again need not split its text as before: a point never lands inside a
    // character, where a deletion would cut it in half.
    if (auto* text = dynamic_cast<CharacterData*>(n.get())) offset = utf8::characterStart(text->data(), offset);
    return {n, offset};
}

Element* controlElement(Document& d) {
    auto& controls = d.selection().controls();
    return controls.empty() ? nullptr : controls.front().get();
}

bool isAbsolute(Element* e) {
    std::string p = e->style().getPropertyValue("position");
    com::asciiLowerInPlace(p);
    return p == "absolute";
}

long zIndex(Element* e) {
    try {
        return std::stol(e->style().getPropertyValue("z-index"));
    } catch (...) {
        return 0;
    }
}

}  // namespace

EditingComponent::EditingComponent() {
    document_->changed.connect([this] {
        if (!restoring_) dirty_ = true;
    });
    // The selection before a change the host makes itself is where it was set last before that
    // change began.
    document_->selection().set.connect([this] {
        if (record_ && record_->empty()) editsFrom_ = selectionPlace();
    });
}

void EditingComponent::setDocumentHTML(std::string_view html) {
    // Nothing of the reading is kept: no step undoes it.
    record_.reset();
    document_->setDocumentHTML(html);
    record_ = document_->createChangeRecord();
    outside_.clear();
    outsideJoinsBefore_ = false;
    markOps_ = 0;
    undo_.clear();
    redo_.clear();
    typing_ = false;
    editsFrom_ = selectionPlace();
    dirty_ = false;
    ++documentsSet_;
    DocumentComplete.raise();
    StateChanged.raise();
}

void EditingComponent::changeUnmodified(const std::function<void()>& change) {
    // Between commands the marks, and what came before them, are taken as they come. Inside a
    // command they stay in its step in the order they were made (undoing it puts the document
    // back as the command found it, marks and all), unless the command changed nothing else.
    if (unmodifiedDepth_ == 0 && commandDepth_ == 0) takeOutside(Outside::Other);
    // With no step before them, after them or waiting, marks made between commands would join
    // nothing and be dropped with the next step: they are not recorded at all (a walk over a
    // page just opened marks thousands of words).
    std::optional<ChangeRecord::Pause> unrecorded;
    if (unmodifiedDepth_ == 0 && commandDepth_ == 0 && undo_.empty() && redo_.empty() && outside_.empty())
        unrecorded.emplace(*record_);
    struct Keep {
        EditingComponent& c;
        bool was;
        std::size_t from;
        ~Keep() {
            c.dirty_ = was;
            if (--c.unmodifiedDepth_ > 0) return;
            if (c.commandDepth_ > 0) c.markOps_ += c.record_->size() - from;
            else c.takeOutside(Outside::Other);
        }
    } keep{*this, dirty_, record_->size()};
    ++unmodifiedDepth_;
    change();
}

void EditingComponent::replaceDocumentHTML(std::string_view html) {
    takeChanges();
    typing_ = false;
    if (html == currentHTML()) return;
    SelectionPlace before = selectionPlace();
    // Where the selection is, from the body down: the new document's top may hold other nodes (a
    // doctype now), where a path from the document would lead out of the body.
    ViewPoint start, end;
    if (Element* body = document_->body()) {
        start = toViewPoint(*body, document_->selection().range().start);
        end = toViewPoint(*body, document_->selection().range().end);
    }
    {
        // The record keeps the reading as the document's old children taken out and its new ones
        // put in: a step that costs what the document's top holds, not every node read.
        Document::Batch batch(*document_);
        const std::vector<NodePtr> old(document_->childNodes().begin(), document_->childNodes().end());
        {
            ChangeRecord::Pause pause(*record_);
            document_->setDocumentHTML(html);
        }
        record_->replacedChildren(*document_, old);
    }
    if (Element* body = document_->body())
        document_->selection().setRange(fromViewPoint(*body, start), fromViewPoint(*body, end));
    keepStep(std::move(before));
    StateChanged.raise();
}

void EditingComponent::beginCommand() {
    if (commandDepth_++ > 0) return;
    // What changed before is no part of the command's step.
    typing_ = false;
    commandKept_ = false;
    takeOutside(Outside::Other);
}

void EditingComponent::endCommand() {
    if (commandDepth_ == 0) return;
    if (commandDepth_ == 1) closeStep();
    if (--commandDepth_ == 0) StateChanged.raise();
}

void EditingComponent::closeStep() {
    typing_ = false;
    keepEdits(true);
}

void EditingComponent::setBrowseMode(bool value) {
    if (browseMode_ == value) return;
    browseMode_ = value;
    DisplayChanged.raise();
}

void EditingComponent::LoadDocument(const std::string& path) {
    std::string html, error;
    if (!platform::fso::ReadWholeFile(path, html, error, platform::fso::kLargestEditable))
        throw com::ComError(com::err::FileNotFound, "EditingComponent", "File not found: " + error);
    setDocumentHTML(html);
}

void EditingComponent::SaveDocument(const std::string& path) {
    std::string html = DocumentHTML();
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    std::string temp = path + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f || !(f << html) || !f.flush()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw com::ComError(75, "EditingComponent", "Path/File access error");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw com::ComError(75, "EditingComponent", "Path/File access error");
    }
    dirty_ = false;
}

void EditingComponent::setDisplay(bool& field, bool value) {
    if (field == value) return;
    field = value;
    DisplayChanged.raise();
}

void EditingComponent::setSnapToGridX(std::int32_t v) {
    if (v < 1 || gridX_ == v) return;
    gridX_ = v;
    DisplayChanged.raise();
}

void EditingComponent::setSnapToGridY(std::int32_t v) {
    if (v < 1 || gridY_ == v) return;
    gridY_ = v;
    DisplayChanged.raise();
}

const std::string& EditingComponent::currentHTML() const {
    if (!htmlKept_ || htmlAt_ != document_->changeCount()) {
        // Written into the kept text, whose room the last writing made.
        html_.clear();
        HtmlWriter::write(html_, *document_);
        htmlKept_ = true;
        htmlAt_ = document_->changeCount();
    }
    return html_;
}

EditingComponent::SelectionPlace EditingComponent::selectionPlace() const {
    SelectionPlace s;
    Range& r = document_->selection().range();
    s.start = pathOf(r.start);
    s.end = pathOf(r.end);
    for (auto& e : document_->selection().controls()) s.controls.push_back(pathOf(pointBefore(*e)));
    return s;
}

void EditingComponent::restoreSelection(const SelectionPlace& s) {
    Selection& sel = document_->selection();
    // A step undone or redone leaves no format waiting at the caret (one a deletion kept there
    // before): what is typed next takes the formats of the text it goes into, as the engine's.
    sel.pendingFormats().clear();
    sel.pendingOff().clear();
    sel.pendingFont().clear();
    if (!s.controls.empty()) {
        std::vector<ElementPtr> controls;
        for (auto& path : s.controls) {
            BoundaryPoint p = pointOf(*document_, path);
            if (p.offset < p.node->childNodes().size() && p.node->childNodes()[p.offset]->isElement())
                controls.push_back(std::static_pointer_cast<Element>(p.node->childNodes()[p.offset]));
        }
        sel.selectControls(controls);
        if (!controls.empty()) return;
    }
    sel.setRange(pointOf(*document_, s.start), pointOf(*document_, s.end));
}

namespace {

void appendOperations(ChangeRecord::Operations& to, ChangeRecord::Operations from) {
    if (to.empty()) to = std::move(from);
    else to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

ChangeRecord::Operations EditingComponent::takeRecord() {
    markOps_ = 0;
    return record_->take();
}

void EditingComponent::takeOutside(Outside kind) {
    if (record_->empty()) return;
    if (kind == Outside::Other) outsideJoinsBefore_ = true;
    appendOperations(outside_, takeRecord());
}

void EditingComponent::joinOutside() {
    if (!undo_.empty()) appendOperations(undo_.back().operations, std::move(outside_));
    outside_.clear();
    outsideJoinsBefore_ = false;
}

void EditingComponent::takeChanges() {
    if (commandDepth_ > 0) keepEdits(false);
    else takeOutside(Outside::Other);
}

bool EditingComponent::keepEdits(bool ending) {
    // Marks being made are no edit; they are taken when they are done.
    if (unmodifiedDepth_ > 0 || record_->empty()) return false;
    if (record_->size() <= markOps_) {
        // Marks alone go into the step the command makes next, in their order; at its end they
        // close the step it made, or, where it made none (a command that read the document, a
        // save), wait for the next.
        if (!ending) return false;
        if (commandKept_ && !undo_.empty() && outside_.empty()) appendOperations(undo_.back().operations, takeRecord());
        else takeOutside(Outside::CommandMarks);
        return false;
    }
    typing_ = false;
    keepStep(editsFrom_);
    return true;
}

bool EditingComponent::keepStep(SelectionPlace before) {
    ChangeRecord::Operations ops = takeRecord();
    if (ops.empty()) return false;
    // Marks a command of the host's made alone since the step before (taken out of the document
    // on entering the source view, say, and put back with the text that comes from there) open
    // this one: undoing it puts the document back as that step left it, marks and all. Marks
    // made between commands, and changes of a script's, join the step before (with none before,
    // they are nothing to undo).
    if (outsideJoinsBefore_) {
        joinOutside();
    } else if (!outside_.empty()) {
        appendOperations(outside_, std::move(ops));
        ops = std::move(outside_);
        outside_.clear();
    }
    undo_.push_back({std::move(ops), std::move(before), selectionPlace()});
    commandKept_ = commandDepth_ > 0;
    redo_.clear();
    // A long session keeps the last 100 steps.
    if (undo_.size() > 100) undo_.erase(undo_.begin());
    editsFrom_ = selectionPlace();
    return true;
}

void EditingComponent::revertStep(std::vector<Step>& from, std::vector<Step>& to) {
    // A command's change not ended as a step yet is the latest: it is what an undo takes back
    // (and a redo has nothing left to redo after it). Marks are undone first.
    takeChanges();
    takeOutside(Outside::CommandMarks);
    if (from.empty()) return;
    Step step = std::move(from.back());
    from.pop_back();
    struct Restoring {
        bool& flag;
        explicit Restoring(bool& f) : flag(f) { flag = true; }
        ~Restoring() { flag = false; }
    };
    try {
        Restoring restoring(restoring_);
        Document::Batch batch(*document_);
        // What changed since the step, outside any, goes first: the step was made on the nodes
        // as they were without it.
        ChangeRecord::revert(outside_);
        outside_.clear();
        outsideJoinsBefore_ = false;
        ChangeRecord::revert(step.operations);
    } catch (const com::ComError&) {
        // The nodes are no longer as the step left them (changed where the record could not
        // see): no step of either stack fits the document any more.
        takeRecord();
        outside_.clear();
        outsideJoinsBefore_ = false;
        undo_.clear();
        redo_.clear();
        dirty_ = true;
        return;
    }
    // What the record kept while undoing is what redoes it (and the other way round); redone, the
    // selection goes where the step left it, not where it stood when the step was undone (after
    // undoing the steps after it, that is where those began).
    to.push_back({takeRecord(), step.after, step.selection});
    commandKept_ = false;
    dirty_ = true;
    restoreSelection(step.selection);
    editsFrom_ = selectionPlace();
}

bool EditingComponent::allowedReadOnly(std::int32_t id) const {
    return id == decmd::Copy || id == decmd::SelectAll || id == decmd::FindText || valueCommand(id) ||
           id == decmd::GetBlockFmtNames;
}

std::int32_t EditingComponent::QueryStatus(std::int32_t id) {
    Document& d = *document_;
    Range& r = d.selection().range();
    bool known = documentCommand(id) || valueCommand(id) || isTableCommand(id) || isPositionCommand(id) ||
                 id == decmd::FindText || id == decmd::Font || id == decmd::Properties ||
                 id == decmd::GetBlockFmtNames || id == decmd::Undo || id == decmd::Redo;
    if (!known) return decmdf::NotSupported;
    if (browseMode_ && !allowedReadOnly(id)) return decmdf::Disabled;
    auto flag = [](bool on) { return on ? decmdf::Enabled : decmdf::Disabled; };
    if (id == decmd::Undo) return flag(canUndo());
    if (id == decmd::Redo) return flag(canRedo());
    bool control = d.selection().kind() == SelectionType::Control;
    if (isTableCommand(id)) {
        if (id == decmd::InsertTable) return flag(!control);
        if (control) return decmdf::Disabled;
        if (id == decmd::MergeCells) return flag(table::canMerge(r));
        if (id == decmd::SplitCell) return flag(table::canSplit(r));
        return flag(table::cellOf(r) != nullptr);
    }
    if (isPositionCommand(id)) {
        Element* e = controlElement(d);
        if (!e) return decmdf::Disabled;
        if (id == decmd::MakeAbsolute) return isAbsolute(e) ? decmdf::Latched : decmdf::Enabled;
        if (!isAbsolute(e)) return decmdf::Disabled;
        if (id == decmd::LockElement) return e->hasAttribute("Design_Time_Lock") ? decmdf::Latched : decmdf::Enabled;
        return decmdf::Enabled;
    }
    if (const char* name = documentCommand(id)) {
        if (!d.queryCommandEnabled(name)) return decmdf::Disabled;
        if (d.queryCommandIndeterm(name)) return decmdf::Ninched;
        return d.queryCommandState(name) ? decmdf::Latched : decmdf::Enabled;
    }
    if (valueCommand(id)) return flag(!control);
    if (id == decmd::Font) return flag(prompts_ && prompts::fontEnabled(d));
    if (id == decmd::Properties) return flag(prompts_ && prompts::propertiesEnabled(d));
    return decmdf::Enabled;  // find, format names
}

bool EditingComponent::runEditing(std::int32_t id, const com::Variant& argument) {
    Document& d = *document_;
    Range& r = d.selection().range();
    if (isTableCommand(id)) {
        switch (id) {
        case decmd::InsertRow: return table::insertRow(d, r);
        case decmd::InsertCol: return table::insertColumn(d, r);
        case decmd::InsertCell: return table::insertCell(d, r);
        case decmd::DeleteRows: return table::deleteRows(d, r);
        case decmd::DeleteCols: return table::deleteColumns(d, r);
        case decmd::DeleteCells: return table::deleteCells(d, r);
        case decmd::MergeCells: return table::mergeCells(d, r);
        case decmd::SplitCell: return table::splitCell(d, r);
        default: return table::insertTable(d, r, argument);
        }
    }
    if (isPositionCommand(id)) {
        Element* e = controlElement(d);
        if (!e) return false;
        if (id == decmd::MakeAbsolute) {
            e->style().setProperty("position", isAbsolute(e) ? "" : "absolute");
            return true;
        }
        if (id == decmd::LockElement) {
            if (e->hasAttribute("Design_Time_Lock")) e->removeAttribute("Design_Time_Lock");
            else e->setAttribute("Design_Time_Lock", "true");
            return true;
        }
        long z = zIndex(e), lowest = 0, highest = 0;
        for (auto& other : d.all())
            if (other.get() != e && isAbsolute(other.get())) {
                lowest = std::min(lowest, zIndex(other.get()));
                highest = std::max(highest, zIndex(other.get()));
            }
        switch (id) {
        case decmd::BringForward: z += 1; break;
        case decmd::SendBackward: z -= 1; break;
        case decmd::BringToFront: z = highest + 1; break;
        case decmd::SendToBack: z = lowest - 1; break;
        case decmd::BringAboveText: z = z > 0 ? z : 1; break;
        default: z = z < 0 ? z : -1; break;
        }
        e->style().setProperty("z-index", std::to_string(z));
        return true;
    }
    if (const char* name = documentCommand(id)) {
        std::string text = argumentText(argument);
        bool needsValue = id == decmd::Hyperlink || id == decmd::Image || id == decmd::SetBackColor ||
                          id == decmd::SetBlockFmt || id == decmd::SetFontName || id == decmd::SetFontSize ||
                          id == decmd::SetForeColor;
        // Without its value the component would have asked in a dialog; the model has none.
        if (needsValue && text.empty()) return false;
        return d.execCommand(name, false, needsValue ? com::Variant(text) : com::Variant());
    }
    return false;
}

com::Variant EditingComponent::ExecCommand(std::int32_t id, std::int32_t option, const com::Variant& argument) {
    (void)option;
    struct Raise {
        EditingComponent& c;
        ~Raise() { c.StateChanged.raise(); }
    } raise{*this};
    std::int32_t status = QueryStatus(id);
    if (status == decmdf::NotSupported) throw com::ComError(com::err::NotSupported, "EditingComponent",
                                                           "Object doesn't support this property or method");
    if (status == decmdf::Disabled) return com::Variant();
    Document& d = *document_;
    if (const char* name = valueCommand(id)) return d.queryCommandValue(name);
    if (id == decmd::GetBlockFmtNames) {
        // Made in place from the names: moving a text Variant into the array is what GCC 12,
        // inlining the whole component, takes for a read of an unset value.
        static constexpr const char* kNames[] = {"Normal", "Formatted", "Address", "Heading 1", "Heading 2",
                                                 "Heading 3", "Heading 4", "Heading 5", "Heading 6",
                                                 "Numbered List", "Bulleted List", "Directory List", "Menu List",
                                                 "Definition Term", "Definition", "Paragraph"};
        return com::VariantArray(std::begin(kNames), std::end(kNames));
    }
    typing_ = false;
    if (id == decmd::Undo || id == decmd::Redo) {
        if (id == decmd::Undo) revertStep(undo_, redo_);
        else revertStep(redo_, undo_);
        return com::Variant();
    }
    if (id == decmd::FindText) {
        std::string text = argumentText(argument);
        if (text.empty()) return com::Variant();
        auto range = d.selection().createRange();
        if (!range) {
            d.selection().empty();
            range = d.selection().createRange();
        }
        range->collapse(false);
        if (range->findText(text)) range->select();
        return com::Variant();
    }
    if (runPrompt(id, argument)) return com::Variant();
    if (isReading(id)) {
        runEditing(id, argument);
        return com::Variant();
    }
    takeChanges();
    SelectionPlace before = selectionPlace();
    // A command that answers it changed nothing may still have changed something: kept all the
    // same, nothing it did is lost to the history.
    runEditing(id, argument);
    keepStep(std::move(before));
    return com::Variant();
}

bool EditingComponent::runPrompt(std::int32_t id, const com::Variant& argument) {
    const bool asks = id == decmd::Font || id == decmd::Properties ||
                      ((id == decmd::Image || id == decmd::Hyperlink) && argumentText(argument).empty());
    if (!asks) return false;
    if (!prompts_) return true;
    Document& d = *document_;
    takeChanges();
    SelectionPlace before = selectionPlace();
    switch (id) {
    case decmd::Font: prompts::runFont(d, *prompts_); break;
    case decmd::Properties: prompts::runProperties(d, *prompts_); break;
    case decmd::Image: prompts::runImage(d, *prompts_); break;
    default: prompts::runLink(d, *prompts_); break;
    }
    keepStep(std::move(before));
    return true;
}

void EditingComponent::typeText(std::string_view text) {
    if (browseMode_ || text.empty()) return;
    // A run of typing goes on only where the last one left the caret: typing elsewhere, or over
    // a selection, begins a step of its own.
    Range& r = document_->selection().range();
    if (typing_ && (!r.collapsed() || pathOf(r.start) != typedAt_)) typing_ = false;
    takeChanges();
    if (typing_ && !undo_.empty()) {
        document_->selection().typeText(text);
        // The run's step is the last one; a host's command after it begins where it ends.
        joinOutside();
        appendOperations(undo_.back().operations, takeRecord());
        undo_.back().after = editsFrom_ = selectionPlace();
    } else {
        SelectionPlace before = selectionPlace();
        document_->selection().typeText(text);
        typing_ = keepStep(std::move(before));
    }
    typedAt_ = pathOf(document_->selection().range().start);
    StateChanged.raise();
}

void EditingComponent::drop(const BoundaryPoint& at, const Range* dragged, bool move, std::string html,
                            std::string text) {
    if (browseMode_) return;
    Document& d = *document_;
    if (dragged) {
        if (dragged->collapsed()) return;
        if (move && comparePoints(dragged->start, at) <= 0 && comparePoints(at, dragged->end) <= 0) return;
        // The page's own drag data carries every style the page computed for it.
        auto live = d.createLiveRange();
        live->set(dragged->start, dragged->end);
        TextRange range(d.self(), live);
        html = range.htmlText();
        text = range.text();
    }
    if (html.empty() && text.empty()) return;
    const Range* moved = move ? dragged : nullptr;
    typing_ = false;
    takeChanges();
    SelectionPlace before = selectionPlace();
    {
        Document::Batch batch(d);
        auto target = d.createLiveRange();
        target->set(at, at);
        if (moved) {
            auto source = d.createLiveRange();
            source->set(moved->start, moved->end);
            deleteContents(*source);
        }
        // The start stays before what goes in, the target's end moves after it. At a text's start
        // the content goes before the text, so the start is taken before the text.
        auto first = d.createLiveRange();
        *first = *target;
        if (first->start.node->isText() && first->start.offset == 0 && first->start.node->parentNode())
            first->set(pointBefore(*first->start.node), pointBefore(*first->start.node));
        putTransferred(d, *target, html, text);
        d.selection().setRange(first->start, target->end);
    }
    keepStep(std::move(before));
    StateChanged.raise();
}

const std::vector<CommandKey>& commandKeys() {
    static const std::vector<CommandKey> keys = {
        {'Z', false, decmd::Undo},     {'Y', false, decmd::Redo},   {'Z', true, decmd::Redo},
        {'A', false, decmd::SelectAll}, {'B', false, decmd::Bold},   {'I', false, decmd::Italic},
        {'U', false, decmd::Underline},
    };
    return keys;
}

std::int32_t commandKeyAt(std::int32_t keyCode, bool ctrl, bool alt, bool shift) {
    if (!ctrl || alt) return 0;
    for (const CommandKey& k : commandKeys())
        if (k.keyCode == keyCode && k.shift == shift) return k.command;
    return 0;
}

void EditingComponent::pressKey(KeyEvent key) {
    onkeydown.raise(key);
    if (key.returnValue && !browseMode_) editingKey(key);
    onkeyup.raise(key);
    StateChanged.raise();
}

void EditingComponent::typeKey(KeyEvent key, std::string_view text) {
    onkeydown.raise(key);
    if (key.returnValue) typeText(text);
    onkeyup.raise(key);
    StateChanged.raise();
}

void EditingComponent::editingKey(const KeyEvent& key) {
    Document& d = *document_;
    const bool plain = !key.ctrlKey && !key.altKey;
    const bool word = key.ctrlKey && !key.altKey && !key.shiftKey && (key.keyCode == 8 || key.keyCode == 46);
    if (key.ctrlKey && !key.altKey && !word) {
        // The component's own command keys.
        if (const std::int32_t id = commandKeyAt(key.keyCode, key.ctrlKey, key.altKey, key.shiftKey)) ExecCommand(id);
        return;
    }
    std::function<bool()> run;
    switch (key.keyCode) {
    case 13: run = [&] { return keys::enter(d, key.shiftKey, divOnEnter_ ? "div" : "p"); }; break;
    case 8:
        if (plain || word) run = [&] { return keys::backspace(d, word); };
        break;
    case 46:
        if (plain || word) run = [&] { return keys::deleteForward(d, word); };
        break;
    case 9:
        if (plain) run = [&] { return keys::tab(d, key.shiftKey); };
        break;
    default: break;
    }
    if (!run) return;
    typing_ = false;
    takeChanges();
    SelectionPlace before = selectionPlace();
    run();
    keepStep(std::move(before));
}

void EditingComponent::click(const ElementPtr& element, bool doubleClick) {
    typing_ = false;
    if (element && (element->is("img") || element->is("table") || element->is("hr") || element->is("input")))
        document_->selection().selectControls({element});
    (doubleClick ? ondblclick : onclick).raise(element);
}

void EditingComponent::contextMenu(std::int32_t x, std::int32_t y) { ShowContextMenu.raise(x, y); }

void EditingComponent::SetContextMenu(std::vector<std::string> strings, std::vector<std::int32_t> states) {
    menuStrings_ = std::move(strings);
    menuStates_ = std::move(states);
}

}  // namespace platform::dom
