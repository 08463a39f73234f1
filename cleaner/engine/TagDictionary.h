// TagDictionary.h - the elements a run knows: the built-in table, custom tags and discovered ones.
//
// One dictionary per run. Custom tags declared before the run (the new-tag options) go in first;
// LoadTagTable appends the 114 built-in rows behind them (a name loaded twice updates its entry);
// names that a document uses and nobody declared are added while it is read (never dropped), by
// the kind that the unknown-tag look-ahead found. Lookups are exact on the name's hash and ignore
// ASCII case only among entries of equal hash, so "DIV" does not find "div".
// Entries never move while the dictionary lives, so nodes may point at them.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cleaner/engine/TagDef.h"

namespace scrivane::cleaner {

struct DocNode;
struct Options;

// Direct references to the entries the parser, clean-up and printer compare against.
struct WellKnownTags {
    const TagDef *html = nullptr, *head = nullptr, *body = nullptr, *frameset = nullptr, *frame = nullptr,
                 *noframes = nullptr, *meta = nullptr, *title = nullptr, *base = nullptr, *hr = nullptr,
                 *pre = nullptr, *listing = nullptr, *h1 = nullptr, *h2 = nullptr, *p = nullptr, *ul = nullptr,
                 *ol = nullptr, *dir = nullptr, *li = nullptr, *dl = nullptr, *dt = nullptr, *dd = nullptr,
                 *td = nullptr, *th = nullptr, *tr = nullptr, *col = nullptr, *br = nullptr, *a = nullptr,
                 *link = nullptr, *b = nullptr, *i = nullptr, *strong = nullptr, *em = nullptr, *big = nullptr,
                 *small = nullptr, *param = nullptr, *option = nullptr, *optgroup = nullptr, *img = nullptr,
                 *map = nullptr, *area = nullptr, *nobr = nullptr, *wbr = nullptr, *font = nullptr,
                 *spacer = nullptr, *layer = nullptr, *center = nullptr, *style = nullptr, *script = nullptr,
                 *noscript = nullptr, *table = nullptr, *caption = nullptr, *form = nullptr, *textarea = nullptr,
                 *blockquote = nullptr, *applet = nullptr, *object = nullptr, *div = nullptr, *span = nullptr;
};

class TagDictionary {
public:
    // `options` (may be null) tells BindTag whether the input is XML at the moment of the call.
    explicit TagDictionary(const Options* options = nullptr);
    TagDictionary(const TagDictionary&) = delete;
    TagDictionary& operator=(const TagDictionary&) = delete;

    const TagDef* TagByName(std::string_view name) const;

    // The one writer: an existing name is updated in place (versions, parser and checker replaced,
    // model ORed), a new one appended.
    const TagDef* AddOrUpdateTag(std::string_view name, std::uint32_t versions, std::uint32_t model,
                                 ParserKind parser, CheckerKind checker);
    // A name found in a document: inline container or empty element.
    const TagDef* AddTagByKind(std::string_view name, CustomTagKind kind);
    // Names of the options new-empty-tags, new-inline-tags, new-blocklevel-tags, new-pre-tags.
    const TagDef* AddCustomEmptyTag(std::string_view name);
    const TagDef* AddCustomInlineTag(std::string_view name);
    const TagDef* AddCustomBlockTag(std::string_view name);
    const TagDef* AddCustomPreTag(std::string_view name);

    // XML input binds every element to the XML entry; otherwise a known name binds to its entry.
    bool BindTag(DocNode& node) const;
    // As BindTag, adding an unknown name by `kind` first; false only for a node without a name.
    bool BindOrDefineTag(DocNode& node, CustomTagKind kind);
    ParserKind ParserOfTagName(const DocNode& node) const;

    void LoadTagTable();
    void ClearTagTable();

    const WellKnownTags& well() const { return well_; }
    const TagDef* xmlTag() const { return xml_.get(); }
    std::size_t size() const { return entries_.size(); }
    // Entries in insertion order.
    const std::deque<TagDef>& entries() const { return entries_; }

private:
    TagDef* find(std::string_view name);

    const Options* options_;
    std::deque<TagDef> entries_;
    // Looked up by a view of the name, without a string made for each tag read.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    // Entries by ASCII-lower-cased name, in insertion order; the hash decides among them.
    std::unordered_map<std::string, std::vector<TagDef*>, NameHash, std::equal_to<>> byName_;
    std::unique_ptr<TagDef> xml_;
    WellKnownTags well_;
};

}  // namespace scrivane::cleaner
