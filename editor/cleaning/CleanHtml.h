// CleanHtml.h - CCleanHtml, the service "Clean": turns the editor's document text (a whole
// document or a body) into the form that is published or shown as source.
//
// A clean strips the editing component's leftovers, removes Word 2000 markup, protects custom
// tags, runs one or two cleaner passes through the wrapper CNvClean, reduces presentational tags,
// applies the configuration's removal lists and treats line breaks and special characters. The
// commands: "cmdclean" (one pass, HTML), "cmdcleanquick" (leftovers and custom tags only; answers
// false), "cmdcleanminimal" (no pass), "cmdcleancleanhtml" (two passes with tag reduction between)
// and "cmdcleanxhtml" (the same with XHTML output); any other name, "cmdcleanraw" among them,
// leaves the text alone and answers false.
//
// Failures: every step that fails is skipped and the next works on the text as the last good step
// left it; nothing raises to the caller. A clean that stops (the cleaner reported errors, shown in
// the error box) hands back the caller's text exactly as it was given, never a half-cleaned one
// with custom-tag placeholders in it. A whole document keeps its own head and footer in every
// form (see CleanHtml.cpp).
//
// The service owns the wrapper and the splitter (HideHtml), which the source view and the editing
// surface share; it holds plain pointers to the framework's objects until TerminateReferences.
// Long texts, XML documents and texts that may hold local files are cleaned inside the progress
// dialog, as its task. User-interface thread only; cleans are not re-entered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/Service.h"

namespace scrivane {

class CConfigStore;
class CDOMFilterService;
class CDhtmlEdit;
class CEditorClasses;
class CFramework;
class CHideHTML;
class CLocale;
class CNvClean;
class CPath;

class CCleanHtml : public CServiceBase, public ICleanHtml, public IMsgDlgTask {
public:
    CCleanHtml();
    ~CCleanHtml() override;
    CCleanHtml(const CCleanHtml&) = delete;
    CCleanHtml& operator=(const CCleanHtml&) = delete;

    // Keeps the framework and, when given, its configuration store, editing surface, locale and
    // path; reads the preserve-characters text when the configuration has the feature "clean".
    void Init(CFramework* framework);

    // ICleanHtml.
    bool ExecCleanCommand(std::string& html, const std::string& command) override;
    void ProtectWord2000(bool on) override { protectWord2000_ = on; }
    void ProtectWord2000Classes(bool on) override { protectWord2000Classes_ = on; }
    // The splitter without storing: the content above the body and the footer go, then the body
    // tags.
    void ParseBodyFromDoc(std::string& html) override;
    // The splitter's RestoreDoc with the pieces it holds.
    void RestoreDoc(std::string& body) override;
    bool IsWord2000(const std::string& html) override;
    // DOMFilter FilterDhtmlBaggage, then FilterEmptyAndAdjacentTags; each failure skipped.
    void FilterSourceCode(std::string& html) override;
    // The Word HTML filter over the surface's live document, or over a text of a document.
    void FilterWordDocument(CDhtmlEdit& surface) override;
    void FilterWordHtml(std::string& html) override;
    // One cleaner pass over a copy of a fragment, in HTML; the state of the last command stays.
    std::vector<std::string> MarkupErrors(const std::string& html) override;

    bool ProtectWord2000() const { return protectWord2000_; }
    bool ProtectWord2000Classes() const { return protectWord2000Classes_; }

    // One cleaner pass with the service's option set and the output form of the last command
    // (XHTML after "cmdcleanxhtml", HTML otherwise); answers the cleaner's error count. Outside a
    // whole-document clean the answer text is the body element alone. An empty cleaner output,
    // or a cleaner failure, leaves the text as it was.
    std::int32_t CleanString(std::string& html);

    // The Word 2000 removal (used also by the Word round trip on the HTML the word processor
    // saved). With the VML flag the next full clean treats its text as Word 2000 HTML whatever
    // it holds. True when markup was removed or pictures were rewritten.
    bool RemoveWord2000Content(std::string& html, bool vml);

    // The splitter shared with the source view and the editing surface; nothing after
    // TerminateReferences.
    const std::shared_ptr<CHideHTML>& HideHtml() const { return hide_; }
    CNvClean* Cleaner() const { return cleaner_.get(); }
    CDOMFilterService* DOMFilter() const { return domFilter_.get(); }
    // The encoding name (lower case); re-read from the configuration at each full clean.
    const std::string& CharEncode() const { return charEncode_; }
    void CharEncode(const std::string& name) { charEncode_ = name; }
    // Lets go of framework, wrapper, configuration, surface, locale, path, splitter, command list
    // and DOMFilter; a clean afterwards answers false.
    void TerminateReferences();

    // IService.
    void Registration(CConfigStore*, CLocale*, CPath*) override {}
    void Unregistration() override { TerminateReferences(); }
    std::string ServiceName() const override;
    void AvailableService(const std::shared_ptr<IService>& service) override;
    void UnavailableService(const std::shared_ptr<IService>& service) override;

    // IMsgDlgTask: the clean handed to the progress dialog.
    void ExecuteTask() override;
    void CancelSingle() override {}
    void CancelAll() override {}

    // The filters of the clean steps, members so that the tests reach them.
    void RemoveSpellCheckStyle(std::string& html);
    void ReduceTags(std::string& html);
    void ContinueParagraph(std::string& html);
    void ApplyRemoveLists(std::string& html);
    void ApplyEndTagList(std::string& html);
    void ApplyAttributeList(std::string& html);
    // `start` is a 1-based character position, as the HTML string helpers count.
    void RemoveTags(std::string& html, const std::string& name, bool whole, bool firstOnly, long start);
    void RemoveBareTags(std::string& html, const std::string& name);
    void RemoveEndTags(std::string& html, const std::string& name);
    // Every end tag of LI but one that a comment or a server block follows (blanks between): the
    // cleaner puts the others back, but would take a site's marker between two items into the
    // item before it.
    void RemoveListItemEndTags(std::string& html);

private:
    enum class Form { None, Raw, Quick, Minimal, CleanHtml, Xhtml };

    void SetCommandFlags(const std::string& command);
    bool CleanDocument(std::string& html);
    bool RunCleanSteps();
    bool CleanAndReport(std::string& html);
    void SetCleanerOptions();
    void ApplyOptionsFile();
    void ReadyForPublish(std::string& html);
    void TreatCharacters(std::string& html);
    std::vector<std::string> ConfigList(const std::string& path) const;
    std::string Localize(const char* key, const char* english) const;
    void Status(const char* key, const char* english);
    void Progress();

    CFramework* framework_ = nullptr;
    CConfigStore* config_ = nullptr;
    CDhtmlEdit* editor_ = nullptr;
    CLocale* locale_ = nullptr;
    CPath* path_ = nullptr;
    std::unique_ptr<CNvClean> cleaner_;
    std::shared_ptr<CHideHTML> hide_;
    std::vector<std::string> commands_;
    std::shared_ptr<CDOMFilterService> domFilter_;
    std::string preserveChars_;
    Form form_ = Form::None;
    bool whole_ = false;
    std::string working_;
    std::string charEncode_;
    std::int32_t dialogMark_ = 0;
    bool dialogResult_ = false;
    bool protectWord2000_ = true;
    bool protectWord2000Classes_ = true;
    bool forcedWord2000_ = false;
};

// Plugs the Clean service into the class table under "Clean".
void registerCleaning(CEditorClasses& classes);

}  // namespace scrivane
