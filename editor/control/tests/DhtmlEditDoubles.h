// DhtmlEditDoubles.h - stand-ins for the framework hub, the Clean and style-block services and the
// component's container, recording what the editing surface asks of them.
#pragma once

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Path.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"

namespace scrivane::testing {

// Leaves a visible mark for each clean-up instead of doing one, and keeps the list of commands
// asked for, so a test can tell from the text and the list what the surface requested and in which
// order.
struct FakeClean : ICleanHtml {
    std::vector<std::string> commands;
    bool wordStyles = false, wordClasses = false;
    bool ExecCleanCommand(std::string& html, const std::string& command) override {
        // Recorded before the check, so refused commands appear in the list too.
        commands.push_back(command);
        // Any name that begins with "cmdclean" is accepted except "cmdcleanbogus", which gives
        // tests a clean-up that fails; the text is then left alone.
        if (command.rfind("cmdclean", 0) != 0 || command == "cmdcleanbogus") return false;
        // The part after the 8 characters of "cmdclean" becomes the mark: "cmdcleanword" turns "x"
        // into "[word]x", and plain "cmdclean" gives "[]x".
        html = "[" + command.substr(8) + "]" + html;
        return true;
    }
    void ProtectWord2000(bool on) override { wordStyles = on; }
    void ProtectWord2000Classes(bool on) override { wordClasses = on; }
    void ParseBodyFromDoc(std::string& html) override {
        // The search runs on a lowercase copy of the same length, so positions found there hold
        // for the original, whose case is kept. "<BODY id=a>Hi</BODY>" comes out as "Hi".
        std::string lower = html;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto open = lower.find("<body");
        // A text without a body tag is taken to be a body already and stays as it is.
        if (open == std::string::npos) return;
        auto start = html.find('>', open) + 1;
        while (html.compare(start, 2, "\r\n") == 0) start += 2;
        const auto close = lower.find("</body", start);
        // Without an end tag everything up to the end of the text is the body.
        html = html.substr(start, close == std::string::npos ? std::string::npos : close - start);
    }
    // The line break written after the body tag is one that ParseBodyFromDoc skips, so a body that
    // does not itself begin with a line break survives the round trip unchanged.
    void RestoreDoc(std::string& body) override { body = "<html><head></head><body>\r\n" + body + "</body></html>"; }
    // Word 2000 HTML is told by its "urn:schemas-microsoft-com:office" namespace.
    bool IsWord2000(const std::string& html) override {
        return html.find("urn:schemas-microsoft-com:office") != std::string::npos;
    }
    int sourceFiltered = 0, wordFiltered = 0;
    // Takes out the component's own additions: here its marker attribute.
    void FilterSourceCode(std::string& html) override {
        ++sourceFiltered;
        // The marker with its leading space is 7 characters long, so "<title _added>" becomes
        // "<title>". The search starts over after each removal until none is left.
        for (auto at = html.find(" _added"); at != std::string::npos; at = html.find(" _added")) html.erase(at, 7);
    }
    void FilterWordDocument(CDhtmlEdit&) override { ++wordFiltered; }
    void FilterWordHtml(std::string&) override { ++wordFiltered; }
};

// Stands for the XML service with simple text marks. The flag isXml is set by XmlToXhtml and read
// back through IsXmlDocument, so the answer belongs to the last text converted.
struct FakeXml : IXmlService {
    std::string onsave, onload, base, header;
    bool isXml = false, transforms = true;
    std::vector<bool> transformsSeen;  // TransformsEnabled at each onload transform
    void BaseLocation(const std::string& url) override { base = url; }
    std::string TransformOnLoad() override { return onload; }
    // A text beginning "<?xml" is an XML document; its editing form wraps it in a body.
    bool XmlToXhtml(std::string& doc) override {
        isXml = doc.rfind("<?xml", 0) == 0;
        // The declaration is dropped by stepping 2 characters past its "?>": "<?xml?><p>a</p>"
        // becomes a page whose body is "<p>a</p>".
        if (isXml) doc = "<html><head></head><body>" + doc.substr(doc.find("?>") + 2) + "</body></html>";
        return isXml;
    }
    bool IsXmlDocument() override { return isXml; }
    // A default header is handed out until one has been stored.
    std::string XmlHeader() override { return header.empty() ? "<?xml version=\"1.0\"?><!DOCTYPE html>" : header; }
    void XmlHeader(const std::string& h) override { header = h; }
    bool TransformsEnabled() override { return transforms; }
    void TransformsEnabled(bool on) override { transforms = on; }
    bool XhtmlToXml(std::string& html) override {
        html = "<?xml?>" + html;
        return true;
    }
    std::string TransformOutput() override { return onsave; }
    // Marks the transformed text; an XML document stays one (its declaration first).
    std::string TransformDocument(const std::string& doc, const std::string& transform) override {
        if (doc.rfind("<?xml", 0) == 0) {
            // The transform's name goes in behind the declaration: "<?xml?><p/>" with the
            // transform "t" gives "<?xml?>t(<p/>)", while a text without a declaration is wrapped
            // whole, as "t(text)".
            const auto end = doc.find("?>") + 2;
            return doc.substr(0, end) + transform + "(" + doc.substr(end) + ")";
        }
        return transform + "(" + doc + ")";
    }
};

struct FakeStyleBlock : IStyleBlock {
    bool enabled = false, inBody = false;
    std::string id;
    void StyleBlockEnabled(bool on) override { enabled = on; }
    void StyleBlockID(const std::string& v) override { id = v; }
    void StyleInBody(bool on) override { inBody = on; }
    bool StyleBlockEnabled() override { return enabled; }
    // Always declines, and styleBlock returns no text; only the three settings are kept for tests
    // to look at.
    bool styleBlockStyle(CDhtmlEdit&) override { return false; }
    std::string styleBlock(const std::string&) override { return {}; }
};

// The style-sheet service over the document model's sheets: rules cached by href.
struct FakeStyleSheets : IStyleSheetService {
    std::map<std::string, std::shared_ptr<StyleSheetRules>> cache;
    static std::string Key(platform::dom::StyleSheet& sheet) {
        // Sheets without an address share the one key "inlinestyles", and so one cache entry.
        return sheet.href().empty() ? "inlinestyles" : sheet.href();
    }
    std::shared_ptr<StyleSheetRules> GetSheetRules(platform::dom::StyleSheet& sheet) override {
        // Rules are built only on a cache miss. A change made directly on the sheet therefore does
        // not show here until BuildSheetRules runs again for the key.
        auto found = FindCachedRules(Key(sheet));
        return found ? found : BuildSheetRules(sheet, Key(sheet));
    }
    std::shared_ptr<StyleSheetRules> FindCachedRules(const std::string& key) override {
        auto it = cache.find(key);
        return it == cache.end() ? nullptr : it->second;
    }
    std::shared_ptr<StyleSheetRules> BuildSheetRules(platform::dom::StyleSheet& sheet, const std::string& key) override {
        auto rules = std::make_shared<StyleSheetRules>();
        try {
            for (const auto& rule : sheet.rules())
                rules->Add({rule.selectorText, {rule.cssText, {}, {}, {}, rule.getPropertyValue("IsStyleInternal"), {}}});
        } catch (const std::exception&) {
            // A sheet at a web address gives the document model no rules.
        }
        // The entry is stored in every case, replacing an earlier one; a sheet that gives no rules
        // is cached as an empty list and not read again by GetSheetRules.
        return cache[key] = rules;
    }
    void RemoveRule(platform::dom::StyleSheet& sheet, std::int32_t number) override {
        // The cached rules must be fetched before the sheet is changed. On a miss they are built
        // from the sheet, and built after the removal they would already lack the rule, so that
        // Remove would hit the wrong one.
        GetSheetRules(sheet)->Remove(number);
        // Numbers count from 1 here and from 0 in the document model: rule 1 is index 0.
        sheet.removeRule(number - 1);
    }
    void WaitForRules(platform::dom::StyleSheet&) override {}
    std::string LocalSheetCopy(const std::string& url) override { return url; }
};

// The hyperlink dialog: the user's answers are set before it is shown.
struct FakeHyperlinkDialog : IHyperlinkDialog {
    // Held by shared pointer, so the test can set the answers beforehand and still read what was
    // proposed and typed after the surface has destroyed the dialog.
    struct State {
        std::string url, target, text;
        bool textEnabled = true, cancelled = false, shown = false;
        // What the user types over the proposal; unset fields keep it.
        std::optional<std::string> typeUrl, typeText, typeTarget;
    };
    std::shared_ptr<State> state;
    explicit FakeHyperlinkDialog(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::string txtURL() override { return state->url; }
    void txtURL(const std::string& v) override { state->url = v; }
    std::string TargetFrame() override { return state->target; }
    void TargetFrame(const std::string& v) override { state->target = v; }
    std::string Text() override { return state->text; }
    void Text(const std::string& v) override { state->text = v; }
    void TextEnabled(bool on) override { state->textEnabled = on; }
    void Init(CDhtmlEdit&) override {}
    void ShowModal() override {
        // Returns at once. Whatever the surface proposed through the setters stays unless the
        // matching typed field is set, and even a set but empty field replaces it. The typed
        // values are applied for a cancelled dialog too.
        state->shown = true;
        if (state->typeUrl) state->url = *state->typeUrl;
        if (state->typeText) state->text = *state->typeText;
        if (state->typeTarget) state->target = *state->typeTarget;
    }
    bool Cancelled() override { return state->cancelled; }
};

struct FakeContainer : IEditorContainer {
    // Fractions that tell rounding from cutting off: 20.6 becomes 21 when rounded and 20 when
    // truncated, while 10.4 gives 10 either way.
    float left = 10.4f, top = 20.6f, width = 300.5f;
    bool visible = true;
    int focused = 0;
    float Left() const override { return left; }
    float Top() const override { return top; }
    float Width() const override { return width; }
    bool Visible() const override { return visible; }
    void Visible(bool on) override { visible = on; }
    void SetFocus() override { ++focused; }
};

// Stands for the hub and owns the services it hands out, apart from the XML service, which the
// test supplies. The have... switches make a service come back as null, so the surface can be run
// without it.
struct FakeFramework : IDhtmlEditFramework {
    CConfigStore config;
    CPath path;
    bool wysiwyg = true;
    bool haveConfig = true;
    int styleBlocksRegistered = 0, sheetsRegistered = 0, sheetsUnregistered = 0;
    std::vector<std::string> events;  // "event/feature"
    std::shared_ptr<FakeStyleBlock> lastStyleBlock;
    // A listener that rewrites the text of the named event.
    std::string rewriteEvent, rewriteTo;

