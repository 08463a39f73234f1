// TextOf.h - the tests' way to a text of the body by a word it holds.
#pragma once

#include <memory>
#include <string>

#include "platform/dom/Document.h"

namespace platform::dom::testing {

// The first text of the body that holds `word`; null where none does.
inline std::shared_ptr<Text> textOf(Document& d, const std::string& word) {
    for (Node* n = d.body(); n; n = n->nextInTree(d.body()))
        if (n->isText() && static_cast<Text*>(n)->data().find(word) != std::string::npos)
            return std::static_pointer_cast<Text>(n->shared_from_this());
    return nullptr;
}

}  // namespace platform::dom::testing
