// CharacterData.h - nodes that hold text: Text, Comment and RawMarkup.
//
// Data is UTF-8. Offsets of the data members are byte offsets that the callers keep on character
// boundaries (TextRange moves by whole characters); every change goes through replaceData, which
// tells the owner document so that live ranges inside the node keep pointing at the same text.
#pragma once

#include <string>
#include <string_view>

#include "platform/dom/Node.h"

namespace platform::dom {

class CharacterData : public Node {
public:
    const std::string& data() const { return data_; }
    void setData(std::string data) { replaceData(0, data_.size(), data); }
    std::size_t length() const { return data_.size(); }
    std::size_t nodeLength() const override { return data_.size(); }
    std::string textContent() const override { return data_; }

    // Replaces `count` bytes at `offset` (both clamped to the data) by `text`.
    void replaceData(std::size_t offset, std::size_t count, std::string_view text);
    void appendData(std::string_view text) { replaceData(data_.size(), 0, text); }
    void insertData(std::size_t offset, std::string_view text) { replaceData(offset, 0, text); }
    void deleteData(std::size_t offset, std::size_t count) { replaceData(offset, count, {}); }
    std::string substringData(std::size_t offset, std::size_t count) const;

protected:
    CharacterData(NodeType type, std::weak_ptr<Document> document, std::string data)
        : Node(type, std::move(document)), data_(std::move(data)) {}

private:
    std::string data_;
};

class Text : public CharacterData {
public:
    Text(std::weak_ptr<Document> document, std::string data)
        : CharacterData(NodeType::Text, std::move(document), std::move(data)) {}
    std::string nodeName() const override { return "#text"; }
    // Splits at `offset`: this node keeps the text before, a new node after it gets the rest and
    // is returned. Live range points past the offset move into the new node. Without a parent the
    // new node is returned unattached.
    std::shared_ptr<Text> splitText(std::size_t offset);

protected:
    NodePtr cloneSelf() const override;
};

class Comment : public CharacterData {
public:
    // `data` is the text between "<!--" and "-->".
    Comment(std::weak_ptr<Document> document, std::string data)
        : CharacterData(NodeType::Comment, std::move(document), std::move(data)) {}
    std::string nodeName() const override { return "#comment"; }
    std::string textContent() const override { return {}; }

protected:
    NodePtr cloneSelf() const override;
};

// Markup the reader keeps exactly as written because the model has no element for it: server
// blocks ("<% ... %>"), processing instructions ("<?xml ...?>"), declarations ("<!DOCTYPE ...>",
// "<![if ...]>") and end tags of unknown elements that close nothing. The data is the whole text
// including its delimiters; the writer puts it back unchanged.
enum class MarkupKind { ServerBlock, Instruction, Declaration, DocumentType, StrayEndTag };

class RawMarkup : public CharacterData {
public:
    RawMarkup(std::weak_ptr<Document> document, MarkupKind kind, std::string text)
        : CharacterData(kind == MarkupKind::DocumentType ? NodeType::DocumentType : NodeType::ProcessingInstruction,
                        std::move(document), std::move(text)),
          kind_(kind) {}
    MarkupKind kind() const { return kind_; }
    std::string nodeName() const override { return kind_ == MarkupKind::DocumentType ? "html" : "#markup"; }
    std::string textContent() const override { return {}; }

protected:
    NodePtr cloneSelf() const override;

private:
    MarkupKind kind_;
};

}  // namespace platform::dom