    CConfigStore* Config() override { return haveConfig ? &config : nullptr; }
    CPath* Path() override { return &path; }
    bool IsStateWYSIWYG() override { return wysiwyg; }
    bool bodyOnly = false;
    bool haveSourceView = true;
    std::string sourceText;
    FakeXml* xml = nullptr;
    bool IsStateBody() override { return bodyOnly; }
    bool SourceViewText(std::string& text) override {
        // When there is no source view the caller's text is not touched, and the result says so.
        if (haveSourceView) text = sourceText;
        return haveSourceView;
    }
    IXmlService* XMLService() override { return xml; }
    CDOMFilterService* DOMFilter() override { return nullptr; }
    std::shared_ptr<IStyleBlock> RegisterStyleBlock() override {
        ++styleBlocksRegistered;
        // The test shares the block with the surface and can read its settings afterwards; a later
        // registration replaces the pointer.
        lastStyleBlock = std::make_shared<FakeStyleBlock>();
        return lastStyleBlock;
    }
    void RegisterStyleSheetService() override { ++sheetsRegistered; }
    void UnregisterStyleSheetService() override { ++sheetsUnregistered; }
    void RaiseFeatureEvent(const std::string& event, const std::string& feature, std::string* text) override {
        // The event is recorded first, then the text is rewritten, and the hook runs last, so a
        // hook already finds its own event in the list. Events raised without a text are recorded
        // as well.
        events.push_back(event + "/" + feature);
        if (text && event == rewriteEvent) *text = rewriteTo;
        if (onEvent) onEvent(event);
    }
    std::function<void(const std::string&)> onEvent;

