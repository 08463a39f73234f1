// Run_test.cpp - the run driver and the document type: order of steps, outcomes, DOCTYPE modes,
// generator mark, output files and slides.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RunSupport.h"
#include "cleaner/engine/Doctype.h"

namespace {

using namespace cleaner_test;
namespace fs = std::filesystem;

// Checks whole runs from the outside: a request goes through RunCleaner, and the tests read the
// document, the message lines, the outcome and the files left on disk. The document type tests
// compare the start of the output for each doctype mode, and those that look for warnings leave
// quiet off. The later tests cover runs that print nothing, can't open a file or exhaust memory,
// and then the splitting into slides. Message checks search for part of a line, so they hold
// whatever stands around that part.
bool hasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Expects text with LF line ends, since a CR before the LF would stay in the result. Without any
// line feed, find gives npos and the whole string is returned.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// Document type

TEST(Doctype, LowerCaseKeywordsAreReportedAndRewritten) {
    Cleaned c = runOn("<!DOCTYPE html public \"-//W3C//DTD HTML 4.01//EN\"><title>t</title><p>x</p>",
                      requestFrom("nvclean-mark: no\n"));
    EXPECT_TRUE(hasLine(c.messages, "Warning: SYSTEM, PUBLIC, W3C, DTD, EN must be upper case"));
    EXPECT_EQ(firstLine(c.output), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">");
}

TEST(Doctype, DeclaredVersions) {
    struct Case {
        const char* doctype;
        const char* firstLine;  // auto mode keeps a DOCTYPE whose version the content fits
    } cases[] = {
        {"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">", "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">"},
        {"<!DOCTYPE html>", "<!DOCTYPE html>"},
    };
    for (const Case& c : cases) {
        // A title and one paragraph fit both declared versions, so auto mode has no reason to
        // replace either declaration.
        Cleaned out = clean(std::string(c.doctype) + "<title>t</title><p>x</p>");
        EXPECT_EQ(firstLine(out.output), c.firstLine) << c.doctype;
    }
    // The word after html is neither PUBLIC nor SYSTEM, which is what the warning is about.
    Cleaned bad = runOn("<!DOCTYPE html foo><title>t</title><p>x</p>", requestFrom("nvclean-mark: no\n"));
    EXPECT_TRUE(hasLine(bad.messages, "Warning: expected \"html PUBLIC\" or \"html SYSTEM\""));
}

TEST(Doctype, TransitionalDoctypeOnFontDocumentStaysInAutoMode) {
    const std::string doc = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><title>t</title>"
                            "<p><font color=red>x</font></p>";
    Cleaned c = runOn(doc, requestFrom("nvclean-mark: no\n"));
    EXPECT_EQ(firstLine(c.output), "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    EXPECT_FALSE(hasLine(c.messages, "doesn't match content"));
}

// A declaration the cleaner writes names its DTD, so that browsers show the page in standards
// mode; HTML 3.2 has no DTD address to name.
TEST(Doctype, LooseAndStrictModesWriteTheirDoctypeButKeepTheBareHtmlOne) {
    // The declaration spans two lines, with the address indented by four spaces on the second.
    // This is why the loop below compares a prefix of the output and doesn't use firstLine().
    const std::string loose = "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
                              "    \"http://www.w3.org/TR/html4/loose.dtd\">";
    struct Case {
        const char* options;
        // Whatever stands before the title, not always a DOCTYPE: it may be empty or, in one
        // strict case, a paragraph tag.
        const char* doctype;
        std::string declaration;
    } cases[] = {
        {"doctype: loose\n", "", loose},
        {"doctype: loose\n", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">",
         loose},
        {"doctype: strict\n", "<p>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n"
                                      "    \"http://www.w3.org/TR/html4/strict.dtd\">"},
        {"doctype: strict\n", "<!DOCTYPE html>", "<!DOCTYPE html>"},
        {"doctype: loose\n", "<!doctype HTML >", "<!DOCTYPE HTML >"},
        {"doctype: loose\n", "<!DOCTYPE html SYSTEM \"about:legacy-compat\">", loose},
        {"doctype: omit\n", "<!DOCTYPE html>", "<html>"},
        {"doctype: \"-//ACME//DTD HTML Extended//EN\"\n", "", "<!DOCTYPE html PUBLIC \"-//ACME//DTD HTML Extended//EN\">"},
    };
    // The font element is in each document, yet strict still writes the strict declaration: a
    // named mode wins over the content. A bare html DOCTYPE survives loose and strict, with its
    // name and spacing as written, but one with a SYSTEM identifier is replaced.
    for (const Case& c : cases) {
        Cleaned out = clean(std::string(c.doctype) + "<title>t</title><p><font color=red>x</font></p>", c.options);
        // The extra character must be the line feed that ends the declaration. For the bare html
        // DOCTYPE, 15 characters long, 16 are compared, so anything more on that line fails the
        // test.
        EXPECT_EQ(out.output.substr(0, c.declaration.size() + 1), c.declaration + "\n") << c.options << c.doctype;
    }
    // The same content without a declaration, now in auto mode, where the content decides and HTML
    // 3.2 is chosen.
    Cleaned auto32 = clean("<title>t</title><p><font color=red>x</font></p>", "doctype: auto\n");
    EXPECT_EQ(firstLine(auto32.output), "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 3.2//EN\">");
}

TEST(Doctype, XhtmlNamespaceIsSetAndAnotherOneReported) {
    Cleaned c = runOn("<html xmlns=\"urn:other\"><head><title>t</title></head><body><p>x</p></body></html>",
                      requestFrom("output-xhtml: yes\nnvclean-mark: no\n"));
    EXPECT_TRUE(hasLine(c.messages, "Warning: html namespace doesn't match content"));
    // The search includes the closing bracket right after the value, so the old namespace must
    // have been replaced, not left beside the new one.
    EXPECT_NE(c.output.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos) << c.output;
}

TEST(Doctype, XhtmlDocumentPrintedAsHtmlKeepsItsNamespace) {
    Cleaned c = runOn("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body><p>x<br/>y</p>"
                      "</body></html>",
                      requestFrom("nvclean-mark: no\n"));
    EXPECT_FALSE(hasLine(c.messages, "namespace")) << joinLines(c.messages);
    EXPECT_NE(c.output.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos) << c.output;
    EXPECT_EQ(c.output.find("<!DOCTYPE"), std::string::npos);
    // The request doesn't ask for XHTML output, but the empty element still keeps its XML form.
    EXPECT_NE(c.output.find("<br />"), std::string::npos);
}

TEST(Doctype, GeneratorMark) {
    Cleaned marked = runOn("<title>t</title><p>x</p>", requestFrom("quiet: yes\n"));
    const std::string mark = std::string("<meta name=\"generator\" content=") ;
    EXPECT_NE(marked.output.find(mark), std::string::npos) << marked.output;
    EXPECT_NE(marked.output.find(std::string(kGeneratorProduct) + ", " + kGeneratorMakerAddress), std::string::npos);
    // The marked document goes in as input with the mark still switched on, so the run meets a
    // generator meta that is already there.
    Cleaned again = runOn(marked.output, requestFrom("quiet: yes\n"));
    // The first and the last position are equal when the mark occurs no more than once.
    EXPECT_EQ(again.output.find(mark), again.output.rfind(mark)) << "a second generator meta";
    Cleaned off = runOn("<title>t</title><p>x</p>", requestFrom("quiet: yes\nnvclean-mark: no\n"));
    EXPECT_EQ(off.output.find("generator"), std::string::npos);
}

TEST(Doctype, XmlDeclarationUnderXmlOutput) {
    Cleaned c = clean("<title>t</title><p>x</p>", "output-xhtml: yes\nadd-xml-decl: yes\n");
    // The whole line is compared, so the declaration must come before the DOCTYPE and carry
    // nothing but the version.
    EXPECT_EQ(firstLine(c.output), "<?xml version=\"1.0\"?>");
}

// Outcomes of a run

TEST(Run, SuppressedMarkupStillReports) {
    Cleaned c = runOn("<title>t</title><p>x", requestFrom("markup: no\n"));
    EXPECT_EQ(c.raw, "");
    EXPECT_TRUE(hasLine(c.messages, "Parsing"));
    // Printing nothing because of the settings still counts as a completed run.
    EXPECT_EQ(c.result.outcome, RunOutcome::RunCompleted);
}

TEST(Run, MissingInputFileIsOneMessageAndNoOutput) {
    RunRequest request;
    // With no input bytes in the request, the driver has to open the named file. runOn() can't be
    // used for this because it always supplies the bytes.
    request.inputName = "/nonexistent/folder/page.html";
    RunState state;
    RunResult r = RunCleaner(request, state);
    EXPECT_EQ(r.outcome, RunOutcome::RunCompleted);
    // An assertion that ends the test, because the next line indexes the first message.
    ASSERT_EQ(state.MessageLines.size(), 1u);
    EXPECT_EQ(state.MessageLines[0], "nvclean: can't open file \"/nonexistent/folder/page.html\"");
    EXPECT_EQ(state.DocumentOutputText, "");
}

TEST(Run, FileNamesBeginningWithADashAreFileNames) {
    TempFolder dir;
    writeText(dir.path / "-page.html", "<title>t</title><p>dash</p>");
    RunRequest request = requestFrom("quiet: yes\n");
    request.inputName = (dir.path / "-page.html").string();
    RunState state;
    RunCleaner(request, state);
    EXPECT_NE(state.DocumentOutputText.find("<p>dash</p>"), std::string::npos);
}

TEST(Run, XmlInputHasNoReportsAndNoTotals) {
    Cleaned c = runOn("<doc><item a=\"1\">x</item><empty/></doc>", requestFrom("input-xml: yes\n"));
    EXPECT_EQ(c.warnings, 0);
    EXPECT_EQ(c.errors, 0);
    EXPECT_FALSE(hasLine(c.messages, "Parsing"));
    EXPECT_FALSE(hasLine(c.messages, "looks like"));
    EXPECT_FALSE(hasLine(c.messages, "To learn more about HTML"));
    EXPECT_NE(c.output.find("<item a=\"1\">x</item>"), std::string::npos) << c.output;
    // The output must also parse as XML, which the search above can't tell.
    EXPECT_EQ(xmlErrors(c.output), "");
}

TEST(Run, OutputFileIsWrittenWholeAndNeverOverTheInput) {
    TempFolder dir;
    const fs::path in = dir.path / "in.html", out = dir.path / "out.html";
    writeText(in, "<title>t</title><p>x</p>");
    RunRequest request = requestFrom("quiet: yes\nnvclean-mark: no\n");
    request.inputName = in.string();
    request.outputFile = out;
    RunState state;
    RunCleaner(request, state);
    // With an output file named, the document goes there and not into the run state.
    EXPECT_EQ(state.DocumentOutputText, "");
    std::string written = readFile(out.string());
    // readFile() opens the file in binary mode, so the CR LF pairs can be checked as they were
    // written.
    EXPECT_NE(written.find("<p>x</p>\r\n"), std::string::npos);
    // Over the input: nothing is written, the input stays.
    request.outputFile = in;
    RunCleaner(request, state);
    EXPECT_EQ(readFile(in.string()), "<title>t</title><p>x</p>");
    // No stray files beside the output.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
    // An output in a folder that does not exist gets nothing, and the run completes.
    request.outputFile = dir.path / "missing" / "out.html";
    EXPECT_EQ(RunCleaner(request, state).outcome, RunOutcome::RunCompleted);
}

// Runs a large document with the address space limited; exits 0 when the run failed in order
// (RunFailed, no document, the fatal text on the diagnostics stream).
[[noreturn]] void runOutOfMemory() {
    std::string big;
    // Each piece is 7 bytes, so the text takes 14,000,000 bytes, and it is built before the limit
    // is set so that it doesn't use up the room. It describes 4,000,000 elements and 2,000,000
    // pieces of text for the run to hold.
    for (int i = 0; i < 2000000; ++i) big += "<p><b>x";
    RunRequest request = requestFrom("quiet: yes\n");
    std::ostringstream diagnostics;
    request.diagnostics = &diagnostics;
    request.inputName = "big.html";
    request.inputBytes = std::string_view(big);
    RunState state;
    // Room for 150 MB more than the process already has mapped.
    unsigned long pages = 0;
    // The first number in statm is the process's total mapped size in pages.
    std::ifstream("/proc/self/statm") >> pages;
    // RLIMIT_AS bounds the whole address space and not just its growth, so the current size is
    // added first. With 10,000 pages of 4096 bytes, for example, the limit is 40,960,000 +
    // 157,286,400 = 198,246,400 bytes.
    rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (150u << 20);
    rlimit limit{room, room};
    // This lowers the hard limit along with the soft one, which an ordinary process can't undo, so
    // the function must run in a process of its own.
    setrlimit(RLIMIT_AS, &limit);
    RunResult r;
    try {
        r = RunCleaner(request, state);
    } catch (...) {
        std::_Exit(2);  // nothing may escape a run
    }
    // The diagnostics text is compared whole, so any further output there also counts as a
    // failure.
    bool ok = r.outcome == RunOutcome::RunFailed && state.DocumentOutputText.empty() &&
              diagnostics.str() == "Fatal error: Out of memory!\n";
    // _Exit ends the process without destructors or exit handlers, which would otherwise run with
    // almost no memory left.
    std::_Exit(ok ? 0 : 1);
}

TEST(Run, FailureOfMemoryIsAnOrderlyFailure) {
    // A fresh process, so that the memory earlier tests left mapped plays no part.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the cases apart: 1 means the run ended in some other way, 2 that an
    // exception escaped. The empty pattern accepts anything on the error stream.
    EXPECT_EXIT(runOutOfMemory(), ::testing::ExitedWithCode(0), "");
}

// Slides

TEST(Slides, OneFilePerH2IntoTheNamedFolder) {
    TempFolder dir;
    // The run writes three slides, so this is the next number in the series, the file a clean-up
    // of old slides would hit first.
    writeText(dir.path / "slide4.html", "stale");
    RunRequest request = requestFrom("quiet: yes\nnvclean-mark: no\nsplit: yes\n");
    request.slideFolder = dir.path;
    // What precedes the first h2 is a slide of its own, so two headings give three slides.
    Cleaned c = runOn("<title>t</title><p>a</p><h2>one</h2><p>b</p><h2>two</h2><p>c</p>", request);
    EXPECT_TRUE(hasLine(c.messages, "3 Slides found"));
    EXPECT_EQ(c.raw, "");  // no normal output under split
    std::string s1 = withoutCarriageReturns(readFile((dir.path / "slide1.html").string()));
    std::string s2 = withoutCarriageReturns(readFile((dir.path / "slide2.html").string()));
    std::string s3 = withoutCarriageReturns(readFile((dir.path / "slide3.html").string()));
    EXPECT_NE(s1.find("<p>a</p>"), std::string::npos) << s1;
    EXPECT_EQ(s1.find("<h2>"), std::string::npos);
    // A click leads to the next slide; on the last one, checked below, it leads back to
    // slide1.html.
    EXPECT_NE(s1.find("<div onclick=\"document.location='slide2.html'\">"), std::string::npos);
    EXPECT_NE(s2.find("<center><small><a href=\"slide1.html\">previous</a> | \n"), std::string::npos) << s2;
    EXPECT_NE(s2.find("<a href=\"slide3.html\">next</a></small></center>\n<hr>\n<h2>one</h2>"), std::string::npos)
        << s2;
    EXPECT_NE(s3.find("<div onclick=\"document.location='slide1.html'\">"), std::string::npos);
    EXPECT_NE(s3.find("<p>c</p>"), std::string::npos);
    // The transition meta must come directly after the head's start tag, before the title, in each
    // slide.
    for (const std::string* s : {&s1, &s2, &s3})
        EXPECT_NE(s->find("<head>\n<meta content=\"blendTrans(Duration=3)\" http-equiv=\"Page-Enter\">"),
                  std::string::npos)
            << *s;
    // A file this run did not write is never deleted.
    EXPECT_EQ(readFile((dir.path / "slide4.html").string()), "stale");
}

TEST(Slides, WithoutAFolderNothingIsWritten) {
    TempFolder dir;
    const fs::path before = fs::current_path();
    // With the empty folder as the working directory, a slide written to a relative path would
    // appear in it. The old directory is restored before the checks, so it is also back before
    // TempFolder removes the folder.
    fs::current_path(dir.path);
    Cleaned c = runOn("<title>t</title><p>a</p><h2>one</h2>", requestFrom("quiet: yes\nsplit: yes\n"));
    fs::current_path(before);
    // The slides are still counted and reported when there is no folder to write them to.
    EXPECT_TRUE(hasLine(c.messages, "2 Slides found"));
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Slides, XhtmlSlidesAreWellFormed) {
    TempFolder dir;
    RunRequest request = requestFrom("quiet: yes\nsplit: yes\noutput-xhtml: yes\n");
    request.slideFolder = dir.path;
    runOn("<title>t</title><p>a</p><h2>one</h2><p>b</p>", request);
    // One heading gives two slides, so this covers a first slide and a last one.
    for (const char* name : {"slide1.html", "slide2.html"})
        EXPECT_EQ(xmlErrors(readFile((dir.path / name).string())), "") << name;
}

}  // namespace
