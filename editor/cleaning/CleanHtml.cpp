// CleanHtml.cpp - the Clean service: its commands, the steps of a full clean and the cleaner pass.
#include "editor/cleaning/CleanHtml.h"

#include <algorithm>
#include <filesystem>

#include "editor/cleaning/HideHTML.h"
#include "editor/cleaning/MarkupText.h"
#include "editor/cleaning/NvClean.h"
#include "editor/cleaning/WordFilter.h"
#include "editor/cleaning/WordMarkup.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/Path.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;
namespace vb = platform::vb;

namespace {

// Names that ExecCleanCommand lets through to a clean. "cmdclean" has no branch in SetCommandFlags
// and runs as Form::None, while "cmdcleanraw" has a branch there but is refused because it is not
// in this list.
const char* const kCommands[] = {"cmdclean", "cmdcleanquick", "cmdcleanminimal", "cmdcleancleanhtml", "cmdcleanxhtml"};

// What an encoding name asks of the cleaner and of the character treatment at the end.
struct EncodingForm {
    cleaner::CharEncoding encoding;
    bool numericEntities;
    // Read by TreatCharacters after the last pass: true has character references turned into
    // characters, false leaves them as references.
    bool referencesToCharacters;
};

// The comparison is exact, so names must arrive in lower case. With "utf-8" the pass is asked for
// ASCII with numeric entities, and TreatCharacters turns the references into characters
// afterwards; "xutf8" asks the pass itself for UTF-8.
EncodingForm EncodingFor(const std::string& name) {
    using cleaner::CharEncoding;
    auto in = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
    };
    if (in({"ascii", "entityname", "entity", "name"})) return {CharEncoding::Ascii, false, false};
    if (in({"charref", "xml"})) return {CharEncoding::Ascii, true, false};
    if (in({"special", "latin-1", "latin1", "iso-8859-1", "iso8859-1", "iso88591"})) return {CharEncoding::Latin1, false, false};
    if (in({"latin", "iso-8859", "iso8859", "8859"})) return {CharEncoding::Latin1, true, false};
    if (name == "binary") return {CharEncoding::Latin1, true, true};
    if (in({"utf8", "utf-8"})) return {CharEncoding::Ascii, true, true};
    if (name == "xutf8") return {CharEncoding::Utf8, true, true};
    if (name == "xraw") return {CharEncoding::Raw, false, true};
    // An unknown or empty name is treated exactly like "charref".
    return {CharEncoding::Ascii, true, false};
}

}  // namespace

CCleanHtml::CCleanHtml()
    : cleaner_(std::make_unique<CNvClean>()),
      hide_(std::make_shared<CHideHTML>()),
      commands_(std::begin(kCommands), std::end(kCommands)) {}

// Safe to run after Unregistration has already let go of everything, because resetting null
// pointers and clearing an empty list change nothing.
CCleanHtml::~CCleanHtml() { TerminateReferences(); }

void CCleanHtml::Init(CFramework* framework) {
    framework_ = framework;
    if (!framework_) return;
    config_ = framework_->Config();
    editor_ = framework_->Editor();
    locale_ = framework_->Locale();
    path_ = framework_->Path();
    if (!config_) return;
    Try([&] {
        // Feature with a path selects the place the next OptionAttribute reads from. Feature
        // without arguments names the current selection, so the comparison confirms that the
        // configuration really has "clean" before the option is read.
        config_->Feature("features/clean");
        if (config_->Feature() == "clean") preserveChars_ = config_->OptionAttribute("value", "", "preservechars");
    });
}

void CCleanHtml::TerminateReferences() {
    framework_ = nullptr;
    cleaner_.reset();
    config_ = nullptr;
    editor_ = nullptr;
    locale_ = nullptr;
    path_ = nullptr;
    // This gives up only the service's own share; a holder of another shared pointer to the
    // splitter keeps it alive.
    hide_.reset();
    commands_.clear();
    domFilter_.reset();
}

std::string CCleanHtml::ServiceName() const {
    std::string name = CServiceBase::ServiceName();
    return name.empty() ? "CCleanHtml" : name;
}