    platform::ui::TestMessageLoop loop;
    bool haveLoop = true;
    platform::ui::ScriptedPrompt prompt;
    std::map<std::string, std::string> locale;
    FakeStyleSheets sheets;
    bool haveSheets = true;
    std::vector<std::string> notified;  // "command|text|number"
    std::shared_ptr<FakeHyperlinkDialog::State> hyperlink = std::make_shared<FakeHyperlinkDialog::State>();
    int msgDlgUpdates = 0, longTasks = 0;
    std::string localFileRewrite;  // what the capture of local files makes of the text, when set
    platform::ui::MessageLoop* Loop() override { return haveLoop ? &loop : nullptr; }
    platform::ui::Prompt* Prompt() override { return &prompt; }
    std::string LocalizeString(const std::string& id, const std::string& def) override {
        auto it = locale.find(id);
        return it == locale.end() ? def : it->second;
    }
    std::string FullPath(const std::string& url) override { return path.FullPath(url); }
    void ClientNotify(const std::string& command, const std::string& text, std::int32_t number) override {
        notified.push_back(command + "|" + text + "|" + std::to_string(number));
    }
    IStyleSheetService* StyleSheetService() override { return haveSheets ? &sheets : nullptr; }
    // One setting steers both calls: with a rewrite set, the surface is told that local files may
    // be present, and CaptureLocalFiles then replaces the whole text with it.
    bool MayHoldLocalFiles(const std::string&) override { return !localFileRewrite.empty(); }
    bool CaptureLocalFiles(std::string& html, bool, bool, bool) override {
        html = localFileRewrite;
        return true;
    }
    std::unique_ptr<IHyperlinkDialog> LoadHyperlinkDialog() override {
        // A new dialog each time, over the same state, so answers and results carry over from one
        // showing to the next.
        return std::make_unique<FakeHyperlinkDialog>(hyperlink);
    }
    void MsgDlgUpdate() override { ++msgDlgUpdates; }
    void ExecuteLongTask(IMsgDlgTask& task) override {
        ++longTasks;
        // Runs the task in the call itself, so its effects are complete when ExecuteLongTask
        // returns.
        task.ExecuteTask();
    }
};

// A surface set up over a model component, the doubles and a configuration (the built-in one
// unless given); its temporary files go to a folder of the test's own.
struct Surface {
    // The order of the members matters: they are destroyed in reverse, so edit goes first, while
    // the framework and the container whose addresses it was given still exist.
    FakeFramework fw;
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    FakeContainer container;
    std::shared_ptr<FakeClean> clean = std::make_shared<FakeClean>();
    CDhtmlEdit edit;
    explicit Surface(const std::string& config = InternalXML::InternalConfig()) {
        // Made once per process and shared by all surfaces in it; the process number in the name
        // keeps test programs running side by side apart.
        static const std::filesystem::path temp = [] {
            auto dir = std::filesystem::temp_directory_path() / ("dhtmledit-test-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            ::setenv("TEMP", dir.c_str(), 1);
            return dir;
        }();
        fw.path.SrcPath("http://host/scrivane/");
        fw.path.Location("http://host/pages/");
        fw.path.Hostname("http://host");
        // Paths and configuration are filled in before Init is called, so they are in place for
        // whatever the surface reads from the framework while it is set up.
        fw.config.OpenConfiguration(config);
        edit.Init(&fw, component, &container, clean);
    }
};

}  // namespace scrivane::testing
