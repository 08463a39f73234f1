// AttrList_test.cpp - an element's attribute list answers as a plain list of attributes does.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/dom/AttrList.h"

using namespace platform::dom;

namespace {

// The same change made to the list and to a plain vector of attributes.
struct Both {
    // Changes go through the methods below so that both members stay in step; indexes must be in
    // range, since the vector does not check them.
    AttrList list;
    std::vector<Attr> plain;

    void pushBack(AttrView a) {
        // The plain copy is taken first because `a` may view text inside `list` itself, as in
        // pushBack(b.list[0]); once the list changes, that view may no longer hold the old text.
        // set and setValue keep the same order.
        plain.push_back(a.toAttr());
        list.push_back(a);
    }
    void set(std::size_t i, AttrView a) {
        plain[i] = a.toAttr();
        list.set(i, a);
    }
    void setValue(std::size_t i, AttrView a) {
        // Only the value and quoting are taken from `a`; its name is ignored, so callers pass ""
        // there.
        plain[i].value = std::string(a.value);
        plain[i].quoting = a.quoting;
        list.setValue(i, a.value, a.quoting);
    }
    void popBack() {
        plain.pop_back();
        list.pop_back();
    }
    void erase(std::size_t i) {
        plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
        list.erase(i);
    }
    void erase(const std::vector<std::size_t>& places) {
        // Erasing from the back keeps the earlier indexes valid, so `places` must be ascending and
        // without repeats: {0, 3, 11} removes 11, then 3, then 0.
        for (auto p = places.rbegin(); p != places.rend(); ++p) plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(*p));
        list.erase(places);
    }
    // Empty when both hold the same names, values and quotings in the same order.
    std::string differences() const {
        std::string out;
        if (list.size() != plain.size()) out += "size " + std::to_string(list.size()) + " for " + std::to_string(plain.size()) + "; ";
        std::size_t i = 0;
        for (const AttrView a : list) {
            // The bound on `i` keeps a list that is too long from reading past the vector; its
            // extra entries show up only in the size message.
            if (i < plain.size() && (a.name != plain[i].name || a.value != plain[i].value || a.quoting != plain[i].quoting))
                out += "at " + std::to_string(i) + ": " + std::string(a.name) + "=" + std::string(a.value) + " for " + plain[i].name + "=" + plain[i].value + "; ";
            ++i;
        }
        return out;
    }
};

std::string letters(std::size_t n, char c) { return std::string(n, c); }

struct Script {
    const char* what;
    std::function<void(Both&)> run;
};

