// Node_test.cpp - a node's children and their places through insertions, removals, moves and
// replacements at every place, checked after each against a plain list of the same nodes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/dom/Document.h"

using namespace platform::dom;

namespace {

// The children as the node holds them agree with the list: order, each one's index, parent and
// siblings.
void expectChildren(const Node& parent, const std::vector<NodePtr>& expected) {
    ASSERT_EQ(parent.childNodes().size(), expected.size());
    std::size_t i = 0;
    for (const NodePtr& child : parent.childNodes()) {
        ASSERT_EQ(child, expected[i]) << "child " << i;
        ASSERT_EQ(child->indexInParent(), i);
        ASSERT_EQ(child->parentNode(), &parent);
        ASSERT_EQ(child->previousSibling(), i ? expected[i - 1].get() : nullptr);
        ASSERT_EQ(child->nextSibling(), i + 1 < expected.size() ? expected[i + 1].get() : nullptr);
        ++i;
    }
}

TEST(Node, ChildrenKeepTheirPlacesThroughChangesAnywhere) {
    auto doc = Document::create();
    auto parent = doc->createElement("div");
    auto other = doc->createElement("div");
    doc->body()->appendChild(parent);
    doc->body()->appendChild(other);
    std::vector<NodePtr> mine, theirs;
    std::mt19937 random(69);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % (n + 1)); };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const unsigned what = random() % 10;
        // Runs of changes at one place (the keys' case) and changes far apart, growing and
        // shrinking the list past its room.
        if (what < 4 || mine.size() < 3) {
            const std::size_t at = step % 50 < 25 ? mine.size() / 2 : pick(mine.size());
            auto node = doc->createTextNode("t" + std::to_string(step));
            parent->insertBefore(node, at < mine.size() ? mine[at].get() : nullptr);
            mine.insert(mine.begin() + static_cast<std::ptrdiff_t>(at), node);
        } else if (what < 7) {
            const std::size_t at = pick(mine.size() - 1);
            parent->removeChild(mine[at].get());
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (what < 8) {
            // A child moved to the other node and back, to another place.
            const std::size_t at = pick(mine.size() - 1);
            NodePtr node = mine[at];
            other->appendChild(node);
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(at));
            theirs.push_back(node);
            expectChildren(*other, theirs);
            const std::size_t to = pick(mine.size());
            parent->insertBefore(node, to < mine.size() ? mine[to].get() : nullptr);
            theirs.pop_back();
            mine.insert(mine.begin() + static_cast<std::ptrdiff_t>(to), node);
        } else if (what < 9) {
            const std::size_t at = pick(mine.size() - 1);
            auto node = doc->createComment("c" + std::to_string(step));
            parent->replaceChild(node, mine[at].get());
            mine[at] = node;
        } else {
            // The children from a place on move to the end of the other node.
            const std::size_t from = mine.size() - pick(std::min<std::size_t>(mine.size(), 5));
            parent->moveChildrenTo(from, *other);
            theirs.insert(theirs.end(), mine.begin() + static_cast<std::ptrdiff_t>(from), mine.end());
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(from), mine.end());
            expectChildren(*other, theirs);
            other->moveChildrenTo(0, *parent);
            mine.insert(mine.end(), theirs.begin(), theirs.end());
            theirs.clear();
        }
        expectChildren(*parent, mine);
        expectChildren(*other, theirs);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
