// CustomTag.h - CCustomTag: one custom tag kind, the definition of how occurrences of one tag
// name are shown and edited; a working copy of a kind also carries the data of one occurrence.
//
// A new kind holds "" in every text and 0 (off) in every number and switch. The definition fields
// are the kind's; the occurrence fields (the attribute text, the cursor's place and the positions
// the protect and restore passes measure, 1-based in the text they scan) mean something only on a
// working copy, and CopyTag leaves them behind. Tag types: -1 standard element, 0 empty, 1 inline,
// 2 vertical table, 3 horizontal table, 4 server block.
#pragma once

#include <cstdint>
#include <string>

#include "editor/foundation/CustomTagsFace.h"

namespace scrivane {

class CCustomTag : public ICustomTag {
public:
    // ---- definition
    const std::string& AttributeStyle() const { return attributeStyle_; }
    void AttributeStyle(std::string value) { attributeStyle_ = std::move(value); }
    const std::string& TagIcon() const { return tagIcon_; }
    void TagIcon(std::string value) { tagIcon_ = std::move(value); }
    bool TagRender() const { return tagRender_; }
    void TagRender(bool value) { tagRender_ = value; }
    bool TagAllowEdit() const { return tagAllowEdit_; }
    void TagAllowEdit(bool value) { tagAllowEdit_ = value; }
    int TagType() const override { return tagType_; }
    void TagType(int value) { tagType_ = static_cast<std::int16_t>(value); }
    const std::string& TagName() const override { return tagName_; }
    // Also gives a kind without caption the caption made from the name.
    void TagName(std::string value);
    // The caption; the name when none is stored.
    std::string TagDescription() const { return tagDescription_.empty() ? tagName_ : tagDescription_; }
    // Trimmed; an empty caption stores the one made from the name.
    void TagDescription(const std::string& value);
    const std::string& TagStyle() const { return tagStyle_; }
    void TagStyle(const std::string& value);
    const std::string& DataStyle() const { return dataStyle_; }
    void DataStyle(const std::string& value);
    bool TagShowIcon() const { return tagShowIcon_; }
    void TagShowIcon(bool value) { tagShowIcon_ = value; }
    bool TagShowName() const { return tagShowName_; }
    void TagShowName(bool value) { tagShowName_ = value; }
    std::int16_t TagWidth() const { return tagWidth_; }
    void TagWidth(std::int16_t value) { tagWidth_ = value; }
    std::int16_t TagHeight() const { return tagHeight_; }
    void TagHeight(std::int16_t value) { tagHeight_ = value; }
    const std::string& TagModel() const { return tagModel_; }
    void TagModel(std::string value) { tagModel_ = std::move(value); }
    // A kind's own id ("nvkct" and a number); on an occurrence, its placeholder's ID.
    const std::string& ElementId() const { return elementId_; }
    void ElementId(std::string value) { elementId_ = std::move(value); }
    // The placeholder carries no attribute-fields block.
    bool HideAttributes() const { return hideAttributes_; }
    void HideAttributes(bool value) { hideAttributes_ = value; }

    // Copies another kind's definition (not its occurrence data); a kind left without picture
    // does not show one.
    void CopyTag(const CCustomTag& other);

    // ---- occurrence
    const std::string& Attributes() const override { return attributes_; }
    void Attributes(std::string value) { attributes_ = std::move(value); }
    // The value of one attribute in Attributes: name=value, name="value" or name='value', the
    // name matched without regard to case and only as a whole attribute name; "" when the name is
    // empty or absent, when white space stands before "=", or for an unclosed or empty quote.
    std::string AttributeValue(const std::string& name) const;
    bool CursorInHeader = false;

    long TagStart = 0;
    long StartTagEnd = 0;
    long InnerStart = 0;
    long InnerLength = 0;
    long ContentStart = 0;
    long ContentLength = 0;
    long EndTagStart = 0;
    long ElementEnd = 0;
    long AttrSourcePos = 0;
    std::int16_t OccurrenceType = 0;
    std::int16_t TableParts = 0;
    std::int16_t GlyphKind = 0;  // 1 start glyph, 2 end glyph
    bool EmptyForm = false;
    bool IsSpanForm = false;
    bool HoldsXmlIsland = false;
    bool EndInPlaceholder = false;
    bool IsPlaceholder = false;
    bool HasTbody = false;
    bool IsHorizontal = false;

    void ResetOccurrence();
    long FirstInnerPos() const { return StartTagEnd + 1; }
    long LastInnerPos() const { return EndTagStart - 1; }
    long LastContentPos() const { return ContentStart + ContentLength - 1; }

    // The caption cut to at most `maxLength` characters for lists and dialogs: markup is left
    // out, and a caption too long is cut at a space and ends "...".
    std::string ShortDescription(long maxLength) const;

private:
    std::string attributeStyle_, tagIcon_, tagName_, tagDescription_, tagStyle_, dataStyle_, tagModel_;
    std::string elementId_, attributes_;
    bool tagRender_ = false, tagAllowEdit_ = false, tagShowIcon_ = false, tagShowName_ = false;
    bool hideAttributes_ = false;
    std::int16_t tagType_ = 0, tagWidth_ = 0, tagHeight_ = 0;
};

// A caption made from a tag name: a space before each new word, a word starting where the kind
// of character changes (a capital followed by small letters stays one word), "_" written as a
// space: "myTagName" gives "my Tag Name", "order_line" "order line", "my:entry" "my: entry".
std::string NameToCaption(const std::string& name);

}  // namespace scrivane
