// MutationLog.cpp - keeping the body's changes as operations a copy can replay.
#include "platform/dom/MutationLog.h"

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/ViewPath.h"

namespace platform::dom {
namespace {

bool isSheetElement(const Node& n) {
    if (!n.isElement()) return false;
    auto& e = static_cast<const Element&>(n);
    return e.is("style") || e.is("link");
}

bool holdsSheet(const Node& root) {
    for (const Node* n = &root; n; n = n->nextInTree(&root))
        if (isSheetElement(*n)) return true;
    return false;
}

}  // namespace

MutationLog::MutationLog(const std::shared_ptr<Document>& document) : document_(document) {}

// Climbs from the node, collecting child indexes, and reverses them to run from the body down: the
// first child of the body's third child gives {2, 0}, the body itself an empty path.
MutationLog::Place MutationLog::place(const Node& node, std::vector<std::size_t>& path) const {
    path.clear();
    for (const Node* n = &node; n; n = n->parentNode()) {
        if (n == body_) {
            std::reverse(path.begin(), path.end());
            return Place::Body;
        }
        if (n->nodeType() == NodeType::Document) return Place::Outside;
        // A node inserted since the last restart is logged by pointer, so changes inside it travel
        // with it and need no operation of their own. The raw pointers in the set stay valid
        // because the Insert operations hold the nodes.
        if (!inserted_.empty() && inserted_.count(n)) return Place::Carried;
        path.push_back(n->indexInParent());
    }
    return Place::Detached;
}

void MutationLog::keep(Operation op) {
    // The operation that meets the full log is dropped along with the rest; from then on `whole_`
    // makes each recording method return at once until restart().
    if (operations_.size() >= kMaxOperations) {
        // Past this a copy made anew costs less than the replay.
        whole_ = true;
        operations_.clear();
        inserted_.clear();
        return;
    }
    if (op.kind == Kind::Insert || op.kind == Kind::Remove) shape_ = true;
    operations_.push_back(std::move(op));
}

void MutationLog::inserted(Node& parent, std::size_t index) {
    if (whole_) return;
    // The child is read from its parent's list, so this must be called once the node is in place.
    Node& child = *parent.childNodes()[index];
    std::vector<std::size_t> path;
    switch (place(parent, path)) {
    case Place::Body:
        if (holdsSheet(child)) styles_ = true;
        inserted_.insert(&child);
        keep({Kind::Insert, std::move(path), index, child.self(), 0, 0, {}});
        break;
    case Place::Outside:
        if (holdsSheet(child)) styles_ = true;
        // An insertion outside the body matters to the replay only when it gives the document
        // another body, as the logged paths start from the old one.
        if (auto d = document_.lock(); d && d->body() != body_) whole_ = true;
        break;
    default: break;
    }
}

void MutationLog::removing(Node& parent, std::size_t index, Node& child) {
    if (whole_) return;
    std::vector<std::size_t> path;
    switch (place(parent, path)) {
    case Place::Body:
        if (holdsSheet(child)) styles_ = true;
        keep({Kind::Remove, std::move(path), index, nullptr, 0, 0, {}});
        break;
    case Place::Outside:
        if (holdsSheet(child)) styles_ = true;
        // Taking out a subtree that holds the body leaves the logged paths without their root.
        if (child.contains(body_)) whole_ = true;
        break;
    default: break;
    }
}

void MutationLog::textReplacing(CharacterData& node, std::size_t offset, std::size_t count, std::string_view text) {
    if (whole_) return;
    std::vector<std::size_t> path;
    Place where = place(node, path);
    if (where == Place::Body || where == Place::Outside)
        if (Node* p = node.parentNode(); p && isSheetElement(*p)) styles_ = true;
    if (where != Place::Body) return;
    std::string_view data = node.data();
    // Offset and count are measured on the old data, so this must run before the text changes.
    // They are turned from bytes into UTF-16 units: in "aéb" as UTF-8, offset 3 becomes 2.
    keep({Kind::Text, std::move(path), 0, nullptr, static_cast<std::size_t>(utf16Length(data.substr(0, offset))),
          static_cast<std::size_t>(utf16Length(data.substr(offset, count))), std::string(text)});
}

void MutationLog::attributesChanged(Element& element) {
    if (whole_) return;
    std::vector<std::size_t> path;
    Place where = place(element, path);
    if ((where == Place::Body || where == Place::Outside) && isSheetElement(element)) styles_ = true;
    // An empty path means the body itself, whose own attributes are not logged.
    if (where != Place::Body || path.empty()) return;
    // One change of an element's attributes stands for the run of them: all are handed over as
    // they stand at take().
    if (!operations_.empty() && operations_.back().kind == Kind::Attributes && operations_.back().node.get() == &element)
        return;
    keep({Kind::Attributes, std::move(path), 0, element.self(), 0, 0, {}});
}

void MutationLog::restart() {
    auto d = document_.lock();
    body_ = d ? d->body() : nullptr;
    whole_ = body_ == nullptr;
    styles_ = false;
    shape_ = false;
    operations_.clear();
    inserted_.clear();
}

MutationLog::Changes MutationLog::take() {
    Changes out;
    auto d = document_.lock();
    // A body replaced since restart() makes the paths useless, so a whole copy is asked for,
    // styles included.
    out.whole = whole_ || !d || d->body() != body_;
    out.styles = styles_ || out.whole;
    if (!out.whole) {
        out.operations = std::move(operations_);
        // A node inserted and then taken out again, or inserted once more later, needs no
        // description where it was first put: a later operation removes it from there.
        std::unordered_set<const Node*> placed;
        // Read from the last operation back, so a node inserted twice keeps its pointer only in
        // the later Insert. The earlier entry stays, with a null node, because the indexes logged
        // after it count its place.
        for (auto it = out.operations.rbegin(); it != out.operations.rend(); ++it) {
            if (it->kind != Kind::Insert) continue;
            const Node* n = it->node.get();
            if (placed.count(n) || !body_->contains(n)) it->node = nullptr;
            else placed.insert(n);
        }
    }
    // Comes last, since the loop above still needs the old `body_`.
    restart();
    return out;
}

}  // namespace platform::dom