// Services of other types are ignored. Until a DOMFilter arrives, domFilter_ is null and the steps
// that need it are skipped, so a clean still runs without it.
void CCleanHtml::AvailableService(const std::shared_ptr<IService>& service) {
    if (!service) return;
    if (auto filter = std::dynamic_pointer_cast<CDOMFilterService>(service->ServiceObject())) domFilter_ = filter;
}

void CCleanHtml::UnavailableService(const std::shared_ptr<IService>& service) {
    if (!service || !domFilter_) return;
    if (std::dynamic_pointer_cast<CDOMFilterService>(service->ServiceObject())) domFilter_.reset();
}

void CCleanHtml::ParseBodyFromDoc(std::string& html) {
    if (!hide_) return;
    hide_->RemoveContentAboveBodyAndFoot(html, false);
    hide_->ParseBodyFromDoc(html, false);
}

void CCleanHtml::RestoreDoc(std::string& body) {
    if (hide_) hide_->RestoreDoc(body);
}

void CCleanHtml::FilterSourceCode(std::string& html) {
    if (!domFilter_) return;
    // Two separate steps, so that a failure in the first still lets the second run.
    Try([&] { domFilter_->FilterDhtmlBaggage(html); });
    Try([&] { domFilter_->FilterEmptyAndAdjacentTags(html); });
}

void CCleanHtml::FilterWordDocument(CDhtmlEdit& surface) { modWordFilter::FilterWordDocument(surface); }

// The text is assigned only in the last statement, so a failure in an earlier filter, or a
// document without a body, leaves the caller's text unchanged. Whether it is Word 2000 HTML is
// decided once from the original text, before the filters take out what identifies it.
void CCleanHtml::FilterWordHtml(std::string& html) {
    Try([&] {
        auto doc = platform::dom::Document::create();
        doc->setDocumentHTML(html);
        platform::dom::Element* body = doc->body();
        if (!body) return;
        // The clean asked for on Word HTML takes Word's own markers out too, whatever the save's
        // clean is configured to keep of Word's styles and classes.
        const bool word = IsWord2000(html);
        if (word) modWordFilter::TakeOutWordLanguageMarks(*body);
        modWordFilter::FilterWordBody(*body);
        if (word) modWordFilter::DropListNumberSections(*body);
        if (word) modWordFilter::TakeOutWordMarkup(*body);
        html = modFilterHtml::FromFirstTag(doc->documentHTML());
    });
}

void CCleanHtml::SetCommandFlags(const std::string& command) {
    // Cleared first so that the form of the previous command cannot carry over. The form stays set
    // after the command, and a later direct CleanString call uses it.
    form_ = Form::None;
    if (command == "cmdcleanraw") form_ = Form::Raw;
    else if (command == "cmdcleanquick") form_ = Form::Quick;
    else if (command == "cmdcleanminimal") form_ = Form::Minimal;
    else if (command == "cmdcleancleanhtml") form_ = Form::CleanHtml;
    else if (command == "cmdcleanxhtml") form_ = Form::Xhtml;
}

bool CCleanHtml::ExecCleanCommand(std::string& html, const std::string& command) {
    // Set before the list is checked, so even a refused name changes the form that later calls
    // see.
    SetCommandFlags(command);
    if (std::find(commands_.begin(), commands_.end(), command) == commands_.end()) return false;
    return CleanDocument(html);
}

