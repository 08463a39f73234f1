// NodeRoom_test.cpp - the room read nodes are made in: what it gives is whole, aligned and apart,
// given back in any order and from any thread; nodes of a page outlive its document's next
// reading and the reader.
#include "platform/dom/NodeRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dom/Document.h"
#include "platform/dom/Element.h"

using namespace platform::dom;

namespace {

TEST(NodeRoom, GivesWholeAlignedRoomApartAndTakesItBackInAnyOrderFromAnyThread) {
    struct Taken {
        unsigned char* p;
        std::size_t bytes;
    };
    std::vector<Taken> taken;
    {
        NodeRoom room;
        // Sizes of every small kind and some too big for a block's share, over several blocks.
        for (std::size_t i = 0; i < 3000; ++i) {
            const std::size_t bytes = i % 97 == 0 ? 9000 + i : 1 + (i * 37) % 400;
            auto* p = static_cast<unsigned char*>(room.take(bytes));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << i;
            std::memset(p, static_cast<int>(i % 251), bytes);
            taken.push_back({p, bytes});
        }
    }  // the room goes before what it gave
    auto check = [](const Taken& t, std::size_t i) {
        for (std::size_t k = 0; k < t.bytes; ++k)
            if (t.p[k] != i % 251) return false;
        return true;
    };
    for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_TRUE(check(taken[i], i)) << "overwritten: " << i;
    // Every other one back here, the rest from another thread, last first.
    for (std::size_t i = 0; i < taken.size(); i += 2) NodeRoom::give(taken[i].p, taken[i].bytes);
    std::thread other([&] {
        for (std::size_t i = taken.size(); i > 1; i -= 2) NodeRoom::give(taken[i - 1].p, taken[i - 1].bytes);
    });
    other.join();
}

TEST(NodeRoom, NodesOfAPageOutliveItsDocumentsNextReading) {
    std::string page = "<html><body>";
    for (int i = 0; i < 3000; ++i) page += "<p id=p" + std::to_string(i) + ">paragraph " + std::to_string(i) + " of many</p>";
    page += "</body></html>";
    auto doc = Document::create();
    doc->setDocumentHTML(page);
    std::vector<NodePtr> kept;
    for (Node* p = doc->body()->firstChild(); p; p = p->nextSibling())
        if (kept.size() < 3 || p->nextSibling() == nullptr) kept.push_back(p->self());
    doc->setDocumentHTML("<html><body><div>after</div></body></html>");
    ASSERT_EQ(kept.size(), 4u);
    for (auto& n : kept) doc->body()->appendChild(n);
    EXPECT_EQ(doc->body()->innerHTML(),
              "<DIV>after</DIV><P id=p0>paragraph 0 of many</P><P id=p1>paragraph 1 of many</P>"
              "<P id=p2>paragraph 2 of many</P><P id=p2999>paragraph 2999 of many</P>");
    doc.reset();
    EXPECT_EQ(static_cast<Element&>(*kept.back()).attribute("id"), "p2999");
}

}  // namespace
