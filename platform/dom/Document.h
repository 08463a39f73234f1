// Document.h - the HTML document: its tree, element lookup, selection and document commands.
//
// Made by Document::create (an empty HTML/HEAD/BODY document). It owns the live ranges made for
// it (the selection's, text ranges) and adjusts them on every tree change, and raises `changed`
// after every change of the tree, so an editing view and an undo stack can follow it. The
// commands of execCommand are in DocumentCommands.cpp; they act on the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/EventSource.h"
#include "platform/com/Variant.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Element.h"
#include "platform/dom/Range.h"

namespace platform::dom {

class ChangeRecord;
class MutationLog;
class Selection;
class StyleSheet;

class Document : public Node {
public:
    static std::shared_ptr<Document> create();
    ~Document() override;

    std::string nodeName() const override { return "#document"; }
    std::shared_ptr<Document> self() { return std::static_pointer_cast<Document>(shared_from_this()); }

    Element* documentElement() const;
    Element* head() const;
    // The BODY element, or the FRAMESET of a frame document; null only while a document is read.
    Element* body() const;
    std::string title() const;

    ElementPtr createElement(std::string_view tagName);
    // The document as the nodes made for it hold it: kept, so that making a node takes no lock
    // of the document and no count of its owners.
    const std::weak_ptr<Document>& nodeOwner();
    std::shared_ptr<Text> createTextNode(std::string data);
    std::shared_ptr<Comment> createComment(std::string data);

    // The whole document as markup; setting it reads the text anew (selection to the body start,
    // ranges of the old tree collapse there).
    std::string documentHTML() const;
    void setDocumentHTML(std::string_view html);

    std::vector<ElementPtr> all() const;
    std::vector<ElementPtr> getElementsByTagName(std::string_view name) const;
    ElementPtr getElementById(std::string_view id) const;
    // The `all` collection's item(name): elements whose id or name equals the text (any case).
    std::vector<ElementPtr> allNamed(std::string_view name) const;
    // A elements with a name attribute, in document order.
    std::vector<ElementPtr> anchors() const;
    // The model reads a document at once, so it is "complete" unless a host that still resolves
    // the page's links and pictures says otherwise ("loading", "interactive").
    const std::string& readyState() const { return readyState_; }
    void setReadyState(std::string state) { readyState_ = std::move(state); }

    Selection& selection();

    // The address the document's relative addresses are taken against (its linked sheets'),
    // given by the editing component; empty when there is none.
    const std::string& baseURL() const { return baseURL_; }
    void setBaseURL(std::string url) { baseURL_ = std::move(url); }

    // The sheets of STYLE elements and LINKs to style sheets, in document order; the same
    // object for an element each time.
    std::vector<std::shared_ptr<StyleSheet>> styleSheets();
    // A STYLE (empty href) or a LINK to the address, placed before the sheet at `index` or at the
    // end of the head (index -1).
    std::shared_ptr<StyleSheet> createStyleSheet(const std::string& href = {}, long index = -1);

    // Document commands by name (case-insensitive: "Bold", "CreateLink", "FormatBlock", ...),
    // acting on the selection. Unknown names raise ComError 5, as the browser did.
    bool execCommand(std::string_view name, bool showUI = false, const platform::com::Variant& value = {});
    bool queryCommandSupported(std::string_view name) const;
    bool queryCommandEnabled(std::string_view name);
    bool queryCommandState(std::string_view name);
    bool queryCommandIndeterm(std::string_view name);
    platform::com::Variant queryCommandValue(std::string_view name);

    // A range that the tree keeps valid; the document holds it weakly.
    std::shared_ptr<Range> createLiveRange();
    // A record of the body's changes from now on (MutationLog.h), fed while it lives; the
    // document holds it weakly.
    std::shared_ptr<MutationLog> createMutationLog();
    // A record of every change of the document's nodes from now on, to undo (ChangeRecord.h), fed
    // while it lives; the document holds it weakly.
    std::shared_ptr<ChangeRecord> createChangeRecord();

    // Raised after every change of the tree or of an attribute (never for a tree outside it).
    platform::com::EventSource<> changed;
    // Asked for a range to be brought into sight (a text range's scrollIntoView), its top at the
    // top of the window when the flag is set; a view of the document does it, the model has no
    // window of its own.
    platform::com::EventSource<const Range&, bool> scrollRequested;
    // The place a view of the document shows first at its window's top-left corner, as the view
    // last reported it (the model has no window of its own); the tree keeps it valid. The body's
    // start where no view has reported one since the document was read.
    BoundaryPoint windowTopLeft() const;
    void setWindowTopLeft(const BoundaryPoint& point);
    // Grows with every such change (batched ones too) and every reading of the document: markup
    // written at one count is still the document's while the count stays.
    std::uint64_t changeCount() const { return changeCount_; }
    // Tree-change bookkeeping, called by Node and CharacterData only.
    void nodeInserted(Node& parent, std::size_t index);
    void nodeRemoving(Node& parent, std::size_t index, Node& child, bool moving = false);
    // The ranges' points in a node, for an edit that moves its children elsewhere to put them
    // where those children went: a point in a node the children leave would otherwise stay
    // behind, away from a point inside them.
    struct HeldPoint {
        std::shared_ptr<Range> range;
        bool end;
        std::size_t offset;
        BoundaryPoint& point() const { return end ? range->end : range->start; }
    };
    std::vector<HeldPoint> pointsIn(const Node& node);
    // Before the data changes (the logs keep what it held), and after (ranges follow).
    void textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text);
    void textReplaced(CharacterData& node, std::size_t offset, std::size_t removed, std::size_t inserted);
    void textSplit(Text& node, std::size_t offset, Text& next);
    // Before and after a change of an element's attributes.
    void attributeChanging(Element& element);
    void attributeChanged(Element& element);
    // A style sheet's rules changed without a change of the tree.
    void attributeChanged();
    // While a batch of changes runs, `changed` is raised once at its end.
    class Batch {
    public:
        explicit Batch(Document& document) : document_(document) { ++document_.batchDepth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Document& document_;
    };

protected:
    Document();
    NodePtr cloneSelf() const override;

private:
    template <typename F>
    void forEachRange(F&& f);
    template <typename F>
    void forEachLog(F&& f);
    template <typename F>
    void forEachRecord(F&& f);
    void notifyChanged();
    bool holds(const Node& node) const;

    std::weak_ptr<Document> nodeOwner_;
    std::vector<std::weak_ptr<Range>> ranges_;
    std::vector<std::weak_ptr<MutationLog>> logs_;
    std::vector<std::weak_ptr<ChangeRecord>> records_;
    std::unique_ptr<Selection> selection_;
    std::shared_ptr<Range> windowTopLeft_;
    std::vector<std::shared_ptr<StyleSheet>> sheets_;
    int batchDepth_ = 0;
    bool pendingChange_ = false;
    std::uint64_t changeCount_ = 0;
    std::string readyState_ = "complete";
    std::string baseURL_;
};

}  // namespace platform::dom