// The steps work on working_ instead of on the parameter because ExecuteTask takes no arguments
// when the progress dialog calls it. The caller's text is written only at the end.
bool CCleanHtml::CleanDocument(std::string& html) {
    working_ = html;
    // Stays in force when there is no configuration or the configured value is not a number.
    long limit = 1024;
    Try([&] {
        if (!config_) return;
        config_->Feature("features");
        const std::string value = config_->OptionAttribute("showonsize", "1024", "clean");
        if (vb::IsNumeric(platform::com::Variant(value))) limit = vb::CLng(platform::com::Variant(value));
    });
    if (!editor_) return false;
    bool xml = false, localFiles = false;
    Try([&] { xml = editor_->IsXmlDocument(); });
    Try([&] { localFiles = framework_ && framework_->MayHoldLocalFiles(working_); });
    bool result = false;
    // The limit itself still runs directly: with 1024, a text of 1024 characters is cleaned here
    // and one of 1025 goes to the dialog.
    if (vb::Len(working_) > limit || xml || localFiles) {
        dialogMark_ = 1;
        // Cleared before the dialog starts, so a dialog that fails or does not run the task counts
        // as a clean that stopped.
        dialogResult_ = false;
        Try([&] { framework_->SurfaceFace().ExecuteLongTask(*this); });
        result = dialogResult_;
    } else {
        Try([&] { result = RunCleanSteps(); });
    }
    // A clean that stopped hands back what it was given: never a body cut out of its document
    // with its custom tags still turned into placeholders. The quick form answers false by
    // design and hands back its text.
    if (result || form_ == Form::Quick) html = std::move(working_);
    working_.clear();
    return result;
}

void CCleanHtml::ExecuteTask() {
    dialogResult_ = false;
    Progress();
    if (dialogMark_ == 1) Try([&] { dialogResult_ = RunCleanSteps(); });
}

// Edits working_ in place and answers true only when the text is finished. CleanString reads
// whole_ to decide whether to keep the whole document, so each return after whole_ is set puts it
// back to false for calls made outside a clean.
bool CCleanHtml::RunCleanSteps() {
    std::string& text = working_;
    Progress();
    // The locale is required because CleanAndReport answers false without one, which would stop
    // the clean at its first pass.
    if (!locale_ || !config_) return false;
    Status("filExam", "Examining HTML code...");
    Try([&] {
        config_->Feature("features");
        charEncode_ = config_->OptionAttribute("charencode", "charref", "clean");
    });

    whole_ = false;
    const std::size_t html = markup::FindNoCase(text, "<html");
    // The search finds only the leading letters; IsTagNamed then makes sure that the tag's name is
    // html and not a longer name that starts the same way.
    if (html != std::string::npos && markup::IsTagNamed(text, html, "html")) {
        whole_ = true;
        Try([&] { RemoveSpellCheckStyle(text); });
    }
    FilterSourceCode(text);
    if (form_ == Form::Quick) {
        if (domFilter_) Try([&] { domFilter_->UnprotectHtml(text); });
        whole_ = false;
        return false;
    }
    Progress();
    // A cleaner pass; one that reports errors stops the clean.
    auto pass = [&] {
        if (!CleanAndReport(text)) {
            whole_ = false;
            return false;
        }
        Progress();
        return true;
    };

    // The document's own head and footer, kept for every form: the cleaner passes see the head
    // again only where the body goes back into the whole document before them.
    std::string head, footer;
    if (whole_) {
        hide_->RemoveContentAboveBodyAndFoot(text, true);
        // Copied because the splitter's pieces are stored anew each time it is called with true,
        // as happens below for a whole document.
        head = hide_->ContentAboveBody();
        footer = hide_->Footer();
    }
    Try([&] {
        // The flag chooses the removal here and does not reach the pass, since SetCleanerOptions
        // switches it off again at the start of CleanString.
        cleaner_->Word2000(IsWord2000(text));
        if (cleaner_->Word2000()) RemoveWord2000Content(text, false);
    });
    Progress();

    if (form_ != Form::Minimal) {
        // The plain form has a single pass, so the head must go in now. The two-pass forms send
        // only the body part through this pass and add the head after the tags are reduced.
        if (whole_ && form_ == Form::None) text = head + text + footer;
        if (domFilter_) Try([&] { domFilter_->ProtectHtml(text); });
        if (!pass()) return false;
    }

    hide_->RemoveContentAboveBodyAndFoot(text, whole_);
    hide_->ParseBodyFromDoc(text, true);
    // Copied before the second pass, whose split of a whole document stores new body tags. The
    // final assembly therefore uses the tags found here, together with the head and footer of the
    // later split.
    const std::string bodyStart = hide_->BodyStart(), bodyEnd = hide_->BodyEnd();

    if (form_ == Form::CleanHtml || form_ == Form::Xhtml) {
        Try([&] { ReduceTags(text); });
        Progress();
        // Rebuilds a document for the second pass. If the split found body tags, they go back
        // around the reduced text, with the head and footer outside them for a whole document.
        // Otherwise a fragment gets a bare body, and a whole document that lost its html tag gets
        // a complete shell with an empty title.
        if (!bodyStart.empty()) {
            text = bodyStart + text + bodyEnd;
            if (whole_) text = head + text + footer;
        } else if (!whole_) {
            text = "<body>" + text + "</body>";
        } else if (!markup::IsTagNamed(text, markup::FindNoCase(text, "<html"), "html")) {
            text = "<html><head><title></title></head><body>" + text + "</body></html>";
        }
        // A whole document without a body element ("<html></html>") goes to the pass as it is: the
        // pass gives it its head, title and body, where a second wrapping would nest one document
        // in another and write its title twice.
        // An XML declaration without a document type would come back from the pass in front of
        // the one the pass writes.
        if (text.find("<!DOCTYPE") == std::string::npos) {
            const std::size_t start = text.find_first_not_of(" \t\r\n\f");
            if (start != std::string::npos && text.compare(start, 5, "<?xml") == 0) {
                const std::size_t end = text.find("?>", start);
                // Leading blanks go together with the declaration. With one line break before a
                // declaration of 21 characters, start is 1 and end is 20, so 22 characters are
                // erased and the text begins right after the declaration. One that is never closed
                // stays.
                if (end != std::string::npos) text.erase(0, end + 2);
            }
        }
        if (!pass()) return false;
        // For a whole document this stores the head and footer the second pass wrote, which are
        // the ones put back below. For a fragment nothing is stored and only the body's content
        // remains.
        hide_->RemoveContentAboveBodyAndFoot(text, whole_);
        hide_->ParseBodyFromDoc(text, whole_);
    }

    Try([&] { ContinueParagraph(text); });
    // A fragment skips this and leaves the clean without body tags.
    if (whole_) {
        text = bodyStart + text + bodyEnd;
        // The minimal form ran no pass, so the splitter found nothing above its body: the
        // document's own head and footer go back.
        if (form_ == Form::Minimal) text = head + text + footer;
        else text = hide_->ContentAboveBody() + text + hide_->Footer();
    }
    ReadyForPublish(text);
    Progress();
    Try([&] { TreatCharacters(text); });
    Try([&] {
        if (framework_ && framework_->MayHoldLocalFiles(text)) {
            // Visual Basic truth values: 0 is false and -1 is true.
            std::int16_t no = 0, yes = -1, no2 = 0;
            framework_->CaptureLocalFiles(text, no, yes, no2);
        }
    });
    if (domFilter_) Try([&] { domFilter_->FilterAttribute(text, "tempStyleForWordFiltering", ""); });
    whole_ = false;
    return true;
}

