// Objects_test.cpp - the library's objects: NvCleanObject runs, its results and error texts, the
// NvCleanOptions properties and Load, registration by ProgID, runs of objects in two threads.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "cleaner/com/NVClean3.h"
#include "cleaner/com/NvCleanObject.h"
#include "cleaner/com/NvCleanTypeLibrary.h"
#include "cleaner/engine/SharedSettings.h"
#include "platform/com/ComError.h"

using namespace scrivane::cleaner;

namespace {

using scrivane::cleaner::com::INvCleanOptionsMembers;
using scrivane::cleaner::com::MemberInfo;
using scrivane::cleaner::com::MemberKind;
using scrivane::cleaner::com::NvCleanObject;
using scrivane::cleaner::com::NvCleanOptions;
using platform::com::ComError;
using platform::com::Variant;
namespace fs = std::filesystem;

using cleaner_test::TempFolder;
using cleaner_test::writeText;

// The description of the ComError a call raises ("" when it raises none).
template <typename F>
std::string errorOf(F&& call, std::string* source = nullptr) {
    // Catches nothing but ComError, so an exception of another type still fails the test that
    // called.
    try {
        call();
    } catch (const ComError& e) {
        // Checked here so that each expected error is also held to the same number. It has to be
        // an EXPECT: a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x80020009u));
        // Written only when the call raises; otherwise the caller's string keeps what it had.
        if (source) *source = e.source();
        return e.description();
    }
    return "";
}

// Cuts out what stands between the body tags, so that tests need not spell out the head. If either
// tag is not found the whole text comes back, and the failed comparison then shows it.
std::string bodyLines(const std::string& out) {
    std::size_t open = out.find("<body>\r\n");
    std::size_t close = out.find("\r\n</body>");
    if (open == std::string::npos || close == std::string::npos) return out;
    // The opening tag with its CR LF is 8 characters long. For a body of one line with 8
    // characters, open is 0 and close is 16, and the length is 16 - 0 - 8 = 8.
    return out.substr(open + 8, close - open - 8);
}

// Gives each test a new object and its options. Many settings belong to the process and not to the
// object, but constructing an object puts them back to their defaults, so a test does not inherit,
// say, Clean from the one before it.
class Objects : public ::testing::Test {
protected:
    void SetUp() override {
        object = std::make_shared<NvCleanObject>();
        options = object->Options();
        // The mark is on by default. Note that Load sets it back to that default, so tests that
        // load a file have to switch it off there.
        options->SetProperty("NvCleanMark", false);
    }
    std::shared_ptr<NvCleanObject> object;
    // A share of its own in the options, which lets a test drop the object and go on using them.
    std::shared_ptr<NvCleanOptions> options;
};

TEST_F(Objects, MemToMemWithOptionsSetThroughTheOptionsObject) {
    options->SetProperty("OutputXhtml", true);
    options->SetProperty("LogicalEmphasis", true);
    // Zero switches wrapping off, so the one line break expected inside the paragraph comes from
    // the br and not from the line width.
    options->SetProperty("Wrap", 0);
    std::string out = object->NvCleanMemToMem(std::string("<p><b>x</b><br>y"));
    EXPECT_EQ(bodyLines(out), "<p><strong>x</strong><br />\r\ny</p>");
    EXPECT_NE(out.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">"), std::string::npos);
}