TEST(AttrList, ChangesAnswerAsAPlainListDoes) {
    const std::vector<Script> scripts = {
        {"values grow and shrink, names change",
         [](Both& b) {
             b.pushBack({"a", "1", AttrQuoting::Quoted});
             b.pushBack({"bb", "22", AttrQuoting::Unquoted});
             b.pushBack({"nowrap", "", AttrQuoting::Bare});
             b.setValue(1, {"", letters(40, 'x'), AttrQuoting::Set});
             b.setValue(1, {"", "y", AttrQuoting::Quoted});
             b.setValue(0, {"", "", AttrQuoting::Bare});
             b.set(2, {"NoWrap-longer-name", "now with a value", AttrQuoting::Set});
             b.set(0, {"A", "shorter", AttrQuoting::Quoted});
         }},
        {"a name or value taken from the list itself",
         [](Both& b) {
             b.pushBack({"first", "one", AttrQuoting::Quoted});
             b.pushBack({"second", letters(30, 's'), AttrQuoting::Quoted});
             // The source is the list's own text, and the value written over grows from 3
             // characters to 30.
             b.setValue(0, {"", b.list[1].value, AttrQuoting::Set});
             b.set(1, b.list[0]);
             b.pushBack(b.list[0]);
             // The new value is the tail of the value it replaces, 27 of its 30 characters, so
             // source and target are the same attribute.
             b.setValue(2, {"", b.list[2].value.substr(3), AttrQuoting::Unquoted});
         }},
        {"the last taken off after it moved, and after it was written last",
         [](Both& b) {
             b.pushBack({"a", "1", AttrQuoting::Set});
             b.pushBack({"b", "2", AttrQuoting::Set});
             b.setValue(0, {"", letters(20, 'a'), AttrQuoting::Set});
             b.popBack();
             b.pushBack({"c", "3", AttrQuoting::Set});
             b.popBack();
             b.popBack();
             b.pushBack({"d", "4", AttrQuoting::Set});
         }},
        {"taken off at places and one by one, down to none",
         [](Both& b) {
             for (int i = 0; i < 12; ++i) b.pushBack({"n" + std::to_string(i), "v" + std::to_string(i), AttrQuoting::Quoted});
             // The vector type is spelled out because a bare {} would choose the single-index
             // overload and erase place 0.
             b.erase(std::vector<std::size_t>{});
             b.erase(std::vector<std::size_t>{0, 3, 11});
             b.erase(std::vector<std::size_t>{8});
             // Of the 12, n1, n2 and n4 to n9 are left here, so place 4 is n6; the seven remaining
             // then go at once.
             b.erase(std::size_t{4});
             b.erase(std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6});
             b.pushBack({"again", "x", AttrQuoting::Set});
         }},
        {"one value replaced many times",
         [](Both& b) {
             b.pushBack({"keep", "k", AttrQuoting::Set});
             b.pushBack({"grows", "", AttrQuoting::Set});
             for (std::size_t n = 1; n < 600; ++n) b.setValue(1, {"", letters(n, 'g'), AttrQuoting::Quoted});
             // The replaced values do not pile up: the text holds little beyond what stands.
             EXPECT_LT(b.list.textSize(), 4 * (600 + 16));
         }},
    };
    for (const Script& s : scripts) {
        Both b;
        s.run(b);
        EXPECT_EQ(b.differences(), "") << s.what;
        const AttrList copy = b.list;
        EXPECT_TRUE(copy == b.list) << s.what;
    }
}

// A long run of changes of every kind, at random places, checked after each against the plain list.
TEST(AttrList, ManyChangesAtRandomPlaces) {
    // The fixed seed repeats the same run with the same standard library, so a failing step number
    // can be reached again.
    std::mt19937 random(73);
    Both b;
    // Gives 0 to n - 1; `n` must not be 0, as n - 1 would wrap round.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto text = [&] { return letters(pick(24), static_cast<char>('a' + pick(26))); };
    const AttrQuoting quotings[] = {AttrQuoting::Bare, AttrQuoting::Quoted, AttrQuoting::Unquoted, AttrQuoting::Set};
    for (int step = 0; step < 4000; ++step) {
        // An empty list can only be added to, since the other single changes need an element to
        // work on.
        const std::size_t kind = b.plain.empty() ? 0 : pick(7);
        const AttrQuoting q = quotings[pick(4)];
        // The added "n" keeps a name from being empty, while a value may be; names can repeat.
        const std::string name = text() + "n", value = text();
        switch (kind) {
        case 0:
        case 1: b.pushBack({name, value, q}); break;
        case 2: b.set(pick(b.plain.size()), {name, value, q}); break;
        case 3: b.setValue(pick(b.plain.size()), {"", value, q}); break;
        case 4: b.popBack(); break;
        case 5: b.erase(pick(b.plain.size())); break;
        default: {
            std::vector<std::size_t> places;
            // Walking upwards yields the ascending order erase needs; about a quarter of the
            // places are picked, sometimes none.
            for (std::size_t i = 0; i < b.plain.size(); ++i)
                if (pick(4) == 0) places.push_back(i);
            b.erase(places);
        }
        }
        const std::string differences = b.differences();
        // Stops at the first difference, because later steps would only build on lists that
        // already disagree.
        ASSERT_EQ(differences, "") << "after step " << step << ", a change of kind " << kind;
    }
}

}  // namespace