// Each step stands alone, so one failing list does not keep the others from being applied. The end
// tag list is left out for XHTML, where every element has to be closed.
void CCleanHtml::ReadyForPublish(std::string& html) {
    if (domFilter_) Try([&] { domFilter_->ReadyHtmlForPublish(html); });
    Try([&] { ApplyRemoveLists(html); });
    if (form_ != Form::Xhtml) Try([&] { ApplyEndTagList(html); });
    Try([&] { ApplyAttributeList(html); });
}

void CCleanHtml::TreatCharacters(std::string& html) {
    if (!domFilter_ || !config_) return;
    // The selected feature is state inside the store, so it is set again before each read.
    config_->Feature("features");
    const std::string cr = config_->OptionAttribute("cr", "cr", "clean");
    config_->Feature("features");
    const std::string lf = config_->OptionAttribute("lf", "lf", "clean");
    // For "charref" this is true and the references stay; for "utf-8" it is false and
    // CharRefToUnicode runs after the line breaks are treated.
    const bool special = !EncodingFor(charEncode_).referencesToCharacters;
    domFilter_->ReplaceSpecialChars(html, cr, lf, special);
    if (!special) domFilter_->CharRefToUnicode(html);
}

// Answers whether the clean may go on. Zero errors also covers a pass that did not run, such as on
// an empty text, and one that threw; the text then moves on to the next step without the cleaner's
// work.
bool CCleanHtml::CleanAndReport(std::string& html) {
    const std::int32_t errors = CleanString(html);
    if (!locale_) return false;
    if (errors == 0) return true;
    std::string message = Localize("clnErr2", "Scrivane cannot clean the document until these errors are fixed:") + "\r\n";
    // Error indexes start at 0. An error whose text cannot be fetched leaves an empty line in the
    // message and does not prevent the box.
    for (std::int32_t i = 0; i < errors; ++i) {
        message += "\r\n";
        Try([&] { message += cleaner_->Error(i); });
    }
    Try([&] {
        // Without a prompt nothing is shown, but the clean still stops.
        if (platform::ui::Prompt* prompt = framework_ ? framework_->Prompt() : nullptr)
            modMsgBox::ShowMessageBox(*prompt, message, 48, Localize("cln", "Clean"));
    });
    return false;
}