// Runs twice on one object to show that the second run replaces the results of the first. The
// summary lines count as comments although they speak of warnings and errors, because they hold
// neither "Warning:" nor "Error:" with its colon.
TEST_F(Objects, ResultsAreSplitIntoWarningsErrorsAndComments) {
    object->NvCleanMemToMem(std::string("<p>x<img src=a.gif>"));
    // Fatal, because Warning(0) and Warning(1) below raise an error when there are fewer entries.
    ASSERT_EQ(object->TotalWarnings(), 2);  // the missing title and the missing alt
    EXPECT_NE(object->Warning(0).find("Warning: inserting missing 'title' element"), std::string::npos);
    EXPECT_NE(object->Warning(1).find("Warning: <img> lacks \"alt\" attribute"), std::string::npos);
    EXPECT_EQ(object->TotalErrors(), 0);
    // The banner and the count summary are comments, each line followed by CR LF.
    const std::string& comments = object->Comments();
    // The comparison with 0 ties the banner to the very start. Although the input came from
    // memory, the banner names a temporary file.
    EXPECT_EQ(comments.find("NvClean (vers 3rd March 2001) Parsing \"tdy"), 0u) << comments;
    EXPECT_NE(comments.find(".tmp\"\r\n"), std::string::npos);
    EXPECT_NE(comments.find("2 warnings/errors were found!\r\n"), std::string::npos);

    // The quote after the address is never closed, which is an error and not a warning, so the run
    // returns no text at all.
    EXPECT_EQ(object->NvCleanMemToMem(std::string("<title>E</title>\n<p>An anchor: <a href=\"x.html>home</a></p>\n<p>More.</p>\n")), "");
    ASSERT_EQ(object->TotalErrors(), 1);
    EXPECT_NE(object->Error(0).find("Error: missing quotemark for attribute value"), std::string::npos);
    EXPECT_NE(object->Comments().find("This document has errors that must be fixed before\r\n"), std::string::npos);
}

// Messages are sorted by the words they contain, and "Warning:" wins over "Error:". The file name
// is chosen to put "Error:" into lines that are not errors, which shows both sides of that rule.
TEST_F(Objects, ALineWithErrorAndWarningIsAWarning) {
    TempFolder dir;
    const fs::path file = dir.path / "Error: page.html";
    writeText(file, "<p>x");
    options->SetProperty("GnuEmacs", true);
    object->NvCleanToMem(file.string());
    // With gnu-emacs positions, every warning line begins with the file name, "Error:" and all.
    ASSERT_GT(object->TotalWarnings(), 0);
    EXPECT_NE(object->Warning(0).find("Error: page.html:1:"), std::string::npos) << object->Warning(0);
    EXPECT_NE(object->Warning(0).find("Warning:"), std::string::npos);
    // The banner names the file too and holds "Error:" without "Warning:".
    EXPECT_GT(object->TotalErrors(), 0);
}

TEST_F(Objects, ErrorTexts) {
    std::string source;
    // No string at all is a failure, unlike an empty string, which is accepted as an empty
    // document.
    EXPECT_EQ(errorOf([&] { object->NvCleanMemToMem(std::nullopt); }, &source),
              "The specified HTML could not be processed - Memory Error.");
    // The source is the ProgID with its version number.
    EXPECT_EQ(source, "nvClean3.NvCleanObject.1");
    object->NvCleanMemToMem(std::string("<title>t</title><p>x</p>"));
    // With no warnings even index 0 is out of range; the negative index takes the same path.
    ASSERT_EQ(object->TotalWarnings(), 0);
    EXPECT_EQ(errorOf([&] { object->Warning(0); }), "Parameter out of range");
    EXPECT_EQ(errorOf([&] { object->Error(-1); }), "Parameter out of range");
    // An empty result means that nothing was raised: loading a file that does not exist is not an
    // error.
    EXPECT_EQ(errorOf([&] { options->Load(std::string("/nonexistent/options.cfg")); }), "");
}

TEST_F(Objects, AFailedCallKeepsThePreviousResults) {
    object->NvCleanMemToMem(std::string("<p>x"));
    const std::int32_t before = object->TotalWarnings();
    // If the first run had given no warnings, the comparison at the end would hold even after the
    // results were cleared.
    ASSERT_GT(before, 0);
    // Used just to swallow the exception; its text is checked in another test.
    errorOf([&] { object->NvCleanMemToMem(std::nullopt); });
    EXPECT_EQ(object->TotalWarnings(), before);
}

TEST_F(Objects, EmptyTextIsAnEmptyDocument) {
    // One line end and nothing more: no skeleton is built around empty input, and so no missing
    // title is reported either.
    EXPECT_EQ(object->NvCleanMemToMem(std::string()), "\r\n");
    EXPECT_EQ(object->TotalWarnings(), 0);
}

