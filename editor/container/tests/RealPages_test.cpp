// RealPages_test.cpp - pages as people have them (documentation pages of installed packages, the
// demo site's own pages) opened in the program headless and saved: without an edit the file holds
// what the publish clean of the page alone gives, in the page's own line breaks, and a word copied
// and pasted, a style class applied and removed, a link added and removed each change only the
// markup of that edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/cleaning/CleanHtml.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/container/tests/ProgramRig.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/LineBreaks.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Folder;
using scrivane::container::testing::Program;
using scrivane::container::testing::Read;

namespace {

namespace dom = platform::dom;

// A page, and the words of it that the edits act on: each edit names a text of one text node of
// the page, which the saved file holds once and in which the edit's markup goes.
struct Page {
    const char* name;
    const char* file;        // below the source tree
    const char* sheet;       // the style sheet the page links by a relative address, written beside
                             // it with the class "note" ("" for none)
    const char* copied;      // copied ...
    const char* pasteInto;   // ... and pasted into this text
    std::size_t pasteAt;     // at this character of it
    const char* styleIn;     // a word of this text gets the class of the page's sheet, then loses it
    const char* styled;      // again (nullptr: the page has no class of its own to offer)
    const char* styleClass;
    const char* linkIn;      // a word of this text becomes a link, then plain again
    const char* linked;
};

const Page kPages[] = {
    {"libffi", "editor/container/tests/data/pages/libffi-missing-features.html", "", "patches ",
     "Variadic closures.", 9, nullptr, nullptr, nullptr, "We welcome patches to add", "welcome"},
    {"valgrind", "editor/container/tests/data/pages/valgrind-licenses.html", "vg_basic.css", "Valgrind ",
     "Table of Contents", 0, "Table of Contents", "Contents", "note", "Table of Contents", "Table"},
    {"node", "editor/container/tests/data/pages/node-synopsis.html", "assets/style.css", "more ",
     "for more information", 4, "document for more information", "document", "note",
     "create an empty project folder", "empty"},
    {"exslt", "editor/container/tests/data/pages/exslt-intro.html", "", "document ", "This document describes", 5,
     nullptr, nullptr, nullptr, "library developed for", "developed"},
    {"guestbook", "webhost/demo/site/wwwroot/apps/guestbook.html", "", "demo ", "of the demo wrote to us", 12,
     nullptr, nullptr, nullptr, "A tidy little site", "tidy"},
    {"frame", "webhost/demo/site/wwwroot/frame.html", "", "Served ", "Served by vorpix-web", 7, nullptr, nullptr,
     nullptr, "Served by vorpix-web", "Served"},
};

// The first text of the body that holds `text` (that is `text`, when `whole`), and where in it.
std::pair<dom::NodePtr, std::size_t> Find(dom::Document& doc, const std::string& text, bool whole = false) {
    std::function<dom::Node*(dom::Node&)> walk = [&](dom::Node& n) -> dom::Node* {
        if (n.isText() && (whole ? n.textContent() == text : n.textContent().find(text) != std::string::npos)) return &n;
        for (auto* c = n.firstChild(); c; c = c->nextSibling())
            if (auto* hit = walk(*c)) return hit;
        return nullptr;
    };
    dom::Node* hit = doc.body() ? walk(*doc.body()) : nullptr;
    if (!hit) return {nullptr, 0};
    return {hit->shared_from_this(), hit->textContent().find(text)};
}

// The markup of the context as the saved file writes it, with `word` wrapped.
std::string Wrapped(const std::string& context, const std::string& word, const std::string& open, const std::string& close) {
    std::string out = context;
    const std::size_t at = out.find(word);
    out.insert(at + word.size(), close);
    out.insert(at, open);
    return out;
}

// `text` with `context` in it replaced by `by`; empty when the context is not there once.
std::string Replaced(const std::string& text, const std::string& context, const std::string& by) {
    const std::size_t at = text.find(context);
    if (at == std::string::npos || text.find(context, at + 1) != std::string::npos) return {};
    return text.substr(0, at) + by + text.substr(at + context.size());
}

// The program over a copy of the page in a folder of its own, with the style sheet the page links
// beside it, and the hyperlink dialog kept where the test reaches it while it is shown.
struct OpenPage {
    Folder folder;
    std::string file;
    std::unique_ptr<Program> program;
    frmHyperlink* link = nullptr;
    decltype(CEditorClasses::HyperlinkDialog) plugged = CEditorClasses::Instance().HyperlinkDialog;

