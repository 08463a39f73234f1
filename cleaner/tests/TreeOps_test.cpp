// TreeOps_test.cpp - linking nodes, the integrity check, the inline stack and parallel runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <thread>

#include "TestSupport.h"
#include "cleaner/engine/InlineStack.h"
#include "cleaner/engine/TreeOps.h"

using namespace scrivane::cleaner;

namespace {

struct Fixture {
    CleanerCore core;
    std::unique_ptr<LexerState> lexer;
    Fixture() {
        core.InitCore();
        lexer = std::make_unique<LexerState>(core, nullptr, nullptr);
    }
    DocNode* element(const char* name) {
        DocNode* n = CreateNode(lexer->store);
        n->kind = NodeKind::StartTag;
        n->name = name;
        core.tags.BindTag(*n);
        return n;
    }
    std::string names(const DocNode* parent) const {
        std::string s;
        for (const DocNode* c = parent->firstChild; c; c = c->next) s += c->name + " ";
        return s;
    }
    std::string stack() const {
        std::string s;
        for (const InlineEntry& e : lexer->inlineStack) s += e.name + " ";
        return s;
    }
};

}  // namespace

TEST(TreeOps, InsertionsAndRemovalsKeepTheLinks) {
    Fixture f;
    DocNode* root = f.element("div");
    DocNode* b = f.element("b");
    InsertAtStart(root, b);
    EXPECT_EQ(root->firstChild, b);
    EXPECT_EQ(root->lastChild, b);
    DocNode* a = f.element("a");
    InsertAtStart(root, a);
    EXPECT_EQ(b->prev, a);
    InsertAfter(b, f.element("i"));
    InsertBefore(b, f.element("em"));
    InsertAtEnd(root, f.element("u"));
    EXPECT_EQ(f.names(root), "a em b i u ");
    DocNode* span = f.element("span");
    InsertAsParent(b, span);
    EXPECT_EQ(f.names(root), "a em span i u ");
    EXPECT_EQ(span->firstChild, b);
    EXPECT_EQ(b->parent, span);
    EXPECT_TRUE(VerifyTreeLinks(root));

    EXPECT_EQ(RemoveAndDelete(nullptr), nullptr);
    DocNode* i = span->next;
    EXPECT_EQ(RemoveAndDelete(root->lastChild), nullptr);  // the last child: no next
    EXPECT_EQ(root->lastChild, i);
    EXPECT_EQ(RemoveAndDelete(span), i);
    EXPECT_EQ(f.names(root), "a em i ");
    EXPECT_TRUE(VerifyTreeLinks(root));

    i->prev = nullptr;  // broken on purpose
    EXPECT_FALSE(VerifyTreeLinks(root));
    i->prev = root->firstChild->next;

    std::size_t before = f.lexer->store.liveNodes();
    DocNode* first = root->firstChild;
    root->firstChild = root->lastChild = nullptr;
    DeleteTree(first);  // the first child and every sibling after it
    EXPECT_EQ(f.lexer->store.liveNodes(), before - 3);
}

TEST(TreeOps, DeepTreesCostNoStack) {
    Fixture f;
    DocNode* root = f.element("div");
    DocNode* at = root;
    for (int n = 0; n < 200000; ++n) {
        DocNode* c = f.element("div");
        InsertAtEnd(at, c);
        at = c;
    }
    EXPECT_TRUE(VerifyTreeLinks(root));
    DeleteTree(root);
    EXPECT_EQ(f.lexer->store.liveNodes(), 0u);
}

TEST(InlineStack, RecordDropAndReopen) {
    Fixture f;
    LexerState& l = *f.lexer;
    DocNode* b = f.element("b");
    DocNode* a = f.element("a");
    DocNode* i = f.element("i");
    RecordOpenInline(l, b);
    RecordOpenInline(l, b);  // already there
    EXPECT_EQ(f.stack(), "b ");
    DocNode* font = f.element("font");
    RecordOpenInline(l, font);
    RecordOpenInline(l, font);  // fonts stack up
    EXPECT_EQ(f.stack(), "b font font ");
    DropOpenInline(l, nullptr);
    DropOpenInline(l, nullptr);
    RecordOpenInline(l, a);
    RecordOpenInline(l, i);
    EXPECT_EQ(f.stack(), "b a i ");
    DropOpenInline(l, a);  // up to and including the a
    EXPECT_EQ(f.stack(), "b ");
    RecordOpenInline(l, i);
    DropOpenInline(l, a);  // no a: everything goes
    EXPECT_EQ(f.stack(), "");

    RecordOpenInline(l, b);
    RecordOpenInline(l, i);
    EXPECT_TRUE(IsOpenInline(l, i));
    l.inlineStackBase = 2;
    EXPECT_EQ(ReopenInlines(l, nullptr), 0u);
    l.inlineStackBase = 0;
    DocNode* text = CreateNode(l.store);
    EXPECT_EQ(ReopenInlines(l, text), 2u);
    DocNode* c1 = NextToken(l, ContentModeMixed);
    DocNode* c2 = NextToken(l, ContentModeMixed);
    EXPECT_EQ(c1->name, "b");
    EXPECT_TRUE(c1->implicit);
    EXPECT_EQ(c2->name, "i");
    EXPECT_EQ(NextToken(l, ContentModeMixed), text);
    EXPECT_EQ(NextToken(l, ContentModeMixed), nullptr);

    DocNode* implied = f.element("u");
    implied->implicit = true;
    RecordOpenInline(l, implied);
    EXPECT_FALSE(IsOpenInline(l, implied));
}

