// RunDriver.cpp - the order of a run's steps and its orderly end on a fatal failure.
#include "cleaner/engine/RunDriver.h"

#include <iostream>
#include <memory>
#include <new>
#include <system_error>

#include "cleaner/engine/CleanUp.h"
#include "cleaner/engine/CleanerCore.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Doctype.h"
#include "cleaner/engine/InputStream.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/Parser.h"
#include "cleaner/engine/Printer.h"
#include "cleaner/engine/Slides.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/WholeFile.h"
#include "cleaner/engine/Word2000.h"

namespace scrivane::cleaner {

namespace {

// Drives one cleaning run from input to output: RunCleaner sets up the core, opens the input,
// builds the tree, reshapes it and passes it to writeOutput. The lexer links these steps, carrying
// the options, the text that nodes point into and the warning and error counts; messages, totals
// and document text collect in the caller's RunState. The tree's links are verified after parsing
// and, for HTML, again after clean-up, before the DOCTYPE work and printing rely on them. A failed
// check throws TreeBroken, which unwinds to the handlers at the end of RunCleaner.
struct TreeBroken {};

void verifyOrPanic(const DocNode* root) {
    if (!VerifyTreeLinks(root)) throw TreeBroken{};
}

void fixDoctype(LexerState& lexer, DocNode* root) {
    if (lexer.opts().outputXhtml) SetXhtmlDoctype(lexer, root);
    else FixDoctype(lexer, root);
}

// Uses the overload that reports through an error code instead of throwing. A failure, such as an
// output file that does not exist yet, counts as "not the same", so the write goes ahead.
bool isSameFile(const std::filesystem::path& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Prints the document and hands it to its target.
void writeOutput(const RunRequest& request, LexerState& lexer, DocNode* root, RunState& state) {
    const Options& o = lexer.opts();
    if (o.split) {
        // Slides get a DOCTYPE chosen afresh: the present one is removed and HTML 4.0 Loose is
        // added to the possible versions before the choice is made.
        RemoveAndDelete(FindDoctypeNode(root));
        lexer.versions |= VersionHtml40Loose;
        fixDoctype(lexer, root);
        if (o.outputXml) PrepareXmlProlog(lexer, root);
        DocNode* body = FindBodyElement(root, lexer.tags());
        if (!body) {
            ReportNoBodyForSlides(&state);
            return;
        }
        ReportSlideCount(&state, CountSlides(lexer, body));
        WriteSlides(lexer, root, request.slideFolder);
        return;
    }
    if (o.outputXml) {
        // Without an element there is no XML document to write: the output stays empty, which
        // callers take for "no document" (a page of nothing but comments, or nothing at all).
        bool element = false;
        for (const DocNode* n = root->firstChild; n && !element; n = n->next) element = n->tag != nullptr;
        if (!element) return;
        // Bytes other than UTF-8 are XML only with a declaration naming their encoding.
        if (o.charEncoding == CharEncoding::Latin1) AddXmlDeclaration(lexer, root);
        PrepareXmlProlog(lexer, root);
    }
    std::string fileText;
    OutputStream out;
    out.encoding = o.charEncoding;
    out.state = 0;
    out.target.documentText = request.outputFile ? &fileText : &state.DocumentOutputText;
    PrettyPrinter printer(lexer, out);
    if (o.inputXml) printer.EmitXmlTree(0, 0, root);
    else printer.EmitTree(0, 0, root);
    printer.EndLine(0);
    // Compared only when the input was read from a file, since with inputBytes the name is just a
    // label. On a match the text already printed is dropped and the input file stays as it was.
    if (request.outputFile && !request.inputBytes && isSameFile(*request.outputFile, request.inputName)) return;
    if (request.outputFile) WriteFileWhole(*request.outputFile, fileText);
}

}  // namespace

RunResult RunCleaner(const RunRequest& request, RunState& state) {
    std::ostream& diagnostics = request.diagnostics ? *request.diagnostics : std::cerr;
    RunResult result;
    // Length of the text that was in the state before this run. After a failure the text is cut
    // back to it, so with 500 bytes from earlier runs exactly those 500 remain.
    const std::size_t documentMark = state.DocumentOutputText.size();
    try {
        CleanerCore core(request.options);
        core.preserveChars = request.preserveChars;
        core.DeclareCustomTags(request.newEmptyTags, &TagDictionary::AddCustomEmptyTag);
        core.DeclareCustomTags(request.newInlineTags, &TagDictionary::AddCustomInlineTag);
        core.DeclareCustomTags(request.newBlocklevelTags, &TagDictionary::AddCustomBlockTag);
        core.DeclareCustomTags(request.newPreTags, &TagDictionary::AddCustomPreTag);
        core.InitCore();
        AdjustSettings(core.options, &core.tags);
        // From here on the settings are read through this reference, so every step sees what
        // AdjustSettings changed rather than the values in the request.
        Options& o = core.options;

        std::unique_ptr<InputStream> input = request.inputBytes
                                                 ? OpenInputBytes(*request.inputBytes, request.inputName, o.tabSize)
                                                 : OpenInputStream(request.inputName, o.tabSize);
        if (!input) {
            ReportFileOpenFailure(&state, request.inputName);
        } else {
            // Declared after core and input, both of which it works on, so it is destroyed before
            // them, also when an exception unwinds the block.
            LexerState lexer(core, input.get(), &state);
            DocNode* root = nullptr;
            if (o.inputXml) {
                root = BuildXmlDocumentTree(lexer);
                verifyOrPanic(root);
            } else {
                lexer.warningCount = 0;
                if (!o.quiet) WriteParsingBanner(&state, request.inputName);
                root = BuildDocumentTree(lexer);
                verifyOrPanic(root);

                CollapseNestedEmphasis(lexer, root);
                ListsToBlockquotes(lexer, root);
                BlockquotesToDivs(lexer, root);
                if (o.logicalEmphasis) UseLogicalEmphasis(lexer, root);
                if (o.word2000 && LooksLikeWord2000(lexer, root)) {
                    DropConditionalSections(lexer, root);
                    StripWord2000Markup(lexer, root);
                }
                if (o.clean || o.dropFontTags) ConvertPresentationalMarkup(lexer, root);
                // The steps above move, replace and remove nodes, so the links are checked a
                // second time.
                verifyOrPanic(root);

                if (root->firstChild) {
                    fixDoctype(lexer, root);
                    if (o.nvcleanMark) AddGeneratorMeta(lexer, root);
                }
                DocNode* doctype = FindDoctypeNode(root);
                if (o.outputXml && o.addXmlDecl) AddXmlDeclaration(lexer, root);
                state.WarningTotal += lexer.warningCount;
                state.ErrorTotal += lexer.errorCount;
                if (!o.quiet && root->firstChild) {
                    std::string given;
                    if (doctype) given = lexer.text.substr(doctype->textStart, doctype->textEnd - doctype->textStart);
                    const char* versionName = HtmlVersionName(lexer);
                    WriteDoctypeReport(&state, request.inputName, doctype ? &given : nullptr, versionName);
                    WriteCountSummary(&state, lexer.warningCount);
                }
            }
            lexer.input = nullptr;  // the run reads nothing more
            if (lexer.errorCount > 0) WriteNeedsFixing(&state);
            // Any error, or the markup setting, withholds the document; the advice after it is
            // written in either case.
            if (!o.markup && lexer.errorCount == 0) writeOutput(request, lexer, root, state);
            WriteAdvice(lexer);
        }
        if (state.WarningTotal + state.ErrorTotal > 0) WriteClosingNotes(&state);
        // Taken from the state's totals, not from this lexer's counts: what earlier runs left in
        // the same state counts too unless it was reset. Errors win, so three warnings and one
        // error give 2.
        result.status = state.ErrorTotal > 0 ? 2 : state.WarningTotal > 0 ? 1 : 0;
        return result;
    } catch (const TreeBroken&) {
        diagnostics << "\nPanic - tree has lost its integrity\n";
    } catch (const CoreFailure& e) {
        diagnostics << "Fatal error: " << e.what() << "\n";
    } catch (const std::bad_alloc&) {
        diagnostics << "Fatal error: Out of memory!\n";
    } catch (const std::length_error&) {
        // A string or vector asked to grow past its maximum size is reported as memory exhaustion.
        // This handler has to stand before the one for std::exception, its base class, which would
        // otherwise take it.
        diagnostics << "Fatal error: Out of memory!\n";
    } catch (const std::exception& e) {
        diagnostics << "Fatal error: " << e.what() << "\n";
    }
    // Nothing of a failed run's document is handed out.
    state.DocumentOutputText.resize(documentMark);
    // Messages and totals already added to the state stay there. The status is still 0 here, so a
    // caller has to look at the outcome before the status.
    result.outcome = RunOutcome::RunFailed;
    return result;
}

}  // namespace scrivane::cleaner