TEST_F(Objects, EncodingsOfTheResult) {
    // ascii: the printer writes the entity; utf8: the character comes back as one character.
    EXPECT_EQ(bodyLines(object->NvCleanMemToMem(std::string("<p>caf\xC3\xA9</p>"))), "<p>caf&eacute;</p>");
    options->SetProperty("CharEncoding", 3);
    EXPECT_EQ(bodyLines(object->NvCleanMemToMem(std::string("<p>caf\xC3\xA9 \xF0\x9F\x98\x80</p>"))),
              "<p>caf\xC3\xA9 \xF0\x9F\x98\x80</p>");
    // latin1: the single byte is read back as the character it stands for.
    options->SetProperty("CharEncoding", 2);
    // The output encoding changes what the run writes, not the string handed back, which holds the
    // character as the two bytes of UTF-8 in this case as well.
    EXPECT_EQ(bodyLines(object->NvCleanMemToMem(std::string("<p>caf\xC3\xA9</p>"))), "<p>caf\xC3\xA9</p>");
}

TEST_F(Objects, ToMemReadsUtf8WhateverTheEncoding) {
    TempFolder dir;
    writeText(dir.path / "in.html", "<p>caf\xC3\xA9</p>");
    options->SetProperty("CharEncoding", 1);
    // One entity proves that C3 A9 was read as a single character; read byte by byte it would have
    // given two.
    EXPECT_EQ(bodyLines(object->NvCleanToMem((dir.path / "in.html").string())), "<p>caf&eacute;</p>");
    // A file that cannot be opened is no failure: its message is a comment.
    EXPECT_EQ(object->NvCleanToMem((dir.path / "missing.html").string()), "");
    EXPECT_NE(object->Comments().find("can't open file"), std::string::npos);
}