std::vector<std::string> CCleanHtml::MarkupErrors(const std::string& html) {
    std::vector<std::string> errors;
    if (html.empty() || !cleaner_) return errors;
    const Form form = form_;
    const bool whole = whole_;
    // CleanString takes its output form and extent from these members, so they are set for an HTML
    // fragment here and put back afterwards. With hide_ moved away as well, CleanString skips its
    // call to the splitter.
    form_ = Form::CleanHtml;
    whole_ = false;
    // The splitter keeps the head and foot of the last clean: a check must not replace them.
    std::shared_ptr<CHideHTML> hide = std::move(hide_);
    std::string copy = html;
    std::int32_t count = 0;
    Try([&] { count = CleanString(copy); });
    // An error that cannot be read is skipped, so the list may be shorter than the count.
    for (std::int32_t i = 0; i < count; ++i) Try([&] { errors.push_back(cleaner_->Error(i)); });
    // The restoring lines depend on the calls above running inside Try: an exception that got past
    // them would leave the service without its splitter and in the wrong form.
    hide_ = std::move(hide);
    form_ = form;
    whole_ = whole;
    return errors;
}

// The order of the settings matters: the fixed set, then the options file, then the output form.
// The last overrides the file, so a file cannot turn "cmdcleanxhtml" into HTML. The plain and
// quick forms have no branch here and keep what the file chose.
std::int32_t CCleanHtml::CleanString(std::string& html) {
    if (html.empty() || !config_ || !path_ || !cleaner_) return 0;
    Try([&] { SetCleanerOptions(); });
    Try([&] { ApplyOptionsFile(); });
    Try([&] {
        if (form_ == Form::Minimal || form_ == Form::CleanHtml) {
            cleaner_->OutputXhtml(false);
            cleaner_->OutputXml(false);
        } else if (form_ == Form::Xhtml) {
            cleaner_->OutputXhtml(true);
            cleaner_->OutputXml(false);
        }
        // Replaces the value from the fixed set: only a whole document cleaned as XHTML gets the
        // declaration.
        cleaner_->AddXmlDecl(whole_ && form_ == Form::Xhtml);
    });
    if (!preserveChars_.empty()) Try([&] { cleaner_->PreserveChars(preserveChars_); });
    Try([&] { RemoveListItemEndTags(html); });
    std::int32_t errors = 0;
    try {
        std::string out = cleaner_->NvCleanMemToMem(html);
        errors = cleaner_->TotalErrors();
        // The output is taken even when errors were counted. CleanDocument covers that case by not
        // handing working_ back when a pass stops the clean.
        if (!out.empty()) html = std::move(out);
    } catch (...) {
        // A failed run keeps the text; the count of an earlier run is not this one's.
        errors = 0;
    }
    if (!whole_ && hide_) hide_->RemoveContentAboveBodyAndFoot(html, true);
    return errors;
}

