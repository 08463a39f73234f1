// CCustomTagFeature_commands.cpp - the custom-tag feature's commands: insertion of tags and
// schema elements, the attributes and properties dialogs, showing and hiding the tags, further
// definitions, and the list of elements the schema allows at the cursor.
#include "editor/customtags/CCustomTagFeature.h"

#include <optional>
#include <vector>


#include "editor/commands/DhtmlSel.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/HtmlElem.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TBCreator.h"
#include "editor/foundation/TableService.h"
#include "platform/dom/Document.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Escape.h"
#include "toolbar/CommandItem.h"

namespace scrivane {

namespace vb = platform::vb;
using steps::Try;

namespace {

// Ties the offered list to the commands: BuildValidElements appends an entry's position in
// elements_, ExecCommand recognises the prefix and ElementIndex reads the position back, so
// "scrvelemazz_2" means elements_[2].
constexpr const char* kElementCommand = "scrvelemazz_";
// What a tag text given to the insert command may end with besides its attributes.
constexpr std::string_view kTrailing = "[]{}()<>,.?/\\|=+-_*&^%$#@!~` :;";

}  // namespace

// Names are compared exactly, case included, and whichever branch runs the answer is
// FEATURE_NOT_HANDLED. The parameters are references, so a branch can hand a result back to the
// caller.
std::int32_t CCustomTagFeature::ExecCommand(std::string& cmd, std::string& text, std::int32_t& data) {
    if (!domFilter_) return FEATURE_NOT_HANDLED;
    Try([&] {
        if (cmd == "dblclicktag") {
            // The answer goes out through text, overwriting what the caller passed in; it is empty
            // when no tag is selected.
            text = SelectedTagName();
        } else if (cmd == "cmdtagextprop") {
            RaiseDoubleClickTag(data);
        } else if (cmd == "cmdcusttagprop") {
            ShowTagProperties();
        } else if (cmd == "cmdcusttaginsertvalid") {
            ShowValidElementsMenu();
        } else if (cmd == "cmdcusttaginsert") {
            // With a text, data carries InsertElement's flags: 1 fills in required content, 2
            // shows the attributes dialog, 3 does both. Without one, data is ignored and the user
            // picks the tag.
            if (!text.empty())
                InsertElement(text, true, data);
            else
                InsertTagDialog();
        } else if (cmd == "cmdcusttagattrs") {
            EditTagAttributes(true);
        } else if (cmd == "cmdcusttagenter") {
            ContinueElementAtCaret();
        } else if (cmd == "cmdcustapplytag") {
            ApplyTag(text);
        } else if (cmd == "cmdcusthidetags") {
            // The sense is inverted here: 0 shows the tags and any other value hides them.
            ShowTags(data == 0);
        } else if (cmd == "cmdcustshow") {
            ShowTags(true);
        } else if (cmd == "cmdcusthide") {
            ShowTags(false);
        } else if (cmd == "cmddefinetags") {
            DefineTags(text, data != 0);
        } else if (cmd == "cmdelements") {
            // The list itself does nothing, because each of its items carries its own element
            // command, which the next branch handles.
            NoAction();
        } else if (cmd.rfind(kElementCommand, 0) == 0) {
            // Flag 2 asks for the attributes dialog. Filling is not decided by flag 1 here but by
            // fillRequired_, because the name is not explicit.
            InsertElement(cmd, false, 2);
        }
    });
    return FEATURE_NOT_HANDLED;
}

std::int32_t CCustomTagFeature::QueryStatus(std::string& command) {
    if (command != "cmdcusttagprop") return COMMAND_NOTSUPPORTED;
    bool a = false, b = false, c = false, d = false;
    bool any = false;
    // The four switches are needed only as arguments; the summary result counts. If the call
    // fails, any stays false and the command is reported as not supported.
    Try([&] { any = CommandSwitches(a, b, c, d); });
    return any ? COMMAND_ENABLED : COMMAND_NOTSUPPORTED;
}

std::string CCustomTagFeature::SelectedTagName() {
    std::string name;
    Try([&] {
        if (CCustomTagsColl* tags = Tags())
            if (auto tag = tags->SelectedTag(fw_->Editor())) name = tag->TagName();
    });
    return name;
}

// Sends the selected tag's name on as a "dblclicktag" command, with the number passed through
// unchanged.
void CCustomTagFeature::RaiseDoubleClickTag(std::int32_t number) {
    if (fw_) fw_->RaiseExecCommand("dblclicktag", SelectedTagName(), number);
}

// A missing document or a failed read counts as not empty, so InsertMarkup then inserts at the
// selection instead of replacing the whole body.
bool CCustomTagFeature::BodyIsEmpty() const {
    bool empty = false;
    Try([&] {
        auto doc = fw_ ? fw_->Editor()->HtmlDocument() : nullptr;
        if (doc && doc->body()) empty = modParseHtml::IsEmptyParagraph(doc->body()->innerHTML());
    });
    return empty;
}

// Places finished markup in one of three ways: as the whole body when that is empty, through the
// editing surface, or by replacing the selection. Empty markup, as left by a failed generation
// step, changes nothing.
void CCustomTagFeature::InsertMarkup(const std::string& markup, bool emptyBody, bool viaSurface) {
    if (markup.empty() || !fw_) return;
    CDhtmlEdit* editor = fw_->Editor();
    std::string name;
    // The name of the markup's first tag. If it can't be read it stays empty, and CaretIntoNewTag
    // then leaves the caret alone.
    Try([&] { name = modParseHtml::GetTagToken(1, markup); });
    // Must be taken before the insertion: CaretIntoNewTag recognises the new tag as the first
    // placeholder of that name that is not in this list.
    const std::vector<platform::dom::Element*> before = Placeholders();
    if (emptyBody) {
        // Setting the body replaces the empty paragraph instead of leaving it beside the new tag.
        // This path bypasses the editor's own insertion calls, so the markup has to go through
        // ProtectHtml here.
        Try([&] {
            CCustomTagsColl* tags = Tags();
            auto doc = editor ? editor->HtmlDocument() : nullptr;
            if (tags && doc && doc->body()) doc->body()->setInnerHTML(tags->ProtectHtml(markup));
        });
    } else if (viaSurface) {
        std::string html = markup;
        Try([&] { editor->InsertFragmentHTML(html, true); });
    } else {
        Try([&] { fw_->ReplaceSelection(markup); });
    }
    // Guarded apart from the insertion, so a failure to place the caret leaves the inserted tag in
    // place.
    Try([&] { CaretIntoNewTag(name, before); });
}

// Runs in a fixed order: collect what the schema allows, let the user choose, move the selection
// to a permitted place, then build the markup from what is selected there. Cancelling or a refused
// placement ends it before the document is touched.
void CCustomTagFeature::InsertTagDialog() {
    if (!fw_) return;
    frmCustomTagInsert& dialog = InsertDialog();
    Try([&] { fw_->LoadForm(AttributesDialog()); });
    Try([&] { fw_->LoadForm(dialog); });
    CDhtmlEdit* editor = fw_->Editor();
    // In a document edited against a schema, the elements it allows at the caret are offered,
    // as the Elements list offers them.
    std::optional<std::vector<frmCustomTagInsert::OfferedTag>> offered;
    // offered stays unset unless this is an XML document with a schema. Unset passes a null
    // pointer to the dialog, which differs from a set but empty list, meaning the schema allows
    // nothing here.
    Try([&] {
        CCustomTagsColl* tags = Tags();
        if (!tags || !tags->XmlDocument() || !SchemaLoaded()) return;
        const std::string selected = SelectedTagName();
        // "/" stands for no tag around the selection and makes BuildValidElements start from the
        // root. The call also replaces elements_, which the element commands index.
        BuildValidElements(selected.empty() ? "/" : selected);
        offered.emplace();
        for (const ValidElement& e : elements_) {
            CustomTagPtr kind = tags->ItemByTagName(e.TagName);
            offered->push_back({e.TagName, kind ? kind->ShortDescription(45) : e.Caption});
        }
    });
    if (!dialog.Init(editor, config_, domFilter_.get(), fw_->Path(), fw_->Locale(), XmlService(), fw_,
                     offered ? &*offered : nullptr))
        return;
    Show(dialog);
    if (!dialog.OkClicked()) return;
    const std::string name = dialog.SelectedTag();
    // May move the selection, so it has to come before the selection is read for the tag's
    // content.
    if (!PlaceForSchema(name)) return;
    // The dialog answers the placeholder's encoded form; new markup takes the attributes plain.
    const std::string attributes = CCustomTagsColl::DecodeAttributeText(dialog.Attributes());
    // Read once and used twice, so the choice of content and the way of insertion rest on the same
    // answer.
    const bool emptyBody = BodyIsEmpty();
    CCustomTagsColl* tags = Tags();
    if (!editor || !tags) return;
    // An element the schema offered may not stand in the document yet: it gets its kind.
    Try([&] { tags->SureTag(name); });
    std::string markup;
    // With nothing selected, the tag is generated with the XML service, or as a bare start and end
    // pair when fillRequired_ is off. With a selection, the service is left out and the content
    // comes from the selection or stays empty.
    Try([&] {
        CDhtmlSel* sel = editor->Selection();
        std::string content;
        if (!sel || sel->RawHTMLLength() < 1) {
            if (fillRequired_)
                markup = tags->GenerateHtmlFromTag(name, attributes, content, XmlService());
            else
                markup = "<" + name + " " + attributes + "></" + name + ">";
        } else if (emptyBody) {
            // The selection can only hold the empty paragraph's markup here, so content stays
            // empty and that markup is not wrapped into the new tag.
            markup = tags->GenerateHtmlFromTag(name, attributes, content, nullptr);
        } else {
            // The selected markup becomes the new tag's content, so inserting over the selection
            // wraps it rather than losing it.
            content = sel->RawHTML();
            markup = tags->GenerateHtmlFromTag(name, attributes, content, nullptr);
        }
    });
    InsertMarkup(markup, emptyBody, true);
}

// Accepts only digits after the prefix: "scrvelemazz_12" gives 12, while "scrvelemazz_" and
// "scrvelemazz_1x" give -1. Whether the index lies within the current list is for the caller to
// check.
std::int32_t CCustomTagFeature::ElementIndex(const std::string& commandName) {
    if (commandName.rfind(kElementCommand, 0) != 0) return -1;
    const std::string digits = commandName.substr(std::string_view(kElementCommand).size());
    // Nine digits reach at most 999999999, which fits a 32-bit integer, so stoi can't overflow;
    // ten digits could.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

// Works in two stages: InsertElement first adds an empty sibling, and only when the document has
// really changed is the text after the caret moved over. Until then the tail exists only as a
// copy, so a refusal leaves the old element whole.
bool CCustomTagFeature::ContinueElementAtCaret() {
    // Only a schema says whether another element of the kind may follow: without one Enter adds
    // nothing.
    if (!fw_ || !fw_->HasEditor() || !SchemaLoaded()) return false;
    auto doc = fw_->Editor()->HtmlDocument();
    CCustomTagsColl* tags = Tags();
    if (!doc || !tags) return false;
    // A reference to the selection's own range, not a copy: it changes when the insertion moves
    // the caret.
    platform::dom::Range& r = doc->selection().range();
    if (!r.collapsed()) return false;
    // The content cell of the element's placeholder: the editable cell of a table that names it.
    platform::dom::Element* cell = nullptr;
    platform::dom::Element* placeholder = nullptr;
    // Climbs from the caret outwards and stops at the first editable cell whose nearest table
    // carries a tag name. Cells of ordinary tables inside the content are passed over.
    for (platform::dom::Node* n = r.start.node.get(); n && !placeholder; n = n->parentNode()) {
        auto* e = dynamic_cast<platform::dom::Element*>(n);
        if (!e || !e->is("td") || e->attribute("contenteditable") != "true") continue;
        platform::dom::Element* table = platform::dom::ancestorNamed(e->parentNode(), {"table"});
        if (table && !table->attribute("ctagnomen").empty()) cell = e, placeholder = table;
    }
    if (!placeholder) return false;
    const std::string name = placeholder->attribute("ctagnomen");
    // Only where the element around may take one more of the kind (the article's one title).
    platform::dom::Element* outer = nullptr;
    // The nearest named table further out stands for the enclosing element. At the outermost level
    // there is none, and the room check is skipped.
    for (platform::dom::Node* n = placeholder->parentNode(); n && !outer; n = n->parentNode())
        if (auto* e = dynamic_cast<platform::dom::Element*>(n); e && e->is("table") && !e->attribute("ctagnomen").empty()) outer = e;
    if (outer && !RoomFor(outer->attribute("ctagnomen"), name)) return false;
    // Its attributes go with it, but an id names one element only.
    std::string attributes = CCustomTagsColl::DecodeAttributeText(placeholder->attribute("ctagattrs"));
    {
        // A temporary tag parses the attribute text just to see whether it has an id; without one
        // the text is kept exactly as it was.
        CCustomTag kind;
        kind.Attributes(attributes);
        if (!kind.AttributeValue("id").empty()) {
            std::string rest;
            // The attributes are wrapped in a throwaway tag so they can be extracted as a flat
            // list of alternating names and values, separated by "|".
            const std::string list = tags->ExtractAttributes("<zzz " + attributes + ">", "", 1, "|");
            const std::vector<std::string> parts = vb::Split(list, "|");
            // Steps through name and value pairs. The parts id, a1, class, x leave only class with
            // the value x, quoted again; an empty name or an unpaired last part is dropped.
            for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
                if (!vb::LCase(vb::Trim(parts[i])).empty() && vb::LCase(vb::Trim(parts[i])) != "id")
                    rest += " " + vb::Trim(parts[i]) + "=" + platform::xml::quoteMarkupValue(vb::Trim(parts[i + 1]));
            attributes = rest;
        }
    }
    platform::dom::Range after;
    after.start = r.start;
    // A node with its child count as offset is the position after its last child, so the range
    // runs from the caret to the end of the cell.
    after.end = {cell->self(), cell->childNodes().size()};
    // Cloned before InsertElement runs, while the caret still marks the split point.
    std::vector<platform::dom::NodePtr> moved = platform::dom::cloneContents(after);
    // InsertElement returns nothing, so comparing the body's markup before and after is how
    // success is recognised.
    const std::string before = doc->body()->innerHTML();
    // Copied by value, because r follows the selection and no longer marks the old caret after the
    // insertion.
    const platform::dom::BoundaryPoint caret = r.start;
    // Flags 0 means no dialog and no filling in of required content: pressing Enter should not
    // interrupt typing.
    InsertElement("<" + name + attributes + ">", true, 0);
    if (doc->body()->innerHTML() == before) return false;  // the schema allows none there
    // The text after the caret goes on in the new element.
    if (!moved.empty() && doc->body()->contains(cell)) {
        platform::dom::Range old;
        old.start = caret;
        // The child count is read afresh, since the insertion may have changed what the cell
        // holds.
        old.end = {cell->self(), cell->childNodes().size()};
        platform::dom::deleteContents(old, false);
        platform::dom::Range& now = doc->selection().range();
        // CaretIntoNewTag has left the new element's filler selected. Deleting it keeps a stray
        // non-breaking space from standing beside the moved text.
        platform::dom::deleteContents(now, false);
        platform::dom::insertNodesAt(now.start, moved);
        // The caret where the moved text begins, as after a paragraph's split.
        platform::dom::Node* first = moved.front().get();
        // The position just before the first moved node in its parent. Should that node have no
        // parent, the insertion point serves instead.
        platform::dom::BoundaryPoint start = {first->parentNode() ? first->parentNode()->self() : now.start.node,
                                              first->parentNode() ? first->indexInParent() : now.start.offset};
        // For text, offset 0 inside the node is used, so typing joins that text directly.
        if (first->isText()) start = {moved.front(), 0};
        doc->selection().setRange(start, start);
    }
    // Also reached when the caret stood at the end and nothing was moved; the caret then stays
    // where InsertElement put it.
    return true;
}

// Takes either a tag written as text, such as "<abc id=1>", or an element command whose index
// selects an entry of elements_. Both lead through the attributes dialog object, shown or not, to
// the same markup and insertion.
void CCustomTagFeature::InsertElement(const std::string& given, bool explicitName, std::int32_t flags) {
    const bool fillFlag = (flags & 1) != 0;
    const bool showDialog = (flags & 2) != 0;
    std::string text = vb::Trim(given);
    if (!text.empty() && text[0] == '<') text.erase(0, 1);
    text = vb::LTrim(text);
    // The name ends where a tag's name ends, at white space, "/" or ">": a text written as a tag
    // ("<abc>", "<abc/>") names the tag, not a tag whose name holds the ">".
    std::string name = text, attributes;
    // The position counts from 1, and one beyond the text's length means there is no white space.
    const long space = modHtml::FindWhiteSpace(text, 1);
    const std::size_t mark = text.find_first_of("/>");
    // Turns the counted position into a byte offset through the size of the text before it, so it
    // can be compared with mark.
    const std::size_t white = space <= vb::Len(text) ? vb::Left(text, space - 1).size() : std::string::npos;
    // npos is the largest value, so a missing delimiter loses. For "abc id=1>", white is 3 and
    // mark is 8: the name is "abc", and the rest "id=1>" loses its ">" below.
    const std::size_t end = std::min(mark, white);
    if (end != std::string::npos) {
        name = text.substr(0, end);
        attributes = text.substr(end == white ? end + vb::Mid(text, space, 1).size() : end);
        while (!attributes.empty() && kTrailing.find(attributes.back()) != std::string_view::npos) attributes.pop_back();
        attributes = vb::Trim(attributes);
    }
    // A lone punctuation character is no tag name, so a text such as "[" inserts nothing.
    if (name.empty() || (name.size() == 1 && kTrailing.find(name[0]) != std::string_view::npos)) return;

    CCustomTag tag;
    std::string tagName = name, caption;
    if (!explicitName) {
        const std::int32_t index = ElementIndex(name);
        // A command from a list that has changed since names nothing: no insertion.
        if (index < 0 || index >= ValidElementCount()) return;
        tagName = elements_[static_cast<std::size_t>(index)].TagName;
        caption = elements_[static_cast<std::size_t>(index)].Caption;
    }
    CCustomTagsColl* tags = Tags();
    if (!tags || !fw_) return;
    // Starts from the known kind's settings. If none can be had, the insertion goes on with a tag
    // that has only its name and attributes.
    Try([&] {
        if (CustomTagPtr kind = tags->SureTag(tagName)) tag.CopyTag(*kind);
    });
    // Set after CopyTag, which would otherwise overwrite the name, caption and attributes meant
    // for this insertion.
    tag.TagName(tagName);
    if (!caption.empty()) tag.TagDescription(caption);
    tag.Attributes(attributes);

    frmCustomTagAttributes& dialog = AttributesDialog();
    Try([&] { fw_->LoadForm(dialog); });
    // Init may already leave the dialog accepted, in which case it is not shown. Without the
    // dialog flag acceptance is set directly, so the same OkClicked test below serves both cases.
    if (dialog.Init(tag, config_, domFilter_.get(), fw_->Path(), fw_->Locale(), XmlService(), false)) {
        if (showDialog) {
            if (!dialog.OkClicked()) Show(dialog);
        } else {
            dialog.OkClicked(true);
        }
    }
    // Acceptance is tested first, so a cancelled dialog neither moves the selection nor brings up
    // a schema message.
    if (!dialog.OkClicked() || !PlaceForSchema(tagName)) return;
    const std::string attributeText = dialog.AttributeString(false);
    // An explicit name follows the caller's flag 1; an element from the offered list follows the
    // configured setting.
    const bool fill = explicitName ? fillFlag : fillRequired_;
    std::string markup;
    Try([&] {
        std::string content;
        if (fill)
            markup = tags->GenerateHtmlFromTag(tagName, attributeText, content, XmlService());
        else
            markup = "<" + tagName + " " + attributeText + "></" + tagName + ">";
    });
    InsertMarkup(markup, BodyIsEmpty(), false);
}

// Edits the selected occurrence in place: its attributes load the dialog, and once accepted they
// are set on the tag and written back to its placeholder. With no tag selected, nothing opens.
void CCustomTagFeature::EditTagAttributes(bool forceShow) {
    CCustomTagsColl* tags = Tags();
    if (!tags || !fw_) return;
    CustomTagPtr tag;
    Try([&] { tag = std::dynamic_pointer_cast<CCustomTag>(tags->SelectedTag(fw_->Editor())); });
    if (!tag) return;
    frmCustomTagAttributes& dialog = AttributesDialog();
    Try([&] { fw_->LoadForm(dialog); });
    // The dialog is shown only if Init succeeds without already marking it accepted; the test
    // after it covers both outcomes.
    if (dialog.Init(*tag, config_, domFilter_.get(), fw_->Path(), fw_->Locale(), XmlService(), forceShow) &&
        !dialog.OkClicked())
        Show(dialog);
    if (!dialog.OkClicked()) return;
    // The occurrence carries its attributes plain (the write-back encodes them for the
    // placeholder); the encoded text would be encoded twice.
    tag->Attributes(dialog.AttributeString(false));
    Try([&] {
        // Without the table feature's service a helper of our own finds the placeholder table.
        auto table = std::dynamic_pointer_cast<CTableService>(fw_->ServiceClass("Table"));
        if (!table) table = std::make_shared<CTableService>();
        tags->ModifyTagAttributes(*tag, fw_->Editor(), table.get(), nullptr);
    });
}

// Opens also when no tag is selected, passing an empty name. Nothing is read back from the dialog
// here after it closes.
void CCustomTagFeature::ShowTagProperties() {
    if (!fw_) return;
    frmCustomTagProperties& dialog = PropertiesDialog();
    Try([&] { fw_->LoadForm(dialog); });
    if (dialog.Init(config_, domFilter_.get(), fw_->Path(), fw_->Locale(), SelectedTagName(), false, false, true))
        Show(dialog);
}

void CCustomTagFeature::ApplyTag(const std::string& text) {
    if (CCustomTagsColl* tags = Tags()) Try([&] { tags->InsertTag(text, fw_->Editor()); });
}

// Does nothing outside XML mode. The document is rewritten as a whole, because the display choice
// takes effect when its markup is loaded again.
void CCustomTagFeature::ShowTags(bool show) {
    if (!XmlMode() || !fw_) return;
    CCustomTagsColl* tags = Tags();
    CDhtmlEdit* editor = fw_->Editor();
    if (!tags || !editor) return;
    Try([&] {
        // The order matters: the plain markup is taken out while the old display still applies,
        // then the display is switched, then the markup is loaded under the new one. A failed read
        // ends the step before the switch.
        std::string doc = tags->UnprotectHtml(editor->ReadDocumentHtml());
        tags->ShowTags(show);
        editor->InsertWholeHTML(doc);
    });
}

// Loads the tag definitions and then the XML settings from the same source, each under its own
// guard, so a failure in the first does not stop the second.
void CCustomTagFeature::DefineTags(const std::string& source, bool keep) {
    if (source.empty() || !fw_) return;
    if (CCustomTagsColl* tags = Tags())
        Try([&] { tags->LoadDefinitions(config_, fw_->Path(), fw_->Locale(), source, keep); });
    CXMLService* xml = XmlService();
    // Remembered to detect a change made by the settings read next. Without an XML service both
    // values are true and count as unchanged.
    const bool before = xml ? xml->ShowRootTag() : true;
    Try([&] { ReadXmlSettings(config_, xml, fw_->Path(), source); });
    const bool after = xml ? xml->ShowRootTag() : true;
    // A changed root display calls for reloading the whole document; otherwise the "cmdclean"
    // command is enough.
    fw_->RaiseExecCommand(before == after ? "cmdclean" : "cmdreloadwholedocumentforreset", "", 1);
}

bool CCustomTagFeature::SchemaLoaded() {
    CXMLService* xml = XmlService();
    return xml && xml->SchemaExists("*");
}

// Fills elements_ and returns the number of entries. Each rebuild gives the indexes new meanings,
// so element commands issued from an earlier list no longer name the same elements.
std::int32_t CCustomTagFeature::BuildValidElements(const std::string& context) {
    // Built anew each time, also for the same context: what the element may still take depends on
    // what it holds already.
    elementListContext_ = context;
    CXMLService* xml = XmlService();
    if (!domFilter_ || !xml) return 0;
    std::string prefix;
    const std::string local = modHtmlElem::SplitNamespacePrefix(context, prefix);
    // The service answers for its current element, so this has to be set before the allowed names
    // are asked for.
    xml->CurrentElement(local);
    elements_.clear();
    if (context != "/") {
        StringList names = xml->ValidElements(true);
        if (!names) return 0;
        CCustomTagsColl* tags = Tags();
        for (const std::string& n : *names) {
            // Only what the element may still take: none of a kind it holds as many of as it may.
            bool room = true;
            // Room is assumed unless the check says otherwise, so a failing check still offers the
            // element.
            Try([&] { room = RoomFor(context, n); });
            if (!room) continue;
            ValidElement e;
            // The number is the entry's position, not the name's place in the schema's list. If
            // the first of three names has no room, the other two get 0 and 1.
            e.CommandName = kElementCommand + std::to_string(elements_.size());
            e.ElementName = n;
            e.Prefix = prefix;
            CustomTagPtr kind = tags ? tags->ItemByTagName(n) : nullptr;
            // A defined tag kind supplies its own name and caption; for an element without one,
            // the schema's name serves as both.
            e.TagName = kind ? kind->TagName() : n;
            e.Caption = kind ? kind->TagDescription() : n;
            elements_.push_back(std::move(e));
        }
        // Sets the current element again, since the checks in the loop may have moved it in the
        // shared service.
        Try([&] { xml->CurrentElement(local); });
        return ValidElementCount();
    }
    // Reads back the name the service holds after being given "/", which is used as the root
    // element from here on.
    const std::string root = xml->CurrentElement();
    if (xml->ShowRootTag()) {
        std::int16_t present = 0;
        // A visible root may stand in the document only once, so it is offered only while the
        // count is 0. If counting fails, present stays 0 and the root is offered.
        Try([&] { present = domFilter_->TagCount(fw_->Editor(), root); });
        if (present != 0) return 0;
        CCustomTagsColl* tags = Tags();
        CustomTagPtr kind = tags ? tags->ItemByTagName(root) : nullptr;
        elements_.push_back({std::string(kElementCommand) + "0", root, prefix, kind ? kind->TagName() : root,
                             kind ? kind->TagDescription() : root});
        return 1;
    }
    // A root that isn't displayed can't be inserted by the user, so its children are offered
    // instead. The recorded context becomes the root's name.
    return BuildValidElements(root);
}

// Works only in the WYSIWYG state with menus present. The toolbar list is hidden without a schema,
// and its visibility is written only when it changes.
void CCustomTagFeature::RefreshElementList() {
    if (!fw_ || !fw_->IsStateWYSIWYG() || !fw_->Menus()) return;
    std::shared_ptr<CCommandItem> item = fw_->Menus()->CommandItem("cmdelements");
    if (!item) return;
    if (SchemaLoaded()) {
        if (!item->CmdVisible()) item->CmdVisible(true);
        item->Clear();
        const std::string selected = SelectedTagName();
        BuildValidElements(selected.empty() ? "/" : selected);
        // Each item carries its element command, so the toolbar list has to be refilled from the
        // same elements_ that InsertElement will index.
        for (const ValidElement& e : elements_) item->AddItem(e.Caption, 0, e.CommandName);
    } else if (item->CmdVisible()) {
        item->CmdVisible(false);
    }
}

// Shows elements_ as last built and doesn't rebuild it, so the menu's commands match the current
// indexes.
void CCustomTagFeature::ShowValidElementsMenu() {
    if (!fw_) return;
    CContextMenu menu;
    menu.Menus(fw_->Menus());
    Try([&] { menu.Framework(fw_); });
    Try([&] {
        // Removed before it is created again, so entries from an earlier showing don't pile up.
        menu.DeletePopup("mnucusttagvallist");
        menu.CreatePopup("mnucusttagvallist", "");
        for (const ValidElement& e : elements_) menu.AddPopupItem("mnucusttagvallist", e.CommandName, e.Caption);
        bool ins = false, a = false, b = false, c = false;
        CommandSwitches(ins, a, b, c);
        // The general insert entry, with the separator before it, appears only when the insert
        // command is switched on.
        if (ins) {
            menu.AddPopupSeparator("mnucusttagvallist");
            CLocale* locale = fw_->Locale();
            menu.AddPopupItem("mnucusttagvallist", "cmdcusttaginsert",
                              locale ? locale->LocalizeString("tagInsDlg", "Insert Custom Tag...")
                                     : std::string("Insert Custom Tag..."));
        }
        menu.ShowPopup("mnucusttagvallist");
    });
    // Stands outside the guarded block, so the menu is detached from the framework even when
    // building or showing it fails.
    Try([&] { menu.Framework(nullptr); });
}

}  // namespace scrivane