TEST_F(Objects, ToFileWritesTheFile) {
    TempFolder dir;
    writeText(dir.path / "in.html", "<p>x</p>");
    object->NvCleanToFile((dir.path / "in.html").string(), (dir.path / "out.html").string());
    std::ifstream f(dir.path / "out.html", std::ios::binary);
    // The extra parentheses keep the compiler from taking this line for the declaration of a
    // function.
    std::string written((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("<p>x</p>\r\n"), std::string::npos);
}

TEST_F(Objects, ErrorFileReceivesTheMessages) {
    TempFolder dir;
    options->SetProperty("ErrorFile", (dir.path / "messages.txt").string());
    object->NvCleanMemToMem(std::string("<p>x"));
    // Read while the object is still alive, so the run must have written its messages out by the
    // time the call returns.
    std::ifstream f(dir.path / "messages.txt");
    std::string copy((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(copy.find("Warning: inserting missing 'title' element"), std::string::npos) << copy;
}

TEST_F(Objects, PreserveCharsAndNewTagsComeFromTheRecord) {
    // The characters named here are written as they are, so the two escaped brackets in the input
    // come out bare.
    options->SetProperty("PreserveChars", "<>");
    // A list with commas. Without this entry the element would be unknown; with it the tag is
    // kept, along with its attribute that has no value.
    options->SetProperty("NewInlineTags", "mytag, other");
    EXPECT_EQ(bodyLines(object->NvCleanMemToMem(std::string("<p>a &lt;b&gt; <mytag flag>c</mytag></p>"))),
              "<p>a <b> <mytag flag>c</mytag></p>");
}

// Options

TEST_F(Objects, BooleanPropertiesSwitchOnOnlyForTrue) {
    options->SetProperty("Clean", Variant(std::int16_t{-1}));
    EXPECT_EQ(options->Property("Clean"), Variant(true));
    // Clean is on at this point, so reading false shows that the integer 1 was taken as off and
    // not simply ignored. The 16-bit -1 above is the form in which COM passes true.
    options->SetProperty("Clean", Variant(std::int32_t{1}));
    EXPECT_EQ(options->Property("Clean"), Variant(false));
    options->SetProperty("Clean", true);
    EXPECT_EQ(options->Property("Clean"), Variant(true));
}

TEST_F(Objects, WrapZeroMeansNoWrappingFromTheNextRunOn) {
    options->SetProperty("Wrap", 0);
    EXPECT_EQ(options->Property("Wrap"), Variant(std::int32_t{0}));
    object->NvCleanMemToMem(std::string("<p>x</p>"));
    // The run writes its adjusted settings back: the 0 that was readable before has become the
    // largest 32-bit integer, a width no line reaches.
    EXPECT_EQ(options->Property("Wrap"), Variant(std::int32_t{2147483647}));
}

TEST_F(Objects, XhtmlOutputMakesXmlOutputAfterARun) {
    options->SetProperty("OutputXhtml", true);
    // Setting one property does not touch the other; the link between them is made when a document
    // is processed.
    EXPECT_EQ(options->Property("OutputXml"), Variant(false));
    object->NvCleanMemToMem(std::string("<p>x</p>"));
    EXPECT_EQ(options->Property("OutputXml"), Variant(true));
}

// Shows what is stored when a value is not acceptable. CharEncoding 9 falls back to 1 and Indent 7
// to 0, while IndentSpaces takes -3 as it is. AltText made of spaces alone becomes empty, but a
// leading space before other text is kept.
TEST_F(Objects, EnumeratedAndTextProperties) {
    struct Case {
        const char* name;
        Variant written;
        Variant read;
    } cases[] = {
        {"Doctype", Variant("transitional"), Variant("transitional")},
        {"Doctype", Variant("LOOSE"), Variant("loose")},
        {"Doctype", Variant(""), Variant("auto")},
        {"Doctype", Variant("Omit"), Variant("omit")},
        {"AltText", Variant("   "), Variant("")},
        {"AltText", Variant(" a picture"), Variant(" a picture")},
        {"CharEncoding", Variant(std::int32_t{9}), Variant(std::int32_t{1})},
        {"CharEncoding", Variant(std::int32_t{5}), Variant(std::int32_t{5})},
        {"Indent", Variant(std::int32_t{2}), Variant(std::int32_t{2})},
        {"Indent", Variant(std::int32_t{7}), Variant(std::int32_t{0})},
        {"IndentSpaces", Variant(std::int32_t{-3}), Variant(std::int32_t{-3})},
        {"NewPreTags", Variant(platform::com::Null), Variant("")},
        {"PreserveChars", Variant("\xC3\xA9"), Variant("\xC3\xA9")},
    };
    // The rows share one object and run in order. Indent holds 2 when 7 is written, so reading 0
    // shows a fallback and not the old value left in place.
    for (const Case& c : cases) {
        options->SetProperty(c.name, c.written);
        EXPECT_EQ(options->Property(c.name), c.read) << c.name;
    }
}

TEST_F(Objects, MarkupTrueSuppressesTheOutput) {
    // The sense is the reverse of the name: true means that no document is returned. The checks
    // still run and report their warnings.
    options->SetProperty("Markup", true);
    EXPECT_EQ(object->NvCleanMemToMem(std::string("<p>x")), "");
    EXPECT_GT(object->TotalWarnings(), 0);
}

TEST_F(Objects, LoadReadsAConfigurationFile) {
    TempFolder dir;
    const fs::path config = dir.path / "options.cfg";
    // The indented line continues the one before it, so z joins the list, which reads back with
    // commas as "x, y, z".
    writeText(config, "wrap: 40\nindent: auto\nclean: yes\nnew-inline-tags: x y\n  z\nnvclean-mark: no\n");
    options->SetProperty("Word2000", true);  // not named by the file: back to its default
    options->Load(config.string());
    EXPECT_EQ(options->Property("Wrap"), Variant(std::int32_t{40}));
    // The word auto in the file is the number 2 as a property.
    EXPECT_EQ(options->Property("Indent"), Variant(std::int32_t{2}));
    EXPECT_EQ(options->Property("Clean"), Variant(true));
    EXPECT_EQ(options->Property("Word2000"), Variant(false));
    EXPECT_EQ(options->Property("NewInlineTags"), Variant("x, y, z"));
    EXPECT_EQ(options->Property("NewEmptyTags"), Variant(""));

    writeText(config, "error-file: " + (dir.path / "log.txt").string() + "\n");
    // Each Load starts again from the defaults. This file names just the error file, so the mark
    // is on again and the tag list from the first file is gone.
    options->Load(config.string());
    EXPECT_EQ(options->Property("ErrorFile"), Variant((dir.path / "log.txt").string()));
    EXPECT_EQ(options->Property("NvCleanMark"), Variant(true));
    EXPECT_EQ(options->Property("NewInlineTags"), Variant(""));

    // A file that cannot be opened only resets.
    options->SetProperty("Clean", true);
    // No path at all is treated like a file that cannot be opened: nothing is raised, and Clean
    // goes back to off.
    options->Load(std::nullopt);
    EXPECT_EQ(options->Property("Clean"), Variant(false));
}

TEST_F(Objects, OptionsWrittenToAFileAndLoadedBack) {
    // The options a caller keeps in a configuration file come back through Load and steer the run.
    TempFolder dir;
    const fs::path config = dir.path / "saved.cfg";
    writeText(config, "output-xhtml: yes\ndoctype: strict\nnvclean-mark: no\nquiet: yes\n");
    // This undoes the fixture's switch for the mark, which is why the file carries its own line
    // for it.
    options->Load(config.string());
    std::string out = object->NvCleanMemToMem(std::string("<p>x</p>"));
    EXPECT_EQ(out.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""), 0u) << out;
    // The line "quiet: yes" removes the banner, the line that holds the word Parsing.
    EXPECT_EQ(object->Comments().find("Parsing"), std::string::npos) << object->Comments();
}

TEST_F(Objects, SetPtrCannotRebindTheRecord) {
    options->SetProperty("NewEmptyTags", "a");
    std::vector<Variant> args{Variant(std::int32_t{0x1234})};
    // The call is accepted and has no effect; the number is not used as the address of another
    // record.
    options->call("SetPtr", args);
    EXPECT_EQ(options->Property("NewEmptyTags"), Variant("a"));
    // The record lives as long as the options object, whatever happens to its creator.
    object.reset();
    EXPECT_EQ(options->Property("NewEmptyTags"), Variant("a"));
}

TEST_F(Objects, CreatingAnotherObjectResetsTheProcessSettings) {
    options->SetProperty("Clean", true);
    options->SetProperty("NewInlineTags", "mine");
    // Construction resets settings that other live objects are using as well. Clean is lost for
    // the first object, so a caller has to create its objects before it sets the options.
    auto second = std::make_shared<NvCleanObject>();
    EXPECT_EQ(options->Property("Clean"), Variant(false));
    EXPECT_EQ(options->Property("NewInlineTags"), Variant("mine"));  // the record is the object's own
}

TEST_F(Objects, LateBoundFace) {
    std::vector<Variant> args{Variant("<p>x")};
    // The same run as through the typed method, but by member name and with the arguments in a
    // vector.
    Variant out = object->call("NvCleanMemToMem", args);
    ASSERT_TRUE(out.isString());
    EXPECT_EQ(object->get("TotalWarnings"), Variant(std::int32_t{1}));
    std::vector<Variant> index{Variant(std::int32_t{0})};
    EXPECT_NE(object->call("Warning", index).asString().find("Warning:"), std::string::npos);
    Variant opts = object->get("Options");
    ASSERT_TRUE(opts.isObject());
    opts.asObject()->put("Wrap", Variant(std::int32_t{50}));
    // Member names are matched without regard to case: the value put as Wrap is read as wrap.
    EXPECT_EQ(opts.asObject()->get("wrap"), Variant(std::int32_t{50}));
    std::vector<Variant> none;
    // A missing argument ends in the same error as a null string and does not read past the empty
    // vector.
    EXPECT_EQ(errorOf([&] { object->call("NvCleanMemToMem", none); }),
              "The specified HTML could not be processed - Memory Error.");
    EXPECT_THROW(object->get("NoSuchMember"), ComError);
}

TEST(TypeLibrary, EveryOptionsMemberIsAnsweredByName) {
    auto object = std::make_shared<NvCleanObject>();
    auto options = object->Options();
    for (const MemberInfo& m : INvCleanOptionsMembers()) {
        if (m.kind != MemberKind::ReadWriteProperty) continue;
        // Writing back the value just read must change nothing. This catches a member that is
        // listed but not handled by name, or one whose type differs between reading and writing.
        Variant v = options->Property(m.name);
        EXPECT_NO_THROW(options->SetProperty(m.name, v)) << m.name;
        EXPECT_EQ(options->Property(m.name), v) << m.name;
    }
    // Counts the entries of all kinds, including those the loop skips, so this number has to
    // change with the table.
    EXPECT_EQ(INvCleanOptionsMembers().size(), 53u);
}

TEST(Registration, ProgIdsCreateTheClasses) {
    platform::com::ObjectRegistry& registry = platform::com::ObjectRegistry::instance();
    registerNVClean3(registry);
    for (const char* progId : {"nvClean3.NvCleanObject", "nvClean3.NvCleanObject.1", "NVCLEAN3.NVCLEANCUSTOMTAGS",
                               "nvClean3.NvCleanCustomTags.1", "nvClean3.NvCleanDTDFile", "nvClean3.TagRules.1"})
        EXPECT_TRUE(registry.create(progId)) << progId;
    EXPECT_EQ(registry.create("nvClean3.NvCleanObject")->typeName(), "NvCleanObject");
    // The options class has no ProgID; callers reach it through the Options member of a cleaning
    // object.
    EXPECT_FALSE(registry.has("nvClean3.NvCleanOptions"));
    auto rules = registry.create("nvClean3.TagRules");
    std::vector<Variant> args{Variant("x")};
    // The call is answered with an empty value and raises no error.
    EXPECT_TRUE(rules->call("EditRules", args).isEmpty());
    EXPECT_TRUE(rules->get("TagName").isEmpty());
}

TEST(Registration, TheSharedLibraryRegistersItsClasses) {
    // RTLD_NOW resolves all symbols at once, so a missing one fails here with a message and not in
    // the middle of a later call.
    void* library = ::dlopen(VORPIX_BINARY_DIR "/lib/NVClean3.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << ::dlerror();
    using Entry = void (*)(platform::com::ObjectRegistry*);
    // Looked up by its plain name; the cast is not checked by the compiler, so the type Entry has
    // to match the exported function.
    auto entry = reinterpret_cast<Entry>(::dlsym(library, "NVClean3_registerClasses"));
    ASSERT_TRUE(entry);
    platform::com::ObjectRegistry& registry = platform::com::ObjectRegistry::instance();
    // The registry belongs to the process and now holds factories whose code lies in the library.
    entry(&registry);
    {
        // In a block of its own so that the object is destroyed before the library is closed; its
        // destructor would otherwise run in code that is no longer mapped.
        auto object = registry.create("nvClean3.NvCleanObject");
        std::vector<Variant> args{Variant("<p>x</p>")};
        EXPECT_NE(object->call("NvCleanMemToMem", args).asString().find("<p>x</p>"), std::string::npos);
    }
    registerNVClean3(registry);  // the factories of this program again, before the library goes
    ::dlclose(library);
}

// Two objects in two threads: each run works on its own copy of the settings and its own state.
TEST(Threads, RunsOfTwoObjectsDoNotDisturbEachOther) {
    auto work = [](bool xhtml, std::string& failure) {
        // Created inside the thread, so even the reset of the shared settings done by the
        // constructor can fall into a run of the other thread.
        NvCleanObject object;
        auto options = object.Options();
        options->SetProperty("NvCleanMark", false);
        const std::string input = xhtml ? "<p>a<br>b</p>" : "<p>c<br>d</p>";
        const std::string expected = xhtml ? "<p>a<br />\r\nb</p>" : "<p>c<br>\r\nd</p>";
        for (int i = 0; i < 200; ++i) {
            // Between these two calls and the run, the other thread may set the opposite values.
            // The form of the br is therefore not predictable, and the check below accepts both.
            options->SetProperty("OutputXhtml", xhtml);
            options->SetProperty("OutputXml", xhtml);
            std::string out = bodyLines(object.NvCleanMemToMem(input));
            // The other thread flips the shared settings; each run sees one consistent copy.
            if (out != "<p>a<br />\r\nb</p>" && out != "<p>a<br>\r\nb</p>" && out != "<p>c<br />\r\nd</p>" &&
                out != "<p>c<br>\r\nd</p>")
                failure = out;
            // The first four characters hold the letter of this thread's own input, a or c. The
            // list above accepts either letter, so this is the check that notices text from the
            // other run.
            if (out.find(expected.substr(0, 4)) != 0) failure = "crossed: " + out;
        }
    };
    // Each thread writes to its own string, passed by std::ref because std::thread would otherwise
    // copy it. They are read after both joins, so no lock is needed.
    std::string f1, f2;
    std::thread a(work, true, std::ref(f1));
    std::thread b(work, false, std::ref(f2));
    a.join();
    b.join();
    EXPECT_EQ(f1, "");
    EXPECT_EQ(f2, "");
}

}  // namespace