// The same cleaner object serves every pass, so each option is set again each time; otherwise a
// value from an options file or from an earlier form would carry over.
void CCleanHtml::SetCleanerOptions() {
    CNvClean& c = *cleaner_;
    c.NvCleanMark(false);
    c.Markup(false);
    c.Wrap(0);
    c.WrapAttributes(false);
    c.WrapScriptLiterals(false);
    c.WrapAsp(false);
    c.WrapJste(false);
    c.WrapPhp(false);
    c.LiteralAttributes(true);
    c.TabSize(4);
    c.Indent(cleaner::IndentScheme::NoIndent);
    c.IndentSpace(2);
    c.IndentAttributes(false);
    c.HideEndTags(false);
    c.InputXml(false);
    c.OutputXml(false);
    c.AddXmlDecl(true);
    c.OutputXhtml(false);
    c.doctype("loose");
    // charEncode_ is what the last full clean read or a caller set; while it is still empty, the
    // fallback of EncodingFor applies.
    const EncodingForm form = EncodingFor(charEncode_);
    c.CharEncoding(form.encoding);
    c.NumericEntities(form.numericEntities);
    c.QuoteMarks(false);
    c.QuoteNbsp(true);
    c.QuoteAmpersand(true);
    c.AssumeXmlProcins(false);
    c.FixBackslash(true);
    using Switch = void (CNvClean::*)(bool);
    // The Switch type is needed to pick the overload that takes a bool, since names such as
    // Word2000 also have a form without arguments that reads the value.
    for (Switch off : std::initializer_list<Switch>{&CNvClean::BreakBeforeBr, &CNvClean::UppercaseTags, &CNvClean::UppercaseAttributes,
                     &CNvClean::Word2000, &CNvClean::Clean, &CNvClean::LogicalEmphasis, &CNvClean::DropEmptyParas,
                     &CNvClean::DropFontTags, &CNvClean::EncloseText, &CNvClean::EncloseBlockText,
                     &CNvClean::FixBadComments, &CNvClean::AddXmlSpace})
        (c.*off)(false);
    c.AltText("");
    c.KeepTime(false);
    c.ErrorFile("");
    c.ShowWarnings(false);
    c.Quiet(false);
}

// A configured options file comes after the fixed set, so that its indentation and wrapping are
// what the pass uses: in the other order a configured file could never have an effect.
void CCleanHtml::ApplyOptionsFile() {
    config_->Feature("features");
    std::string src = config_->OptionAttribute("src", "", "clean");
    if (vb::Trim(src).empty()) return;
    src = path_->FullPath(src);
    std::error_code ec;
    // With the error code, file_size reports a failure by returning its largest value instead of
    // throwing. That value would pass the test for more than 0, so ec is checked after the call.
    // An empty or missing file leaves the fixed options in force.
    if (modFileFunctions::FileExists(src) && std::filesystem::file_size(src, ec) > 0 && !ec) cleaner_->OptionsFile(src);
}

std::vector<std::string> CCleanHtml::ConfigList(const std::string& path) const {
    std::vector<std::string> values;
    if (config_) config_->CfgGetValueList(path, values);
    // Empty entries are dropped and the order is kept: "font", "", "span" becomes "font", "span".
    values.erase(std::remove_if(values.begin(), values.end(), [](const std::string& v) { return v.empty(); }),
                 values.end());
    return values;
}

std::string CCleanHtml::Localize(const char* key, const char* english) const {
    return locale_ ? locale_->LocalizeString(key, english) : std::string(english);
}

// Runs inside Try because a status line that cannot be shown must not stop the clean.
void CCleanHtml::Status(const char* key, const char* english) {
    if (framework_) Try([&] { framework_->SurfaceFace().MsgDlgStatus(Localize(key, english)); });
}

void CCleanHtml::Progress() {
    if (framework_) Try([&] { framework_->SurfaceFace().MsgDlgUpdate(); });
}

void registerCleaning(CEditorClasses& classes) {
    classes.AddService("Clean", [](CFramework& framework) {
        // Each call builds a new service and initialises it before handing it out. The service
        // keeps a plain pointer to the framework, which must therefore outlive it or be released
        // first through TerminateReferences.
        auto service = std::make_shared<CCleanHtml>();
        service->Init(&framework);
        return std::static_pointer_cast<IService>(service);
    });
}

}  // namespace scrivane
