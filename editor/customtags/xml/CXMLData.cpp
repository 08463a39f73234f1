// CXMLData.cpp - the element data object: the tag record's settings, its attribute text as a
// delimited list, its content read from the document, and the schema's answers.
#include "editor/customtags/xml/CXMLData.h"

#include "editor/cleaning/CleanHtml.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FasciaProperties.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Escape.h"

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Answers questions about one tag occurrence and holds changes to it until they are written back
// elsewhere. Init binds the object to a tag record, an element and the services; hasTag_ then
// guards the settings, which pass straight to the record. Attribute edits go from the record's
// encoded text to a "|" list, are changed there, then joined and encoded again. Content comes from
// the element's markup until a text is set, after which that text is answered. Schema answers come
// from a service shared with other objects, so SchemaQuestion must first point it at this element.
std::string LeadingTrimmed(std::string text) {
    // Bytes up to 32 go, so tabs and line breaks are cut along with spaces. The unsigned cast
    // keeps bytes from 128 up from comparing as negative and being cut too.
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
    return text.substr(i);
}

std::string Joined(const StringList& list, const std::string& delimiter) {
    std::string d = delimiter;
    return list ? modHtml::JoinCollection(&*list, d) : std::string();
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty one is found at every position
// and the loop would not end.
std::string ReplaceAllOf(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Takes off one matching pair and leaves the rest: "'x'" in double quotes gives 'x' with its
// single quotes. The length test keeps a lone quote character from counting as both ends of a
// pair.
std::string WithoutOuterQuotes(const std::string& value) {
    std::string v = vb::Trim(value);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// A null tag replaces nothing: an object bound earlier keeps its tag, element and services, and
// hasTag_ follows the kept tag_.
void CXMLData::Init(CXMLService* xmlService, std::shared_ptr<CCustomTag> tag,
                    std::shared_ptr<CDOMFilterService> domFilter, std::shared_ptr<CCleanHtml> clean,
                    platform::dom::ElementPtr element, CDhtmlEdit* editor) {
    if (tag) {
        // Must come before the assignments, which it would otherwise wipe. The shared pointers
        // arrive by value, so the new tag survives even if it is the one released here.
        ReleaseReferences();
        editor_ = editor;
        tag_ = std::move(tag);
        domFilter_ = std::move(domFilter);
        clean_ = std::move(clean);
        element_ = std::move(element);
        xml_ = xmlService;
        // The schema is asked by this name. It is taken here and not in TagName's setter, so a
        // later rename leaves the schema questions on the name the tag had at Init.
        localTagName_ = LocalName(tag_->TagName());
    }
    hasTag_ = tag_ != nullptr;
}

// With hasTag_ false the getters fall back to their empty values, and the null xml_ makes
// SchemaQuestion refuse. The element and any stored content text are left in place.
void CXMLData::ReleaseReferences() {
    editor_ = nullptr;
    domFilter_.reset();
    tag_.reset();
    clean_.reset();
    xml_ = nullptr;
    hasTag_ = false;
}

// Clearing the flag also drops the text, so the next Content read goes to the document again.
void CXMLData::ContentSet(bool v) {
    contentSet_ = v;
    if (!v) contentText_.clear();
}

// Cuts at the first colon: "ns:item" gives "item", and "a:b:c" gives "b:c". A name without a colon
// comes back unchanged, not even trimmed.
std::string CXMLData::LocalName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : vb::Trim(name.substr(colon + 1));
}

CCustomTagsColl* CXMLData::Tags() const {
    return CustomTagsOf(domFilter_.get());
}

// ---- display properties

bool CXMLData::AllowEdit() const { return hasTag_ && tag_->TagAllowEdit(); }
void CXMLData::AllowEdit(bool v) {
    if (hasTag_) tag_->TagAllowEdit(v);
}
std::string CXMLData::Attributes() const {
    return hasTag_ ? vb::Trim(CCustomTagsColl::DecodeAttributeText(tag_->Attributes())) : std::string();
}
void CXMLData::Attributes(const std::string& v) {
    if (hasTag_) tag_->Attributes(CCustomTagsColl::EncodeElementAttributes(v));
}
std::string CXMLData::DataStyle() const { return hasTag_ ? tag_->DataStyle() : std::string(); }
void CXMLData::DataStyle(const std::string& v) {
    if (hasTag_) tag_->DataStyle(v);
}
std::string CXMLData::Description() const { return hasTag_ ? tag_->TagDescription() : std::string(); }
void CXMLData::Description(const std::string& v) {
    if (hasTag_) tag_->TagDescription(v);
}
std::string CXMLData::Icon() const { return hasTag_ ? tag_->TagIcon() : std::string(); }
void CXMLData::Icon(const std::string& v) {
    if (hasTag_) tag_->TagIcon(v);
}
bool CXMLData::ShowIcon() const { return hasTag_ && tag_->TagShowIcon(); }
void CXMLData::ShowIcon(bool v) {
    if (hasTag_) tag_->TagShowIcon(v);
}
bool CXMLData::ShowName() const { return hasTag_ && tag_->TagShowName(); }
void CXMLData::ShowName(bool v) {
    if (hasTag_) tag_->TagShowName(v);
}
std::string CXMLData::TagStyle() const { return hasTag_ ? tag_->TagStyle() : std::string(); }
void CXMLData::TagStyle(const std::string& v) {
    if (hasTag_) tag_->TagStyle(v);
}
std::string CXMLData::TagName() const { return hasTag_ ? tag_->TagName() : std::string(); }
void CXMLData::TagName(const std::string& v) {
    if (hasTag_) tag_->TagName(v);
}
std::int32_t CXMLData::TagType() const { return hasTag_ ? tag_->TagType() : 0; }
void CXMLData::TagType(std::int32_t v) {
    // Tested before hasTag_, so a value such as 40000 raises even when there is no tag to store it
    // in.
    if (v < -32768 || v > 32767) platform::com::raise(platform::com::err::Overflow);
    if (hasTag_) tag_->TagType(v);
}

void CXMLData::Content(const std::string& v) {
    if (!hasTag_) return;
    contentText_ = v;
    // The flag, not the text, marks the content as set, so an empty string is a real value: it is
    // answered by the getter and makes CXMLFascia::ApplyTag rewrite the element.
    contentSet_ = true;
}

// Cleans the element's markup, peels off a body wrapper if there is one, then cuts out what lies
// between the element's own start and end tags. A missing cleaner, a missing end or any exception
// gives an empty string.
std::string CXMLData::Content() {
    if (!hasTag_) return {};
    if (contentSet_) return contentText_;
    try {
        std::string source = element_ ? element_->outerHTML() : std::string();
        if (!clean_) return {};
        clean_->CleanString(source);
        source = vb::Trim(source);
        if (vb::LCase(vb::Left(source, 5)) == "<body") {
            const long open = modParseHtml::FindTagEnd(1, source);
            const long close = CCustomTagsColl::FindMatchingEndCustomTag(1, source, "body");
            if (open > 0 && close > open) {
                // Positions count from 1: in "<body><p>x</p></body>" open is 6 and close is 15, so
                // 8 characters from position 7 give "<p>x</p>".
                source = vb::Trim(vb::Mid(source, open + 1, close - open - 1));
                modStringFunctions::RemoveCrLf(source);
            }
        }
        if (CDOMFilterService* filter = clean_->DOMFilter()) filter->FilterAttribute(source, "designtimesp", "");
        CCustomTagsColl* tags = Tags();
        source = tags ? tags->UnprotectHtml(source) : source;
        if (source.empty()) return {};
        // The name and both positions below are read from position 1, so the tag must start the
        // text.
        source = LeadingTrimmed(source);
        const std::string name = modParseHtml::GetTagToken(1, source);
        const long a = modParseHtml::FindTagEnd(1, source);
        const long b = name.empty() ? 0 : CCustomTagsColl::FindMatchingEndCustomTag(1, source, name);
        // Covers an empty element and a missing name, where b is 0. "<a></a>" has a = 3 and b = 4
        // and stops here; "<a>xy</a>" has b = 6 and yields the 2 characters from position 4.
        if (a + 1 >= b) return {};
        return LeadingTrimmed(vb::Mid(source, a + 1, b - a - 1));
    } catch (...) {
        return {};
    }
}

// ---- questions

bool CXMLData::SchemaQuestion(bool errorTest) {
    if (!element_ || !xml_) return false;
    xml_->CurrentElement(localTagName_);
    return !errorTest || xml_->ErrorCode() == 0;
}

bool CXMLData::CanInsert() const { return hasTag_ && tag_->TagAllowEdit() && !tag_->CursorInHeader; }

std::int32_t CXMLData::MinChildElementCount(const std::string& element) {
    try {
        if (!ValidChildElement(element)) return 0;
        // ValidChildElement left the service on this object's element, so it is moved to the child
        // before MinOccurs is read. It stays there until the next SchemaQuestion moves it back.
        // xml_ cannot be null here, as the check above would have failed.
        xml_->CurrentElement(element);
        return xml_->ErrorCode() != 0 ? 0 : xml_->MinOccurs();
    } catch (...) {
        return 0;
    }
}

// Names are compared without regard to case, but the service is asked with the spelling from its
// own list. A missing list or an exception counts as not required.
bool CXMLData::IsAttributeRequired(const std::string& attribute) {
    try {
        if (!SchemaQuestion(true)) return false;
        StringList list = xml_->ValidAttributes(false);
        if (!list) return false;
        for (std::string item : *list)
            if (xml_->IsRequiredAttribute(item) && vb::LCase(item) == vb::LCase(attribute)) return true;
    } catch (...) {
        platform::com::passOver("the attribute is taken as not required");
    }
    return false;
}

std::string CXMLData::AttributeValueDefault(const std::string& attribute) {
    try {
        // An empty name is answered before the service is touched, so its current element does not
        // move.
        if (attribute.empty() || !SchemaQuestion(true)) return {};
        return xml_->AttributeValueDefault(attribute);
    } catch (...) {
        return {};
    }
}

// Compares the whole name without regard to case and strips no prefix, so "ns:item" does not match
// a listed "item".
bool CXMLData::ValidChildElement(const std::string& element) {
    try {
        if (!SchemaQuestion(true)) return false;
        StringList list = xml_->ValidElements(true);
        if (!list) return false;
        for (const std::string& item : *list)
            if (vb::LCase(item) == vb::LCase(element)) return true;
    } catch (...) {
        platform::com::passOver("the element is taken as not valid here");
    }
    return false;
}

// These three pass false, so an error code left in the service does not suppress the answer; a
// missing element or service still gives false or 0.
bool CXMLData::ElementIsEmpty() { return SchemaQuestion(false) && xml_->IsEmpty(); }
std::int32_t CXMLData::ElementMinCount() { return SchemaQuestion(false) ? xml_->MinOccurs() : 0; }
std::int32_t CXMLData::ElementMaxCount() { return SchemaQuestion(false) ? xml_->MaxOccurs() : 0; }
std::string CXMLData::ElementChildren(const std::string& d) {
    return SchemaQuestion(true) ? Joined(xml_->ValidElements(true), d) : std::string();
}
std::string CXMLData::ElementAttributes(const std::string& d) {
    return SchemaQuestion(true) ? Joined(xml_->ValidAttributes(true), d) : std::string();
}
std::string CXMLData::ElementAttributeValues(const std::string& attribute, const std::string& d) {
    return SchemaQuestion(true) ? Joined(xml_->ValidValues(attribute, true), d) : std::string();
}

bool CXMLData::IsValid() const {
    if (!hasTag_) return false;
    // A record without a placeholder id has nothing to look up and counts as valid. With an id,
    // the element must still be in the editor's document; ApplyTag and DuplicateTag in the facade
    // rely on this test.
    if (tag_->ElementId().empty()) return true;
    try {
        auto doc = editor_ ? editor_->HtmlDocument() : nullptr;
        return doc && doc->getElementById(tag_->ElementId()) != nullptr;
    } catch (...) {
        return false;
    }
}

// ---- the delimited attribute list

std::string CXMLData::DelimitAttributes(const std::string& attributes) const {
    if (!hasTag_) return {};
    CCustomTagsColl* tags = Tags();
    // ExtractAttributes is handed a whole tag, so the bare attribute text is wrapped in a made-up
    // one; its name does not matter to the list.
    return tags ? tags->ExtractAttributes("<zzz " + attributes + ">", "", 1, "|") : std::string();
}

std::string CXMLData::FormatDelimitedAttributes(const std::string& attributes) const {
    if (!hasTag_ || attributes.empty()) return {};
    // Text without a delimiter is taken as already formatted and returned unchanged.
    if (attributes.find('|') == std::string::npos) return attributes;
    return CCustomTagsColl::JoinDelimitedAttributes(attributes, "|");
}

std::string CXMLData::DecodeListValue(const std::string& value) {
    // Quotes come off before references are read. In the other order an unquoted &quot;x&quot;
    // would turn into "x" and then lose the quotes that belong to the value.
    return platform::xml::decodeReferences(WithoutOuterQuotes(value));
}

// The delimiter is replaced after quoting; done earlier, the "&" of "&#124;" would itself be
// written as a reference. A value a|b thus stays one entry when the list is split, and
// DecodeListValue turns it back.
std::string CXMLData::EncodeListValue(const std::string& value) {
    // Quoted and with its references, as the document takes it; the list's own delimiter too.
    return ReplaceAllOf(platform::xml::quoteAttribute(value), "|", "&#124;");
}

// Steps through name and value pairs and answers the first name that matches, ignoring case and
// outer spaces. With a='1' b='x' the parts are a, '1', b, 'x'; asking for B matches at index 2 and
// gives x. An absent attribute and one without a value both give an empty string.
std::string CXMLData::GetTagAttribute(const std::string& attribute) const {
    if (!hasTag_) return {};
    const std::string list = DelimitAttributes(Attributes());
    if (list.find('|') == std::string::npos) return {};
    const std::vector<std::string> parts = vb::Split(list, "|");
    const std::string wanted = vb::LCase(vb::Trim(attribute));
    for (std::size_t i = 0; i < parts.size(); i += 2)
        if (vb::LCase(vb::Trim(parts[i])) == wanted) return i + 1 < parts.size() ? DecodeListValue(parts[i + 1]) : "";
    return {};
}

// Rebuilds the whole list with the new value in place of the old, keeping the order. Values of
// other attributes are copied as written, not decoded and encoded again. If a name occurs twice,
// both entries get the new value.
bool CXMLData::SetTagAttribute(const std::string& attribute, const std::string& value) {
    if (!hasTag_) return false;
    const std::string list = DelimitAttributes(Attributes());
    const std::string wanted = vb::LCase(vb::Trim(attribute));
    std::string out;
    bool matched = false;
    if (list.find('|') != std::string::npos) {
        const std::vector<std::string> parts = vb::Split(list, "|");
        for (std::size_t i = 0; i < parts.size(); i += 2) {
            const std::string item = i + 1 < parts.size() ? parts[i + 1] : std::string();
            // After the first pair out holds at least a "|", so this test separates pairs
            // correctly even when a name or value is empty.
            if (!out.empty()) out += "|";
            if (vb::LCase(vb::Trim(parts[i])) == wanted) {
                out += parts[i] + "|" + EncodeListValue(value);
                matched = true;
            } else {
                out += parts[i] + "|" + item;
            }
        }
    }
    // An unknown name goes to the end, with the caller's spelling. On an empty list no leading
    // delimiter is written, which would shift names into value positions.
    if (!matched) out += (out.empty() ? "" : "|") + attribute + "|" + EncodeListValue(value);
    // The setter encodes the joined text for the record, so it must be given plain text here.
    Attributes(FormatDelimitedAttributes(out));
    return true;
}

// ---- Dispatch

Variant CXMLData::get(std::string_view n) {
    using modFasciaProperties::IsMember;
    if (IsMember(n, "AllowEdit")) return Variant(AllowEdit());
    if (IsMember(n, "Attributes")) return Variant(Attributes());
    if (IsMember(n, "Content")) return Variant(Content());
    if (IsMember(n, "DataStyle")) return Variant(DataStyle());
    if (IsMember(n, "Description")) return Variant(Description());
    if (IsMember(n, "Icon")) return Variant(Icon());
    if (IsMember(n, "ShowIcon")) return Variant(ShowIcon());
    if (IsMember(n, "ShowName")) return Variant(ShowName());
    if (IsMember(n, "TagStyle")) return Variant(TagStyle());
    if (IsMember(n, "TagName")) return Variant(TagName());
    if (IsMember(n, "TagType")) return Variant(TagType());
    if (IsMember(n, "CanInsert")) return Variant(CanInsert());
    if (IsMember(n, "IsValid")) return Variant(IsValid());
    if (IsMember(n, "ElementIsEmpty")) return Variant(ElementIsEmpty());
    if (IsMember(n, "ElementMinCount")) return Variant(ElementMinCount());
    if (IsMember(n, "ElementMaxCount")) return Variant(ElementMaxCount());
    // Reached for an unknown name; raise does not return, which is why no value follows.
    platform::com::raise(platform::com::err::NotSupported);
}

void CXMLData::put(std::string_view n, const Variant& v) {
    using modFasciaProperties::IsMember;
    if (IsMember(n, "AllowEdit")) return AllowEdit(vb::CBool(v));
    if (IsMember(n, "Attributes")) return Attributes(vb::TextOf(v));
    if (IsMember(n, "Content")) return Content(vb::TextOf(v));
    if (IsMember(n, "DataStyle")) return DataStyle(vb::TextOf(v));
    if (IsMember(n, "Description")) return Description(vb::TextOf(v));
    if (IsMember(n, "Icon")) return Icon(vb::TextOf(v));
    if (IsMember(n, "ShowIcon")) return ShowIcon(vb::CBool(v));
    if (IsMember(n, "ShowName")) return ShowName(vb::CBool(v));
    if (IsMember(n, "TagStyle")) return TagStyle(vb::TextOf(v));
    if (IsMember(n, "TagName")) return TagName(vb::TextOf(v));
    // The conversion allows 32-bit values; the setter then raises on those that do not fit 16
    // bits.
    if (IsMember(n, "TagType")) return TagType(vb::CLng(v));
    platform::com::raise(platform::com::err::NotSupported);
}

Variant CXMLData::call(std::string_view n, std::vector<Variant>& args) {
    using modFasciaProperties::IsMember;
    // A missing argument reads as empty text, so a call with too few arguments reaches the method
    // instead of failing on the index.
    auto text = [&](std::size_t i) { return i < args.size() ? vb::TextOf(args[i]) : std::string(); };
    if (IsMember(n, "MinChildElementCount")) return Variant(MinChildElementCount(text(0)));
    if (IsMember(n, "IsAttributeRequired")) return Variant(IsAttributeRequired(text(0)));
    if (IsMember(n, "AttributeValueDefault")) return Variant(AttributeValueDefault(text(0)));
    if (IsMember(n, "ValidChildElement")) return Variant(ValidChildElement(text(0)));
    if (IsMember(n, "GetTagAttribute")) return Variant(GetTagAttribute(text(0)));
    if (IsMember(n, "SetTagAttribute")) return Variant(SetTagAttribute(text(0), text(1)));
    if (IsMember(n, "DelimitAttributes")) return Variant(DelimitAttributes(text(0)));
    if (IsMember(n, "FormatDelimitedAttributes")) return Variant(FormatDelimitedAttributes(text(0)));
    // These names are accepted with fixed answers: false, a null object or an empty string. No
    // lookup or write-back happens here.
    if (IsMember(n, "ApplyTag")) return Variant(false);
    if (IsMember(n, "FindTag") || IsMember(n, "FirstTag") || IsMember(n, "NextTag")) return Variant(platform::com::ObjectRef());
    if (IsMember(n, "ValidValues")) return Variant(std::string());
    if (IsMember(n, "ElementChildren")) return Variant(ElementChildren(text(0)));
    if (IsMember(n, "ElementAttributes")) return Variant(ElementAttributes(text(0)));
    if (IsMember(n, "ElementAttributeValues")) return Variant(ElementAttributeValues(text(0), text(1)));
    if (IsMember(n, "setProperty")) return modFasciaProperties::SetProperty(*this, text(0), args.size() > 1 ? args[1] : Variant()), Variant();
    if (IsMember(n, "getProperty")) return modFasciaProperties::GetProperty(*this, text(0));
    if (IsMember(n, "getPropertyString")) return Variant(modFasciaProperties::GetPropertyString(*this, text(0)));
    if (IsMember(n, "getPropertyInteger")) return Variant(modFasciaProperties::GetPropertyInteger(*this, text(0)));
    if (IsMember(n, "getPropertyBoolean")) return Variant(modFasciaProperties::GetPropertyBoolean(*this, text(0)));
    // Any other name is tried as a property, so a property can also be read through call; an
    // unknown name ends in get's NotSupported.
    return get(n);
}

}  // namespace scrivane
