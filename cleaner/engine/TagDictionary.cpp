// TagDictionary.cpp - the built-in tag table and the dictionary's lookups and declarations.
#include "cleaner/engine/TagDictionary.h"

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/DocNode.h"
#include "cleaner/engine/Options.h"

namespace scrivane::cleaner {

namespace {

// Maps element names to their definitions: content model, HTML versions, parser and checker.
// LoadTagTable feeds the built-in rows through AddOrUpdateTag, the same path that custom and
// unknown tags take, so a repeated name updates one entry instead of adding another. Entries live
// in entries_, while the name index, the well-known tags and the nodes bound by BindTag hold
// pointers to them. Those pointers last until ClearTagTable, after which the table has to be
// loaded again before built-in names can be found.
constexpr std::uint32_t AllHtml = VersionAllHtml;
constexpr std::uint32_t Prop = VersionProprietary;
// Rows combine these bits: V32 | V4L | V4F is 0x2 | 0x8 | 0x10 = 0x1a, which marks an element as
// defined in HTML 3.2 and in 4.0 Loose and Frameset, but not in 2.0 or 4.0 Strict.
constexpr std::uint32_t V32 = VersionHtml32;
constexpr std::uint32_t V4S = VersionHtml40Strict;
constexpr std::uint32_t V4L = VersionHtml40Loose;
constexpr std::uint32_t V4F = VersionHtml40Frameset;
constexpr std::uint32_t VA = VersionVendorA;
constexpr std::uint32_t VB = VersionVendorB;
constexpr std::uint32_t VC = VersionVendorC;

// One built-in definition in constant form. The hash is not part of it; AddOrUpdateTag computes it
// when the row is loaded.
struct TagRow {
    const char* name;
    std::uint32_t versions;
    std::uint32_t model;
    ParserKind parser;
    CheckerKind checker;
};

using P = ParserKind;
using C = CheckerKind;

// Loaded in this order; nolayer and ilayer stand twice and update their first entry.
const TagRow kTagTable[] = {
    {"html", AllHtml, ContentHtml | ContentOptionalEnd | ContentOptionalStart, P::Html, C::Html},
    {"head", AllHtml, ContentHtml | ContentOptionalEnd | ContentOptionalStart, P::Head, C::None},
    {"title", AllHtml, ContentHead, P::Title, C::None},
    {"base", AllHtml, ContentEmpty | ContentHead, P::None, C::None},
    {"link", AllHtml, ContentEmpty | ContentHead, P::None, C::Link},
    {"meta", AllHtml, ContentEmpty | ContentHead, P::None, C::None},
    {"style", V32 | V4S | V4L | V4F, ContentHead, P::Script, C::Style},
    {"script", V32 | V4S | V4L | V4F, ContentHead | ContentBlock | ContentInline | ContentMixed, P::Script, C::Script},
    {"server", VA, ContentHead | ContentBlock | ContentInline | ContentMixed, P::Script, C::None},
    {"body", AllHtml, ContentHtml | ContentOptionalEnd | ContentOptionalStart, P::Body, C::None},
    {"frameset", V4F, ContentHtml | ContentFrames, P::Frameset, C::None},
    {"p", AllHtml, ContentBlock | ContentOptionalEnd, P::Inline, C::None},
    {"h1", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"h2", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"h3", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"h4", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"h5", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"h6", AllHtml, ContentBlock | ContentHeading, P::Inline, C::None},
    {"ul", AllHtml, ContentBlock, P::List, C::None},
    {"ol", AllHtml, ContentBlock, P::List, C::None},
    {"dl", AllHtml, ContentBlock, P::DefList, C::None},
    {"dir", V32 | V4L | V4F, ContentBlock | ContentObsolete, P::List, C::None},
    {"menu", V32 | V4L | V4F, ContentBlock | ContentObsolete, P::List, C::None},
    {"pre", AllHtml, ContentBlock, P::Pre, C::None},
    {"listing", AllHtml, ContentBlock | ContentObsolete, P::Pre, C::None},
    {"xmp", AllHtml, ContentBlock | ContentObsolete, P::Pre, C::None},
    {"plaintext", AllHtml, ContentBlock | ContentObsolete, P::Pre, C::None},
    {"address", AllHtml, ContentBlock, P::Block, C::None},
    {"blockquote", AllHtml, ContentBlock, P::Block, C::None},
    {"form", AllHtml, ContentBlock, P::Block, C::None},
    {"isindex", V32 | V4L | V4F, ContentEmpty | ContentBlock, P::None, C::None},
    {"fieldset", V4S | V4L | V4F, ContentBlock, P::Block, C::None},
    {"table", V32 | V4S | V4L | V4F, ContentBlock, P::Table, C::Table},
    {"hr", AllHtml, ContentEmpty | ContentBlock, P::None, C::Hr},
    {"div", V32 | V4S | V4L | V4F, ContentBlock, P::Block, C::None},
    {"multicol", VA, ContentBlock, P::Block, C::None},
    {"nosave", VA, ContentBlock, P::Block, C::None},
    {"layer", VA, ContentBlock, P::Block, C::None},
    {"ilayer", VA, ContentInline, P::Inline, C::None},
    {"nolayer", VA, ContentBlock | ContentInline | ContentMixed, P::Block, C::None},
    {"align", VA, ContentBlock, P::Block, C::None},
    {"center", V32 | V4L | V4F, ContentBlock, P::Block, C::None},
    {"ins", V4S | V4L | V4F, ContentBlock | ContentInline | ContentMixed, P::Inline, C::None},
    {"del", V4S | V4L | V4F, ContentBlock | ContentInline | ContentMixed, P::Inline, C::None},
    {"li", AllHtml, ContentList | ContentOptionalEnd | ContentNoIndent, P::Block, C::None},
    {"dt", AllHtml, ContentDefList | ContentOptionalEnd | ContentNoIndent, P::Inline, C::None},
    {"dd", AllHtml, ContentDefList | ContentOptionalEnd | ContentNoIndent, P::Block, C::None},
    {"caption", V32 | V4S | V4L | V4F, ContentTable, P::Inline, C::Caption},
    {"colgroup", V4S | V4L | V4F, ContentTable | ContentOptionalEnd, P::ColGroup, C::None},
    {"col", V4S | V4L | V4F, ContentEmpty | ContentTable, P::None, C::None},
    {"thead", V4S | V4L | V4F, ContentTable | ContentRowGroup | ContentOptionalEnd, P::RowGroup, C::None},
    {"tfoot", V4S | V4L | V4F, ContentTable | ContentRowGroup | ContentOptionalEnd, P::RowGroup, C::None},
    {"tbody", V4S | V4L | V4F, ContentTable | ContentRowGroup | ContentOptionalEnd, P::RowGroup, C::None},
    {"tr", V32 | V4S | V4L | V4F, ContentTable | ContentOptionalEnd, P::Row, C::None},
    {"td", V32 | V4S | V4L | V4F, ContentRow | ContentOptionalEnd | ContentNoIndent, P::Block, C::Cell},
    {"th", V32 | V4S | V4L | V4F, ContentRow | ContentOptionalEnd | ContentNoIndent, P::Block, C::Cell},
    {"q", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"a", AllHtml, ContentInline, P::Inline, C::Anchor},
    {"br", AllHtml, ContentEmpty | ContentInline, P::None, C::None},
    {"img", AllHtml, ContentEmpty | ContentInline | ContentImage, P::None, C::Img},
    {"object", V4S | V4L | V4F, ContentHead | ContentInline | ContentObject | ContentParam | ContentImage, P::Block, C::None},
    {"applet", V32 | V4L | V4F, ContentInline | ContentObject | ContentParam | ContentImage, P::Block, C::None},
    {"servlet", VC, ContentInline | ContentObject | ContentParam | ContentImage, P::Block, C::None},
    {"param", V32 | V4S | V4L | V4F, ContentEmpty | ContentInline, P::None, C::None},
    {"embed", VA, ContentEmpty | ContentInline | ContentImage, P::None, C::None},
    {"noembed", VA, ContentInline, P::Inline, C::None},
    {"iframe", V4L, ContentInline, P::Block, C::None},
    {"frame", V4F, ContentEmpty | ContentFrames, P::None, C::None},
    {"noframes", V4L | V4F, ContentBlock | ContentFrames, P::NoFrames, C::None},
    {"noscript", V4S | V4L | V4F, ContentBlock | ContentInline | ContentMixed, P::Block, C::None},
    {"b", AllHtml, ContentInline, P::Inline, C::None},
    {"i", AllHtml, ContentInline, P::Inline, C::None},
    {"u", V32 | V4L | V4F, ContentInline, P::Inline, C::None},
    {"tt", AllHtml, ContentInline, P::Inline, C::None},
    {"s", V32 | V4L | V4F, ContentInline, P::Inline, C::None},
    {"strike", V32 | V4L | V4F, ContentInline, P::Inline, C::None},
    {"big", V32 | V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"small", V32 | V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"sub", V32 | V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"sup", V32 | V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"em", AllHtml, ContentInline, P::Inline, C::None},
    {"strong", AllHtml, ContentInline, P::Inline, C::None},
    {"dfn", AllHtml, ContentInline, P::Inline, C::None},
    {"code", AllHtml, ContentInline, P::Inline, C::None},
    {"samp", AllHtml, ContentInline, P::Inline, C::None},
    {"kbd", AllHtml, ContentInline, P::Inline, C::None},
    {"var", AllHtml, ContentInline, P::Inline, C::None},
    {"cite", AllHtml, ContentInline, P::Inline, C::None},
    {"abbr", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"acronym", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"span", V32 | V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"blink", Prop, ContentInline, P::Inline, C::None},
    {"nobr", Prop, ContentInline, P::Inline, C::None},
    {"wbr", Prop, ContentEmpty | ContentInline, P::None, C::None},
    {"marquee", VB, ContentInline | ContentOptionalEnd, P::Inline, C::None},
    {"bgsound", VB, ContentEmpty | ContentHead, P::None, C::None},
    {"comment", VB, ContentInline, P::Inline, C::None},
    {"spacer", VA, ContentEmpty | ContentInline, P::None, C::None},
    {"keygen", VA, ContentEmpty | ContentInline, P::None, C::None},
    {"nolayer", VA, ContentBlock | ContentInline | ContentMixed, P::Block, C::None},
    {"ilayer", VA, ContentInline, P::Inline, C::None},
    {"map", V32 | V4S | V4L | V4F, ContentInline, P::Block, C::Anchor},
    {"area", AllHtml, ContentEmpty | ContentBlock, P::None, C::Area},
    {"input", AllHtml, ContentEmpty | ContentInline | ContentImage, P::None, C::None},
    {"select", AllHtml, ContentInline | ContentField, P::Select, C::None},
    {"option", AllHtml, ContentField | ContentOptionalEnd, P::Text, C::None},
    {"optgroup", V4S | V4L | V4F, ContentField | ContentOptionalEnd, P::OptGroup, C::None},
    {"textarea", AllHtml, ContentInline | ContentField, P::Text, C::None},
    {"label", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"legend", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"button", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
    {"basefont", V32 | V4L | V4F, ContentEmpty | ContentInline, P::None, C::None},
    {"font", V32 | V4L | V4F, ContentInline, P::Inline, C::None},
    {"bdo", V4S | V4L | V4F, ContentInline, P::Inline, C::None},
};
// Stops the build when a row is lost or added unnoticed; a deliberate change has to update the
// number too. Two names stand twice, so 114 rows make 112 entries in an empty dictionary.
static_assert(sizeof(kTagTable) / sizeof(kTagTable[0]) == 114, "the built-in tag table has 114 rows");

// Tells whether a name needs lowering before it can serve as a key. Only A to Z count, so other
// bytes, including those above 127, leave the name as it is.
bool hasUpper(std::string_view s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

}  // namespace

// Only keeps the pointer. The options have to outlive the dictionary and are read at each BindTag,
// so a later change of inputXml takes effect; null counts as not XML. No names are loaded here.
TagDictionary::TagDictionary(const Options* options) : options_(options) {}

// The index is keyed by the lowercase name, and one key can hold several entries whose spellings
// differ in case. The hash, taken from the name as given, picks among them: "P" hashes to 80 and
// "p" to 112, so looking up "P" reaches the key "p" but does not return the entry spelled "p". A
// name without capitals is used as the key directly, which saves making a lowered copy.
TagDef* TagDictionary::find(std::string_view name) {
    auto it = hasUpper(name) ? byName_.find(LowerAscii(name)) : byName_.find(name);
    if (it == byName_.end()) return nullptr;
    std::uint32_t h = DictionaryHash(name, 357);
    for (TagDef* t : it->second)
        if (t->hash == h) return t;  // the key already matched the name ignoring ASCII case
    return nullptr;
}

const TagDef* TagDictionary::TagByName(std::string_view name) const {
    // The cast is sound because find changes nothing; it is non-const only so that AddOrUpdateTag
    // can get an entry it may modify.
    return const_cast<TagDictionary*>(this)->find(name);
}

// A known name has its versions, parser and checker replaced, but its content bits are only added
// to. Declaring "p" as a custom empty tag turns its model 0x8008 into 0x148009 and its versions
// 0x1f into 0x1c0. The entry keeps its address, so nodes and well-known tags that point to it see
// the change at once.
const TagDef* TagDictionary::AddOrUpdateTag(std::string_view name, std::uint32_t versions, std::uint32_t model,
                                            ParserKind parser, CheckerKind checker) {
    if (TagDef* t = find(name)) {
        t->versions = versions;
        t->model |= model;
        t->parser = parser;
        t->checker = checker;
        return t;
    }
    // The address of this entry goes into the index and out to callers, so entries_ must not move
    // its elements as it grows.
    TagDef& t = entries_.emplace_back();
    t.name = std::string(name);
    t.hash = DictionaryHash(name, 357);
    t.versions = versions;
    t.model = model;
    t.parser = parser;
    t.checker = checker;
    // Filed under the lowercase name while the entry keeps its own spelling and hash. A name that
    // differs only in case can thus add a second entry to the same list.
    byName_[LowerAscii(name)].push_back(&t);
    return &t;
}

// Defines a name the document uses but the dictionary lacks. The entry counts as valid in all HTML
// versions and has no ContentCustom bit, unlike tags declared through the AddCustom methods. An
// inline container is parsed as inline content; the other kind is an empty block element with no
// parser.
const TagDef* TagDictionary::AddTagByKind(std::string_view name, CustomTagKind kind) {
    if (kind == CustomTagKind::InlineContainer)
        return AddOrUpdateTag(name, VersionAllHtml, ContentInline, ParserKind::Inline, CheckerKind::None);
    return AddOrUpdateTag(name, VersionAllHtml, ContentBlock | ContentEmpty, ParserKind::None, CheckerKind::None);
}

// The four AddCustom methods mark the tag as proprietary and set ContentNoIndent and
// ContentCustom; they differ in the remaining content bit and the parser. Here the bits are 0x1 |
// 0x40000 | 0x100000 = 0x140001.
const TagDef* TagDictionary::AddCustomEmptyTag(std::string_view name) {
    return AddOrUpdateTag(name, VersionProprietary, ContentEmpty | ContentNoIndent | ContentCustom, ParserKind::Block,
                          CheckerKind::None);
}
// Bits from several declarations add up: a name declared as empty and then as inline ends with
// 0x140011, both kinds at once.
const TagDef* TagDictionary::AddCustomInlineTag(std::string_view name) {
    return AddOrUpdateTag(name, VersionProprietary, ContentInline | ContentNoIndent | ContentCustom, ParserKind::Block,
                          CheckerKind::None);
}
const TagDef* TagDictionary::AddCustomBlockTag(std::string_view name) {
    return AddOrUpdateTag(name, VersionProprietary, ContentBlock | ContentNoIndent | ContentCustom, ParserKind::Block,
                          CheckerKind::None);
}
// Has the same content bits as a custom block tag; only the Pre parser sets it apart. For a name
// declared both ways, the later call decides which parser runs.
const TagDef* TagDictionary::AddCustomPreTag(std::string_view name) {
    return AddOrUpdateTag(name, VersionProprietary, ContentBlock | ContentNoIndent | ContentCustom, ParserKind::Pre,
                          CheckerKind::None);
}

// For XML input each node gets the one generic definition, whatever its name and even without one.
// This needs xml_, so before LoadTagTable or after ClearTagTable the lookup goes by name instead.
// When it returns false, node.tag is left as it was.
bool TagDictionary::BindTag(DocNode& node) const {
    if (options_ && options_->inputXml && xml_) {
        node.tag = xml_.get();
        return true;
    }
    if (!node.hasName()) return false;
    const TagDef* t = TagByName(node.name);
    if (!t) return false;
    node.tag = t;
    return true;
}

// The kind matters only the first time a name is met. If "foo" is first defined as an empty
// element, a later call asking for an inline container finds that entry through BindTag and keeps
// it. False is returned only for a node without a name that BindTag did not bind.
bool TagDictionary::BindOrDefineTag(DocNode& node, CustomTagKind kind) {
    if (BindTag(node)) return true;
    if (!node.hasName()) return false;
    node.tag = AddTagByKind(node.name, kind);
    return true;
}

// Looks the name up afresh instead of using node.tag, so XML input does not lead to the generic
// definition here. None can mean an unknown name as well as a known element without a parser, such
// as "br".
ParserKind TagDictionary::ParserOfTagName(const DocNode& node) const {
    if (!node.hasName()) return ParserKind::None;
    const TagDef* t = TagByName(node.name);
    return t ? t->parser : ParserKind::None;
}

// The rows go in before the well-known tags are looked up, because those lookups would give null
// for names not yet loaded. If a name was declared as a custom tag beforehand, its row replaces
// versions, parser and checker, while the custom content bits remain.
void TagDictionary::LoadTagTable() {
    for (const TagRow& r : kTagTable) AddOrUpdateTag(r.name, r.versions, r.model, r.parser, r.checker);
    auto at = [this](const char* n) { return TagByName(n); };
    WellKnownTags& w = well_;
    // These pointers let other code recognise an element by comparing addresses, as CountSlides
    // does with h2. They refer to the dictionary's own entries, so a later AddOrUpdateTag on the
    // same name shows through them.
    w.html = at("html"); w.head = at("head"); w.body = at("body"); w.frameset = at("frameset");
    w.frame = at("frame"); w.noframes = at("noframes"); w.meta = at("meta"); w.title = at("title");
    w.base = at("base"); w.hr = at("hr"); w.pre = at("pre"); w.listing = at("listing"); w.h1 = at("h1");
    w.h2 = at("h2"); w.p = at("p"); w.ul = at("ul"); w.ol = at("ol"); w.dir = at("dir"); w.li = at("li");
    w.dl = at("dl"); w.dt = at("dt"); w.dd = at("dd"); w.td = at("td"); w.th = at("th"); w.tr = at("tr");
    w.col = at("col"); w.br = at("br"); w.a = at("a"); w.link = at("link"); w.b = at("b"); w.i = at("i");
    w.strong = at("strong"); w.em = at("em"); w.big = at("big"); w.small = at("small"); w.param = at("param");
    w.option = at("option"); w.optgroup = at("optgroup"); w.img = at("img"); w.map = at("map");
    w.area = at("area"); w.nobr = at("nobr"); w.wbr = at("wbr"); w.font = at("font"); w.spacer = at("spacer");
    w.layer = at("layer"); w.center = at("center"); w.style = at("style"); w.script = at("script");
    w.noscript = at("noscript"); w.table = at("table"); w.caption = at("caption"); w.form = at("form");
    w.textarea = at("textarea"); w.blockquote = at("blockquote"); w.applet = at("applet");
    w.object = at("object"); w.div = at("div"); w.span = at("span");
    // The generic definition BindTag gives to the nodes of XML input. It has no name and is not in
    // the index, so a lookup by name cannot return it.
    xml_ = std::make_unique<TagDef>();
    xml_->versions = VersionAllHtml;
    xml_->model = ContentBlock;
}

// Frees the definitions along with everything in the dictionary that points to them; the
// well-known tags are reset because they would otherwise dangle. Nodes bound earlier still hold
// their tag pointers, so a tree must not be used with them after this call.
void TagDictionary::ClearTagTable() {
    xml_.reset();
    byName_.clear();
    entries_.clear();
    well_ = WellKnownTags{};
}

}  // namespace scrivane::cleaner