TEST(ElementChecks, JavaScriptAndNameId) {
    CleanerCore core;
    core.InitCore();
    std::string html = "<script type=\"text/vbscript\"><script><script LANGUAGE=JavaScript>";
    auto in = OpenInputBytes(html, "t", 4);
    LexerState lexer(core, in.get(), nullptr);
    EXPECT_FALSE(HasJavaScriptType(NextToken(lexer, 0)));
    DocNode* bare = NextToken(lexer, 0);
    EXPECT_TRUE(HasJavaScriptType(bare));  // the type the checker added says javascript
    EXPECT_TRUE(HasJavaScriptType(NextToken(lexer, 0)));

    ParseRequest xml;
    xml.options.outputXml = true;
    auto r = cleaner_test::parse("<a name=\"x\">t</a>", xml);
    EXPECT_NE(r.tree.find("<a id=\"x\" name=\"x\">"), std::string::npos);  // an appended attribute comes first
}

TEST(ParseSession, ParallelRunsDoNotShareState) {
    // Different settings and custom tags in each thread; every result equals the serial one.
    std::string doc = "<p>a<mytag>b</mytag><x-pre>  c  </x-pre><img src=a></p>";
    auto request = [](int k) {
        ParseRequest r;
        r.options.altText = "alt" + std::to_string(k);
        if (k % 2) r.newPreTags = "x-pre";
        r.options.showWarnings = k % 3 != 0;
        return r;
    };
    std::vector<std::string> serial;
    for (int k = 0; k < 4; ++k) {
        auto p = cleaner_test::parse(doc, request(k));
        serial.push_back(p.tree + cleaner_test::joinLines(p.messages));
    }
    std::vector<std::string> parallel(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int n = 0; n < 50; ++n) {
                auto p = cleaner_test::parse(doc, request(k));
                std::string got = p.tree + cleaner_test::joinLines(p.messages);
                if (n == 0 || got != parallel[k]) parallel[k] = got;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(parallel, serial);
}

// A name is found by name in a list of any length, however the record came to carry it: read,
// appended, copied or renamed. A long list is walked to its end only for a name some record of
// the store carries; these cases show that a name is not missed for that.
TEST(Attributes, FoundByNameWhereverTheyStand) {
    struct Case {
        const char* what;
        int place;            // of the sought record in list order, counted from the head; -1: none
        const char* sought;   // the name looked up
        bool renamed;         // the record got its name by a rename
        bool copied;          // the lookup is on a copy of the list
        bool appended;        // the record was appended to the end of the list
    };
    const Case cases[] = {
        {"a built-in name that no record carries", -1, "align", false, false, false},
        {"a name no table knows that no record carries", -1, "x-none", false, false, false},
        {"at the head", 0, "align", false, false, false},
        {"last before the store is asked", 15, "align", false, false, false},
        {"first after", 16, "align", false, false, false},
        {"at the end", 299, "align", false, false, false},
        {"a name no table knows, far in", 250, "x-mine", false, false, false},
        {"renamed far in", 200, "class", true, false, false},
        {"renamed far in, on a copy", 200, "class", true, true, false},
        {"far in, on a copy", 280, "style", false, true, false},
        {"appended to a long list", 300, "title", false, false, true},
    };
    for (int others : {3, 300}) {
        for (const Case& c : cases) {
            Fixture f;
            DocNode* p = f.element("p");
            NodeAttribute** tail = &p->attributes;
            NodeAttribute* sought = nullptr;
            for (int i = 0; i < others; ++i) {
                NodeAttribute* a = CreateAttribute(f.lexer->store);
                const bool here = i == c.place && !c.appended;
                a->setName(here && !c.renamed ? c.sought : "a" + std::to_string(i));
                if (here) sought = a;
                *tail = a;
                tail = &a->next;
            }
            if (c.appended) sought = AppendAttribute(p, c.sought, std::string_view("v"));
            if (sought && c.renamed) sought->setName(c.sought);
            // An ASP entry among the first makes no difference.
            NodeAttribute* asp = CreateAttribute(f.lexer->store);
            asp->aspNode = CreateNode(f.lexer->store);
            asp->next = p->attributes->next;
            p->attributes->next = asp;
            DocNode* on = p;
            if (c.copied) {
                on = f.element("p");
                on->attributes = CopyAttributes(f.lexer->store, p->attributes);
            }
            const NodeAttribute* found = AttributeByName(on, c.sought);
            if (!sought || (c.place >= others && !c.appended)) {
                EXPECT_EQ(found, nullptr) << c.what << ", " << others;
            } else {
                ASSERT_NE(found, nullptr) << c.what << ", " << others;
                EXPECT_EQ(found->name, c.sought);
                if (!c.copied) {
                    EXPECT_EQ(found, sought) << c.what << ", " << others;
                }
            }
            EXPECT_EQ(AttributeByName(on, "href"), nullptr) << c.what << ", " << others;
        }
    }
}

// The store hands rooms out again once given back, and keeps every record it has not been given
// back whole, across chunks: names longer than a string holds in place show a record overwritten.
TEST(NodeStore, RecordsGivenBackAreMadeAgainAndTheOthersStayWhole) {
    for (int count : {1, 511, 512, 513, 3000}) {
        auto store = std::make_unique<NodeStore>();
        std::vector<NodeAttribute*> attributes;
        std::vector<DocNode*> nodes;
        auto longName = [](int i) { return "attribute-with-a-long-name-" + std::to_string(i); };
        for (int i = 0; i < count; ++i) {
            attributes.push_back(store->newAttribute());
            attributes.back()->setName(longName(i));
            nodes.push_back(store->newNode());
            nodes.back()->name = longName(i);
        }
        // Every third given back, then as many made again: they take the rooms given back.
        std::size_t given = 0;
        for (int i = 0; i < count; i += 3, ++given) {
            store->release(attributes[i]);
            store->release(nodes[i]);
            attributes[i] = nullptr;
            nodes[i] = nullptr;
        }
        EXPECT_EQ(store->liveAttributes(), count - given) << count;
        EXPECT_EQ(store->liveNodes(), count - given) << count;
        std::vector<NodeAttribute*> again;
        for (std::size_t i = 0; i < given; ++i) {
            again.push_back(store->newAttribute());
            EXPECT_TRUE(again.back()->name.empty() && !again.back()->value && !again.back()->next);
            again.back()->setName("again");
            EXPECT_EQ(again.back()->store, store.get());
        }
        for (std::size_t i = 0; i < given; ++i) EXPECT_EQ(store->newNode()->kind, NodeKind::Text);
        EXPECT_EQ(store->liveAttributes(), static_cast<std::size_t>(count)) << count;
        EXPECT_EQ(store->liveNodes(), static_cast<std::size_t>(count)) << count;
        for (int i = 0; i < count; ++i) {
            if (attributes[i]) {
                EXPECT_EQ(attributes[i]->name, longName(i)) << count;
            }
            if (nodes[i]) {
                EXPECT_EQ(nodes[i]->name, longName(i)) << count;
            }
        }
        for (const NodeAttribute* a : again) EXPECT_EQ(a->name, "again");
        // The rest goes with the store (a leak checker sees what does not).
        store.reset();
    }
}

// The room a store gives back is found by the thread's next store (a run of a long document then
// finds its records' memory in place), a store may go in another thread than the one it was made
// in, and the room of both comes back to the thread that ends them.
TEST(NodeStore, RoomGivenBackIsUsedByTheThreadsNextStore) {
    auto fill = [](NodeStore& store, std::vector<const void*>* rooms) {
        for (int i = 0; i < 1500; ++i) {
            NodeAttribute* a = store.newAttribute();
            a->setName("a-name-longer-than-a-string-holds-" + std::to_string(i));
            if (rooms) rooms->push_back(a);
        }
    };
    std::vector<const void*> first, second;
    {
        NodeStore store;
        fill(store, &first);
    }
    // Other allocations of the chunks' size between the two take what the system was given back.
    std::vector<std::unique_ptr<char[]>> others;
    for (int i = 0; i < 16; ++i) others.push_back(std::make_unique<char[]>(64 * 1024));
    {
        NodeStore store;
        fill(store, &second);
    }
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    std::vector<const void*> both;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
    EXPECT_FALSE(both.empty());
    auto made = std::make_unique<NodeStore>();
    fill(*made, nullptr);
    std::thread([&] {
        made.reset();
        NodeStore there;
        fill(there, nullptr);
    }).join();
    NodeStore again;
    fill(again, nullptr);
    EXPECT_EQ(again.liveAttributes(), 1500u);
}
