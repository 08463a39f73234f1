// CharacterData.cpp - text changes that keep live ranges in step.
#include "platform/dom/CharacterData.h"

#include <algorithm>

#include "platform/dom/Document.h"

namespace platform::dom {

void CharacterData::replaceData(std::size_t offset, std::size_t count, std::string_view text) {
    // Clamping the offset first keeps the subtraction below from wrapping round, and both notices
    // to the document then carry the range really replaced.
    offset = std::min(offset, data_.size());
    count = std::min(count, data_.size() - offset);
    auto d = ownerDocument();
    // Told before the change, while the old bytes can still be read; textReplaced follows once the
    // new text is in.
    if (d) d->textReplacing(*this, offset, count, text);
    data_.replace(offset, count, text);
    if (d) d->textReplaced(*this, offset, count, text.size());
}

std::string CharacterData::substringData(std::size_t offset, std::size_t count) const {
    // substr would throw for an offset past the end; here that gives an empty string.
    if (offset >= data_.size()) return {};
    return data_.substr(offset, count);
}

std::shared_ptr<Text> Text::splitText(std::size_t offset) {
    offset = std::min(offset, length());
    auto document = ownerDocument();
    auto next = std::make_shared<Text>(document, data().substr(offset));
    if (parentNode()) parentNode()->insertBefore(next, nextSibling());
    // Comes before the tail is deleted, so that range points past the offset move to `next` while
    // their text is still here.
    if (document) document->textSplit(*this, offset, *next);
    deleteData(offset, length() - offset);
    return next;
}

NodePtr Text::cloneSelf() const { return std::make_shared<Text>(ownerDocument(), data()); }
NodePtr Comment::cloneSelf() const { return std::make_shared<Comment>(ownerDocument(), data()); }
NodePtr RawMarkup::cloneSelf() const { return std::make_shared<RawMarkup>(ownerDocument(), kind_, data()); }

}  // namespace platform::dom