    explicit OpenPage(const Page& page) {
        const std::string source = std::string(VORPIX_SOURCE_DIR) + "/" + page.file;
        file = folder.write("page.html", Read(source));
        if (*page.sheet) {
            const fs::path sheet = folder.path / fs::path(page.sheet).relative_path();
            fs::create_directories(sheet.parent_path());
            std::ofstream(sheet) << ".note { color: green }\n";
        }
        program = std::make_unique<Program>(ContainerOptions{.document = file});
    }
    // Opens the page; the program has plugged in its features by then.
    bool open() {
        if (!program->openReady()) return false;
        CEditorClasses::Instance().HyperlinkDialog = [this](CFramework& framework) {
            auto face = std::make_unique<HyperlinkDialogFace>(framework);
            link = &face->Dialog();
            return std::unique_ptr<IHyperlinkDialog>(std::move(face));
        };
        return true;
    }
    ~OpenPage() {
        program.reset();
        CEditorClasses::Instance().HyperlinkDialog = plugged;
    }
    dom::Document& doc() { return *program->form->Editor().EditingHost()->Component()->DOM(); }
    // Selects `word` in the first text that holds `text` (that is `text`, when `whole`).
    void select(const std::string& text, const std::string& word, bool whole = false) {
        auto [node, at] = Find(doc(), text, whole);
        ASSERT_TRUE(node) << text;
        const std::size_t from = at + std::string(text).find(word);
        doc().selection().setRange({node, from}, {node, from + word.size()});
    }
    void caret(const std::string& text, std::size_t offset) {
        auto [node, at] = Find(doc(), text);
        ASSERT_TRUE(node) << text;
        doc().selection().setRange({node, at + offset}, {node, at + offset});
    }
    void command(const std::string& name, const std::string& text = {}) { program->form->Editor().ExecCommand(name, text, 0); }
    std::string saved() {
        EXPECT_TRUE(program->form->Save());
        return Read(file);
    }
};

// Equal texts, or where they part: a few lines of each from the first character that differs.
::testing::AssertionResult SameMarkup(const std::string& saved, const std::string& expected) {
    if (saved == expected) return ::testing::AssertionSuccess();
    if (expected.empty()) return ::testing::AssertionFailure() << "the edit's context is not in the page once";
    std::size_t at = 0;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at]) ++at;
    const std::size_t from = at > 60 ? at - 60 : 0;
    return ::testing::AssertionFailure() << "saved:    ..." << saved.substr(from, 200) << "\nexpected: ..."
                                         << expected.substr(from, 200);
}

class RealPage : public ::testing::TestWithParam<Page> {};

TEST_P(RealPage, OpenedAndSavedKeepsTheMarkupOfThePage) {
    const Page& page = GetParam();
    OpenPage open(page);
    ASSERT_TRUE(open.open());
    const std::string saved = open.saved();
    const std::string source = Read(std::string(VORPIX_SOURCE_DIR) + "/" + page.file);
    std::string alone = source;
    auto clean = std::dynamic_pointer_cast<CCleanHtml>(open.program->form->Editor().Features()->CleanService());
    ASSERT_TRUE(clean);
    ASSERT_TRUE(clean->ExecCleanCommand(alone, "cmdcleancleanhtml"));
    // In the page's own line breaks.
    EXPECT_TRUE(SameMarkup(saved, modLineBreaks::Apply(alone, modLineBreaks::Of(source))));
}

TEST_P(RealPage, EachEditChangesOnlyItsOwnMarkup) {
    const Page& page = GetParam();
    std::string baseline;
    {
        OpenPage open(page);
        ASSERT_TRUE(open.open());
        baseline = open.saved();
    }
    {
        SCOPED_TRACE("a word copied and pasted");
        OpenPage open(page);
        ASSERT_TRUE(open.open());
        auto [node, at] = Find(open.doc(), page.copied);
        ASSERT_TRUE(node);
        open.doc().selection().setRange({node, at}, {node, at + std::string(page.copied).size()});
        open.program->press("cmdcopy");
        open.caret(page.pasteInto, page.pasteAt);
        open.program->press("cmdpaste");
        std::string expected = page.pasteInto;
        expected.insert(page.pasteAt, page.copied);
        EXPECT_TRUE(SameMarkup(open.saved(), Replaced(baseline, page.pasteInto, expected)));
    }
    if (page.styleIn) {
        SCOPED_TRACE("a style class applied and removed");
        OpenPage open(page);
        ASSERT_TRUE(open.open());
        open.select(page.styleIn, page.styled);
        open.command("cmdselstyle", page.styleClass);
        const std::string span = std::string("<span class=\"") + page.styleClass + "\">";
        EXPECT_TRUE(SameMarkup(open.saved(), Replaced(baseline, page.styleIn, Wrapped(page.styleIn, page.styled, span, "</span>"))));
        open.select(page.styled, page.styled, true);
        open.command("cmdunstyle");
        EXPECT_TRUE(SameMarkup(open.saved(), baseline));
    }
    {
        SCOPED_TRACE("a link added and removed");
        OpenPage open(page);
        ASSERT_TRUE(open.open());
        open.select(page.linkIn, page.linked);
        open.program->loop.Post([&] {
            ASSERT_NE(open.link, nullptr);
            open.link->txtURL("more.html");
            open.link->cmdOk.UserClick();
        });
        open.command("cmdhyperlink");
        EXPECT_TRUE(SameMarkup(open.saved(), Replaced(baseline, page.linkIn,
                                                      Wrapped(page.linkIn, page.linked, "<a href=\"more.html\">", "</a>"))));
        open.select(page.linked, page.linked, true);
        open.program->press("cmdunlink");
        EXPECT_TRUE(SameMarkup(open.saved(), baseline));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, RealPage, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

}  // namespace
