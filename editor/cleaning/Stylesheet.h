// Stylesheet.h - CStylesheet, the standard feature's apply-style helper: the style list of the
// command "cmdselstyle", the caption of the class at the selection, and applying and removing a
// class.
//
// Its catalogues of classes are built from the rule collections of the style-sheet service, over
// the document's enabled sheets that are not the editor's own, in document order (the first rule
// that defines a class wins): classes of rules without a tag (".note") and classes of rules for a
// tag ("P.note"), each with the caption from the rule's properties (LocaleRef, else Caption, else
// the class name). A rule whose Visible property reads false is left out. The catalogues are
// rebuilt only after the editing surface has flagged a change of the style sheets.
//
// Applying sets the class on an element the selection covers, or wraps the selection in a SPAN
// (or, with the configuration switch wrapstylewithdiv, a DIV around blocks) that carries it;
// where a selection runs over blocks it styles the selected text runs (by the document's
// strike-through command, whose own STRIKE elements are kept). Removing takes a known class off
// the nearest element that has one. Nothing is reported: a missing editor, document, selection or
// service leaves the document as it is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/cleaning/SetElements.h"
#include "editor/foundation/StylesheetFace.h"
#include "platform/dom/Element.h"

namespace platform::dom {
class TextRange;
}

namespace scrivane {

class CDhtmlEdit;
class CFramework;

class CStylesheet : public IStylesheet {
public:
    CStylesheet() = default;
    ~CStylesheet() override { TerminateReferences(); }
    CStylesheet(const CStylesheet&) = delete;
    CStylesheet& operator=(const CStylesheet&) = delete;

    // Keeps the hub and its editing surface; reads the configuration (features/standard, option
    // style: equivClass, default "strict", and wrapstylewithdiv) and the no-style caption.
    void Init(CFramework& framework) override;
    void TerminateReferences() override;

    // Refills the style list when the tags around the selection changed (always with selected
    // HTML; with a caret only when its element and the element's tag chain changed).
    void RefreshStyleList(const platform::dom::ElementPtr& element) override;
    // The caption of the class on the element or its nearest ancestor with a known class, else
    // the no-style caption "(Apply Style)".
    std::string StyleCaptionOf(const platform::dom::ElementPtr& element) override;
    // The class the caption stands for, applied to the selection; the no-style caption changes
    // nothing.
    void ApplyStyle(std::string& style, std::string& result) override;
    // The known class nearest to the element taken off (a SPAN left bare goes, its content stays).
    void RemoveStyle(const platform::dom::ElementPtr& element, std::string& result) override;

    // What the list and the apply steps read (tests look at them too).
    const CSet& TagCatalogue() const { return tagCatalogue_; }
    const CSet& ClassCatalogue() const { return classCatalogue_; }
    const std::string& NoStyleCaption() const { return noStyleCaption_; }
    const std::string& EquivalenceMode() const { return equivMode_; }
    bool WrapWithDiv() const { return wrapWithDiv_; }

    void RebuildStyleCatalogue();
    // (tag, class) of a selector: the class after its first point (up to a ":"), the tag the word
    // before that point; no class without a point.
    static std::pair<std::string, std::string> ParseSelector(const std::string& selector);

private:
    struct ClassMap {
        std::vector<std::pair<std::string, std::string>> classes;  // (tag name or "", class)
        bool tagKeyed = false;
    };

    // A busy flag taken for one operation and cleared on every way out; a flag already set is
    // waited on (events processed 9,999 times) and then given up.
    class Busy {
    public:
        Busy(CStylesheet& owner, bool& flag);
        ~Busy() {
            if (taken_) flag_ = false;
        }
        bool Taken() const { return taken_; }

    private:
        bool& flag_;
        bool taken_ = false;
    };

    void FillStyleDropDown(const CSet& tags);
    std::string ClassCaptionOf(const platform::dom::Element& element);
    std::string Localize(const std::string& key, const std::string& fallback) const;
    void DoEvents();

    // Part of applying and removing.
    ClassMap ClassesForCaption(const std::string& caption);
    bool SetClassOrWrap(const platform::dom::ElementPtr& element, const std::string& cls, std::string& html);
    bool ClassesEquivalent(const std::string& a, const std::string& b);
    void ApplyClassByStrike(const std::string& cls);
    bool ApplyClassToSelectedChildren(const platform::dom::ElementPtr& element, const std::string& cls);
    void ApplyTagClassUpward(platform::dom::ElementPtr element, const ClassMap& map);
    void ApplyTagClassToSelectedChildren(const platform::dom::ElementPtr& element, const ClassMap& map);
    std::string TakeSelectionHtmlWithEndClasses(const std::string& html, const std::string& cls);
    bool HasKnownClass(const platform::dom::Element& element);

    // The selection as the editing surface gives it.
    platform::dom::ElementPtr SelElement();
    std::string SelRawHTML();
    std::string SelText();
    std::shared_ptr<platform::dom::TextRange> SelRange();
    bool SelIsSelectedElement(platform::dom::Element& element);
    bool SelContainsElement(platform::dom::Element& element);

    CFramework* framework_ = nullptr;
    CDhtmlEdit* editor_ = nullptr;
    std::string equivMode_;
    bool wrapWithDiv_ = false;
    std::vector<std::string> blockList_;
    std::vector<std::string> subBlockList_;
    std::string noStyleCaption_;
    CSet tagCatalogue_;
    CSet classCatalogue_;
    CSet lastTagSet_;
    platform::dom::ElementPtr lastElement_;
    bool rebuildBusy_ = false;
    bool fillBusy_ = false;
};

}  // namespace scrivane
