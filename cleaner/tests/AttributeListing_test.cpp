// AttributeListing_test.cpp - a tag's listing, made as it is read or from its list, against a
// plain look at every pair, and when a listing stands for a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaner/engine/AttributeListing.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/DocNode.h"

using namespace scrivane::cleaner;

namespace {

// Names in source order; "%" is a server entry.
struct ListingCase {
    const char* what;
    std::vector<std::string> names;
};

// `names` repeated to at least `atLeast` entries, each round's names given a round number, so
// only the repeats the case means stay repeats.
std::vector<std::string> grown(const std::vector<std::string>& names, std::size_t atLeast) {
    std::vector<std::string> out = names;
    for (int round = 1; !names.empty() && out.size() < atLeast; ++round)
        for (const std::string& n : names) out.push_back(n == "%" ? n : n + "-" + std::to_string(round));
    return out;
}

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, MarksWhatEveryPairShows) {
    for (std::size_t atLeast : {std::size_t{0}, std::size_t{40}, std::size_t{3000}}) {
        const std::vector<std::string> names = grown(GetParam().names, atLeast);
        NodeStore store;
        DocNode* node = store.newNode();
        node->kind = NodeKind::StartTag;
        // As the reader makes the list: each entry put at the head, and listed as it is.
        AttributeListing asRead;
        asRead.start(node);
        for (const std::string& n : names) {
            NodeAttribute* a = store.newAttribute();
            if (n == "%") a->aspNode = store.newNode();
            else a->setName(n);
            a->next = node->attributes;
            node->attributes = a;
            asRead.add(a);
        }
        asRead.finish();
        const AttributeListing walked = AttributeListing::of(node);
        std::vector<const NodeAttribute*> list;
        for (const NodeAttribute* a = node->attributes; a; a = a->next) list.push_back(a);
        ASSERT_EQ(asRead.size(), list.size());
        ASSERT_EQ(walked.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            bool later = false;
            for (std::size_t j = i + 1; j < list.size() && !list[i]->isServerEntry(); ++j)
                later = later || (!list[j]->isServerEntry() && TextEqualsNoCase(list[i]->name, list[j]->name));
            ASSERT_EQ(asRead.at(i), list[i]) << GetParam().what << ", place " << i;
            ASSERT_EQ(walked.at(i), list[i]);
            ASSERT_EQ(asRead.repeatedLater(i), later) << GetParam().what << ", " << names.size() << ", place " << i;
            ASSERT_EQ(walked.repeatedLater(i), later) << GetParam().what << ", " << names.size() << ", place " << i;
        }
        EXPECT_TRUE(asRead.isOf(node));
        EXPECT_TRUE(walked.isOf(node));
    }
}

const ListingCase kListings[] = {
    {"none", {}},
    {"one", {"a"}},
    {"distinct", {"a", "b", "c"}},
    {"a repeat in other letters", {"class", "id", "CLASS"}},
    {"three of one name", {"x", "X", "y", "x"}},
    {"server entries only", {"%", "%"}},
    {"a server entry first", {"%", "a", "b", "A"}},
    {"server entries between repeats", {"a", "%", "b", "A", "%", "B", "c"}},
    {"a server entry last", {"a", "b", "a", "%"}},
};

INSTANTIATE_TEST_SUITE_P(AttributeListing, Listing, ::testing::ValuesIn(kListings));

// A listing stands for its list only while the list's head and tail are its first and last, and
// for that node alone.
TEST(AttributeListing, StandsForItsListOnlyAsItWas) {
    struct Case {
        const char* what;
        bool stands;
        void (*change)(NodeStore& store, DocNode* node, DocNode* other);
    };
    const Case cases[] = {
        {"unchanged", true, [](NodeStore&, DocNode*, DocNode*) {}},
        {"an attribute appended", false,
         [](NodeStore&, DocNode* node, DocNode*) { AppendAttribute(node, "alt", std::string_view("x")); }},
        {"an attribute put at the head", false,
         [](NodeStore& store, DocNode* node, DocNode*) {
             NodeAttribute* a = store.newAttribute();
             a->setName("title");
             a->next = node->attributes;
             node->attributes = a;
         }},
        {"the list taken by another node", false,
         [](NodeStore&, DocNode* node, DocNode* other) {
             other->attributes = node->attributes;
             node->attributes = nullptr;
         }},
        {"the last attribute taken off", false,
         [](NodeStore&, DocNode* node, DocNode*) {
             NodeAttribute* a = node->attributes;
             while (a->next->next) a = a->next;
             DetachAttribute(node, a->next);
         }},
    };
    for (const Case& c : cases) {
        NodeStore store;
        DocNode* node = store.newNode();
        DocNode* other = store.newNode();
        for (const char* n : {"a", "b", "c"}) AppendAttribute(node, n, std::nullopt);
        const AttributeListing listing = AttributeListing::of(node);
        c.change(store, node, other);
        EXPECT_EQ(listing.isOf(node), c.stands) << c.what;
        EXPECT_FALSE(listing.isOf(other)) << c.what;
    }
    AttributeListing unfinished;
    unfinished.start(nullptr);
    EXPECT_FALSE(unfinished.isOf(nullptr));
}

}  // namespace
