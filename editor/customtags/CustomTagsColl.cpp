// CustomTagsColl.cpp - the collection's life, switches and kinds: set-up, the lookups that make
// kinds on demand, ids of placeholders, and the quick tests of the tag scanner.
#include "editor/customtags/CustomTagsColl.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "cleaner/com/NvCleanCustomTags.h"
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/Service.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/win32/Registry.h"

namespace scrivane {

using customtags::Markup;

namespace customtags {

long scannerTagEnd(CharsView c, long position) {
    static const cleaner::com::NvCleanCustomTags scanner;
    return position < 1 ? 0 : scanner.FindEndOfTag(c, static_cast<std::int32_t>(position));
}

Markup::Markup(std::string_view source) : c(text::toChars(source)) {}
Markup::Markup(Chars characters) : c(std::move(characters)) {}

const std::vector<long>& Markup::openers() const {
    if (!openersFound_) {
        for (std::size_t at = text::findChar(c, U'<'); at != Chars::npos; at = text::findChar(c, U'<', at + 1))
            openers_.push_back(static_cast<long>(at) + 1);
        openersFound_ = true;
    }
    return openers_;
}

bool Markup::mayHoldFields() const {
    if (fieldsMarker_ < 0) {
        // Tried only where the name's fifth character may stand: "f" is rarer in markup than "c".
        static constexpr CharsView kName = U"ctagfields";
        bool found = false;
        for (std::size_t at = text::findFoldable(c, U'f', 4); at != Chars::npos && !found;
             at = text::findFoldable(c, U'f', at + 1))
            found = sameAt(static_cast<long>(at) - 3, kName);
        fieldsMarker_ = found;
    }
    return fieldsMarker_ > 0;
}

bool Markup::sameNameAt(long p, CharsView what) const {
    const std::size_t from = static_cast<std::size_t>(p - 1);
    return p >= 1 && from + what.size() <= c.size() && text::sameName(CharsView(c).substr(from, what.size()), what);
}

bool Markup::sameAt(long p, CharsView what) const {
    if (p < 1 || static_cast<std::size_t>(p - 1) + what.size() > c.size()) return false;
    const std::size_t from = static_cast<std::size_t>(p - 1);
    for (std::size_t k = 0; k < what.size(); ++k)
        if (!text::sameChar(c[from + k], what[k], CompareMode::Text)) return false;
    return true;
}

long Markup::openerIndex(long position) const {
    if (position == lastOpener_) return lastOpenerIndex_;
    if (position < 1 || position > len() || c[static_cast<std::size_t>(position - 1)] != U'<') return -1;
    const auto& at = openers();
    // Found from the first "<" of its stretch of the text: the passes ask all over the text, and
    // a stretch holds a few "<"s at most.
    if (openerStretches_.empty()) {
        openerStretches_.resize(c.size() / kOpenerStretch + 1);
        std::size_t k = 0;
        for (std::size_t stretch = 0; stretch < openerStretches_.size(); ++stretch) {
            while (k < at.size() && static_cast<std::size_t>(at[k] - 1) < stretch * kOpenerStretch) ++k;
            openerStretches_[stretch] = static_cast<std::uint32_t>(k);
        }
    }
    std::size_t k = openerStretches_[static_cast<std::size_t>(position - 1) / kOpenerStretch];
    while (at[k] < position) ++k;  // a "<" stands at `position`: it is listed
    lastOpener_ = position;
    lastOpenerIndex_ = static_cast<long>(k);
    return lastOpenerIndex_;
}

long Markup::tagEnd(long position) const {
    if (position < 1) return 0;
    if (position > len()) return scannerTagEnd(c, position);
    // The scanner ends a tag only where a "<" stands.
    if (c[static_cast<std::size_t>(position - 1)] != U'<') return 0;
    if (c.size() <= kShortText) {
        for (const auto& [at, end] : fewTagEnds_)
            if (at == position) return end;
        return fewTagEnds_.emplace_back(position, scannerTagEnd(c, position)).second;
    }
    const long index = openerIndex(position);
    if (tagEnds_.empty()) tagEnds_.assign(openers().size(), -1);
    long& known = tagEnds_[static_cast<std::size_t>(index)];
    if (known < 0) known = scannerTagEnd(c, position);
    return known;
}

const htmlscan::AttributeNames& Markup::namesAt(long p, CharsView tag) const {
    const long index = c.size() > kShortText ? openerIndex(p) : -1;
    if (!names_) names_.emplace();
    auto& names = *names_;
    if (index < 0) {
        for (const auto& [at, kept] : fewNames_)
            if (at == p) return names[kept];
        fewNames_.emplace_back(p, names.size());
        return names.emplace_back(tag, 1);
    }
    if (namesIndex_.empty()) namesIndex_.assign(openers().size(), -1);
    std::int32_t& kept = namesIndex_[static_cast<std::size_t>(index)];
    if (kept < 0) {
        kept = static_cast<std::int32_t>(names.size());
        names.emplace_back(tag, 1);
    }
    return names[static_cast<std::size_t>(kept)];
}

const CharsView* Markup::keptAttribute(long p, CharsView name) const {
    for (const KeptAttribute& kept : keptAttributes_)
        if (kept.p == p && kept.size == name.size() && std::equal(name.begin(), name.end(), kept.name.begin()))
            return &kept.value;
    return nullptr;
}

void Markup::keepAttribute(long p, CharsView name, CharsView value) const {
    if (p <= 0 || name.size() > KeptAttribute{}.name.size()) return;
    KeptAttribute& kept = keptAttributes_[nextKept_++ % keptAttributes_.size()];
    kept.p = p;
    std::copy(name.begin(), name.end(), kept.name.begin());
    kept.size = name.size();
    kept.value = value;
}

const Markup::Places& Markup::placesOf(CharsView name) const {
    // The names asked last, as written, before their lowered keys.
    for (const auto& [asked, known] : recentPlaces_)
        if (known && asked == name) return *known;
    // Lowered into a text kept for it: the names asked are few, and asked again and again.
    placesKey_.assign(name);
    text::foldName(placesKey_);
    auto it = places_.find(placesKey_);
    if (it == places_.end()) {
        // Its own key: finding the places may ask for a script's places, and lower that name here.
        Chars key = placesKey_;
        Places found = findPlaces(key, name);
        it = places_.emplace(std::move(key), std::move(found)).first;
    }
    auto& recent = recentPlaces_[nextRecent_++ % recentPlaces_.size()];
    recent.first.assign(name);
    recent.second = &it->second;
    return it->second;
}

const std::vector<long>& Markup::Initials::Index::of(char32_t folded) const {
    static const std::vector<long> none;
    if (folded < ascii.size()) return ascii[folded];
    auto it = other.find(folded);
    return it == other.end() ? none : it->second;
}

std::vector<long>& Markup::Initials::Index::at(char32_t folded) {
    return folded < ascii.size() ? ascii[folded] : other[folded];
}

void Markup::readInitials() const {
    // Folded as the tag helpers compare names: a name's first character matches where the
    // folded characters are the same.
    initials_ = std::make_unique<Initials>();
    for (long p : openers()) {
        const char32_t next = at(p + 1);
        initials_->starts.at(text::nameFolded(next)).push_back(p);
        if (next == U'/') initials_->ends.at(text::nameFolded(at(p + 2))).push_back(p);
    }
}

Markup::Places Markup::findPlaces(const Chars& key, CharsView name) const {
    const bool script = key == U"script";
    Places places;
    // Every start and every end tag begins with a "<": the text's "<"s are all the places to try,
    // and those followed by the name's first character (after a "/" for an end tag) the only
    // ones that may hold it.
    const Chars endTag = U"</" + Chars(name) + U">";
    if (name.empty()) {
        for (long p : openers()) {
            if (htmlscan::IsTagAt(p, c, name) && (script || !inScript(p))) places.starts.push_back(p);
            if (sameNameAt(p, endTag) && (script || !inScript(p))) places.ends.push_back(p);
        }
    } else {
        if (!initials_) readInitials();
        const char32_t first = text::nameFolded(name[0]);
        for (long p : initials_->starts.of(first))
            if (htmlscan::IsTagAt(p, c, name) && (script || !inScript(p))) places.starts.push_back(p);
        for (long p : initials_->ends.of(first))
            if (sameNameAt(p, endTag) && (script || !inScript(p))) places.ends.push_back(p);
    }
    // The end each start closes with when every place after it counts, read in order with the
    // starts still open (where one place is both, the end first, as matchIn meets it).
    places.closes.assign(places.starts.size(), 0);
    places.nextEnds.assign(places.starts.size(), static_cast<std::uint32_t>(places.ends.size()));
    std::vector<std::size_t> unclosed;
    for (std::size_t s = 0, e = 0; e < places.ends.size();) {
        if (s < places.starts.size() && places.starts[s] < places.ends[e]) {
            places.nextEnds[s] = static_cast<std::uint32_t>(e);
            unclosed.push_back(s++);
            continue;
        }
        if (!unclosed.empty()) {
            places.closes[unclosed.back()] = places.ends[e];
            unclosed.pop_back();
        }
        ++e;
    }
    return places;
}

// Reads the text in order, as a browser does: a comment, a server block or another tag hides a
// script start, and a script's text hides what follows up to its end.
void Markup::walkInOrder() const {
    orderWalked_ = true;
    scriptsFound_ = true;
    const Places& scripts = placesOf(U"script");
    long from = 1;
    for (long at : openers()) {
        if (at < from) continue;
        const CharsView rest = CharsView(c).substr(static_cast<std::size_t>(at - 1));
        const CharsView close = rest.substr(0, 4) == U"<!--" ? U"-->" : rest.substr(0, 2) == U"<%" ? U"%>" : U"";
        if (!close.empty()) {
            const long shut = text::find(c, close, at + 2);
            if (shut == 0) break;
            from = shut + static_cast<long>(close.size());
        } else if (htmlscan::IsTagAt(at, c, U"script")) {
            tagsInOrder_.push_back(at);
            const long end = matchIn(scripts, at);
            if (end > 0) scripts_.emplace_back(at, end);
            from = end > 0 ? end + 1 : at + 1;
        } else if (rest.size() > 1 && customtags::opensMarkup(rest[1])) {
            // Where the passes end it: "<![<script>" without a "]>" is one tag to them, as a
            // browser reads it too, and starts no script.
            tagsInOrder_.push_back(at);
            const long shut = tagEnd(at);
            from = shut > 0 ? shut + 1 : at + 1;
        }
    }
}

const std::vector<std::pair<long, long>>& Markup::scripts() const {
    if (!scriptsFound_) {
        // A text without a script start holds no script: the walk in order waits for bodyTagFrom.
        // The character after the "<" rules out most places at once (only "s" and "S" lower to
        // "s" among ASCII characters).
        auto scriptAt = [&](long p) {
            const char32_t next = at(p + 1);
            return (next >= 0x80 || next == U's' || next == U'S') && sameAt(p, U"<script");
        };
        bool any = false;
        if (c.size() > kShortText) {
            const auto& at = openers();
            any = std::any_of(at.begin(), at.end(), scriptAt);
        } else {
            // A short text's "<"s are not listed for this alone.
            for (std::size_t lt = text::findChar(c, U'<'); lt != Chars::npos && !any; lt = text::findChar(c, U'<', lt + 1))
                any = scriptAt(static_cast<long>(lt) + 1);
        }
        if (!any) scriptsFound_ = true;
        else walkInOrder();
    }
    return scripts_;
}

bool Markup::inScript(long p) const {
    const auto& found = scripts();
    auto after = std::upper_bound(found.begin(), found.end(), p,
                                  [](long q, const std::pair<long, long>& range) { return q <= range.first; });
    return after != found.begin() && p < std::prev(after)->second;
}

long Markup::scriptEndAt(long position) const {
    const auto& found = scripts();
    auto it = std::lower_bound(found.begin(), found.end(), position,
                               [](const std::pair<long, long>& range, long q) { return range.first < q; });
    return it != found.end() && it->first == position ? it->second : 0;
}

long Markup::bodyTagFrom(long from) const {
    if (!orderWalked_) walkInOrder();
    for (auto it = std::lower_bound(tagsInOrder_.begin(), tagsInOrder_.end(), from); it != tagsInOrder_.end(); ++it)
        if (isBodyTagAt(c, *it)) return *it;
    return 0;
}

long Markup::closeOf(const Places& places, std::size_t k) const {
    const long p = places.starts[k];
    const long own = std::max(p, tagEnd(p));
    if (k + 1 < places.starts.size() && places.starts[k + 1] <= own) return -1;
    const std::size_t e = places.nextEnds[k];
    if (e < places.ends.size() && places.ends[e] <= own) return -1;
    return places.closes[k];
}

long Markup::matchIn(const Places& places, long position) const {
    const auto& starts = places.starts;
    const auto& ends = places.ends;
    // A start of the list whose own tag holds no other place closes where the list's order
    // closes it: from after its tag, as below, every place after it counts.
    auto k = std::lower_bound(starts.begin(), starts.end(), position);
    if (k != starts.end() && *k == position) {
        const long close = closeOf(places, static_cast<std::size_t>(k - starts.begin()));
        if (close >= 0) return close;
    }
    // A start or an end inside the element's own start tag ("<script\r<script>", an attribute
    // to the scanner and to a browser alike) opens or closes nothing.
    const long after = std::max(position, tagEnd(position));
    auto s = std::upper_bound(starts.begin(), starts.end(), after);
    auto e = std::upper_bound(ends.begin(), ends.end(), after);
    for (long depth = 1; e != ends.end();) {
        if (s != starts.end() && *s < *e) {
            // An element inside, with all it holds, leaves the depth as it found it: passed over
            // whole, so that deep nesting is not counted again at every level.
            const long close = closeOf(places, static_cast<std::size_t>(s - starts.begin()));
            if (close == 0) return 0;  // it never closes, so neither does this one
            if (close > 0) {
                s = std::lower_bound(s, starts.end(), close);
                e = std::upper_bound(e, ends.end(), close);
                continue;
            }
            ++depth;
            ++s;
        } else if (--depth == 0) {
            return *e;
        } else {
            ++e;
        }
    }
    return 0;
}

long Markup::matchingEnd(long position, CharsView name) const {
    if (position < 1 || name.empty()) return 0;
    // A short text (a placeholder read back on its own) is asked once or twice: its tags are
    // counted where they stand instead of being listed and kept by name.
    if (c.size() > kShortText) return matchIn(placesOf(name), position);
    const Chars key = text::foldedName(name);
    if (places_.count(key)) return matchIn(placesOf(name), position);
    const bool script = key == U"script";
    const long after = std::max(position, tagEnd(position));
    long depth = 1;
    for (std::size_t lt = text::findChar(c, U'<', static_cast<std::size_t>(after)); lt != Chars::npos;
         lt = text::findChar(c, U'<', lt + 1)) {
        const long p = static_cast<long>(lt) + 1;
        // As placesOf lists them; where one place is both, the end counts first, as matchIn
        // meets it first.
        const char32_t next = this->at(p + 1);
        if (next != U'/' && text::nameFolded(next) != text::nameFolded(name[0])) continue;
        const bool start = htmlscan::IsTagAt(p, c, name);
        const bool end = next == U'/' && sameNameAt(p + 2, name) && this->at(p + 2 + static_cast<long>(name.size())) == U'>';
        if ((!start && !end) || (!script && inScript(p))) continue;
        if (end && --depth == 0) return p;
        if (start) ++depth;
    }
    return 0;
}

Chars Markup::slice(long from, long to) const { return Chars(view(from, to)); }

CharsView Markup::view(long from, long to) const {
    from = std::max(from, 1L);
    to = std::min(to, len() + 1);
    if (to <= from) return {};
    return CharsView(c).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

}  // namespace customtags

CCustomTagsColl::CCustomTagsColl(const platform::win32::Registry* registry, platform::ui::Prompt* prompt,
                                 std::function<void()> progress)
    : prompt_(prompt), progress_(std::move(progress)) {
    scanner_ = std::make_shared<cleaner::com::NvCleanCustomTags>();
    try {
        const platform::win32::Registry fallback;
        const platform::win32::Registry& r = registry ? *registry : fallback;
        auto value = r.queryString(platform::win32::HKEY_LOCAL_MACHINE,
                                   "SOFTWARE\\Norvak\\Scrivane 3.0 Client\\aspect", "skipxml");
        skipXml_ = value && *value == "1";
    } catch (...) {
        platform::com::passOver("XML tags are not skipped");
    }
}

CCustomTagsColl::~CCustomTagsColl() { ReleaseAll(); }

void CCustomTagsColl::ReleaseAll() {
    scanner_.reset();
    editor_ = nullptr;
    xmlService_.reset();
    defaultTag_.reset();
    kinds_.Clear();
}

bool CCustomTagsColl::Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
                           std::shared_ptr<IService> xmlService) {
    editor_ = editor;
    defaultTag_ = std::make_shared<CCustomTag>();
    if (auto schema = std::dynamic_pointer_cast<IXmlSchemaService>(xmlService)) xmlService_ = schema;
    try {
        if (!config) throw std::runtime_error("no configuration");
        config->Feature("Features");
        const std::string publish = config->OptionAttribute("publish", "xhtml", "standard");
        emptyTagClose_ = publish == "cleanhtml" && !xmlDocument_ ? ">" : "/>";
    } catch (...) {
        emptyTagClose_ = ">";
    }
    try {
        std::string source;
        if (config) {
            config->Feature("customtag");
            // A location keeps its letter case: file systems here tell cases apart.
            source = config->OptionAttribute("src", "", "tagdefinitions", true);
        }
        LoadDefinitions(config, path, locale, source, false);
    } catch (...) {
        platform::com::passOver("the tag definitions are not loaded");
    }
    return true;
}

void CCustomTagsColl::ApplyDefaultTagSettings(CCustomTag* tag, bool plain) {
    if (!tag) return;
    tag->TagHeight(0);
    tag->TagWidth(0);
    tag->TagIcon("");
    if (plain) {
        tag->TagRender(false);
        tag->TagAllowEdit(true);
        tag->TagType(1);
        tag->TagStyle("");
        tag->DataStyle("");
        tag->TagShowIcon(false);
        tag->TagShowName(false);
    } else {
        tag->TagRender(xmlRender_);
        tag->TagAllowEdit(xmlAllowEdit_);
        tag->TagType(xmlType_);
        tag->TagStyle(xmlTagStyle_);
        tag->DataStyle(xmlDataStyle_);
        tag->TagShowIcon(xmlShowIcon_);
        tag->TagShowName(xmlShowName_);
    }
    tag->ElementId("0");
    tag->TagDescription("Default Tag");
}

void CCustomTagsColl::XmlMode(bool value) {
    xmlMode_ = value;
    ApplyDefaultTagSettings(defaultTag_.get(), !xmlMode_ || !showTags_);
}

void CCustomTagsColl::ShowTags(bool value) {
    if (!xmlMode_) return;
    showTags_ = value;
    ApplyDefaultTagSettings(defaultTag_.get(), !xmlMode_ || !showTags_);
}

void CCustomTagsColl::XmlDocument(bool value) {
    xmlDocument_ = value;
    if (value) emptyTagClose_ = "/>";
}

void CCustomTagsColl::Clear() {
    try {
        kinds_.Clear();
    } catch (...) {
        platform::com::passOver("the tag kinds stay");
    }
}

std::shared_ptr<ICustomTag> CCustomTagsColl::Tag(std::string_view name) {
    const CustomTagPtr* kind = kinds_.find(name);
    return kind ? *kind : nullptr;
}

// ---- kinds

bool CCustomTagsColl::Exists(const std::string& key) const {
    const CustomTagPtr* kind = kinds_.find(key);
    return kind && *kind && (*kind)->TagName() == key;
}

CustomTagPtr CCustomTagsColl::Add(const std::string& tagName, int tagType, bool tagRender, const std::string& tagModel,
                                  const std::string& tagIcon, std::int16_t tagWidth, std::int16_t tagHeight,
                                  bool tagShowIcon, bool tagShowName, const std::string& tagDesc,
                                  const std::string& key) {
    auto kind = std::make_shared<CCustomTag>();
    kind->TagName(tagName);
    kind->ElementId(NewElementId());
    kind->TagType(tagType);
    kind->TagRender(tagRender);
    kind->TagModel(tagModel);
    kind->TagIcon(tagIcon);
    kind->TagWidth(tagWidth);
    kind->TagHeight(tagHeight);
    kind->TagShowIcon(tagShowIcon);
    kind->TagShowName(tagShowName);
    kind->TagDescription(tagDesc);
    kinds_.Add(kind, key);
    return kind;
}

CustomTagPtr CCustomTagsColl::AddCopy(const std::string& tagName, const std::string& desc, const CCustomTag& original,
                                      const std::string& key) {
    auto kind = std::make_shared<CCustomTag>();
    kind->CopyTag(original);
    kind->TagName(tagName);
    kind->TagDescription(desc);
    kind->ElementId(NewElementId());
    kinds_.Add(kind, key);
    return kind;
}

CustomTagPtr CCustomTagsColl::ItemByTagName(const std::string& localName) const {
    for (const auto& entry : kinds_)
        if (entry.item && platform::com::iequals(LocalName(entry.item->TagName()), localName)) return entry.item;
    return nullptr;
}

bool CCustomTagsColl::HidesKinds(const std::string& name) const {
    return name != customtags::kServerBlockName && (!xmlMode_ || !showTags_);
}

CustomTagPtr CCustomTagsColl::KindOf(const std::string& name, bool standard, bool& hidden) {
    hidden = false;
    if (standard) {
        const CustomTagPtr* kind = kinds_.find(name);
        if (!kind) return AddStandardTag(name);
        hidden = HidesKinds(name) && (*kind)->TagType() != -1;
        return hidden ? nullptr : *kind;
    }
    hidden = HidesKinds(name);
    if (hidden) return nullptr;
    if (const CustomTagPtr* kind = kinds_.find(name)) return *kind;
    return AddDefaultTag(name, "");
}

CustomTagPtr CCustomTagsColl::SureTag(const std::string& name, bool* detached) {
    return KindOrHidden(name, false, detached);
}

CustomTagPtr CCustomTagsColl::StandardTag(const std::string& name, bool* detached) {
    return KindOrHidden(name, true, detached);
}

CustomTagPtr CCustomTagsColl::KindOrHidden(const std::string& name, bool standard, bool* detached) {
    if (detached) *detached = false;
    try {
        bool hidden = false;
        CustomTagPtr kind = KindOf(name, standard, hidden);
        if (detached) *detached = hidden;
        return hidden ? HiddenTag(name) : kind;
    } catch (...) {
        return nullptr;
    }
}

CustomTagPtr CCustomTagsColl::AddDefaultTag(const std::string& name, const std::string& desc) {
    try {
        if (Exists(name) || !defaultTag_) return nullptr;
        CustomTagPtr kind = AddCopy(name, desc, *defaultTag_, name);
        // In an HTML page a tag nobody defined may stand inside a paragraph, where a table's
        // placeholder would split the paragraph for good: there it stands inline.
        if (kind && !xmlDocument_ && (kind->TagType() == 2 || kind->TagType() == 3)) kind->TagType(1);
        return kind;
    } catch (...) {
        return nullptr;
    }
}

CustomTagPtr CCustomTagsColl::DuplicateTag(const std::string& name) const {
    const CustomTagPtr* stored = kinds_.find(name);
    if (!stored || !*stored) return nullptr;
    auto copy = std::make_shared<CCustomTag>();
    copy->TagName(name);
    copy->CopyTag(**stored);
    return copy;
}

bool CCustomTagsColl::IsHiddenKind(const CCustomTag& tag) const {
    const std::string name = tag.TagName();
    if (tag.TagType() < 0) return true;
    if (name == "bgsound" || name == "applet" || name == "embed" || name == "script" ||
        name == customtags::kServerBlockName)
        return true;
    return hideObjects_ && (name == "param" || name == "object");
}

Chars CCustomTagsColl::WholePass(const std::function<Chars()>& pass) {
    passIds_.reset();
    try {
        auto document = editor_ ? editor_->HtmlDocument() : nullptr;
        if (document) {
            passIds_.emplace();
            for (const auto& e : document->all()) {
                const std::string id = e->id();
                if (id.rfind("nvkct", 0) == 0) passIds_->insert(id);
            }
        }
    } catch (...) {
        passIds_.reset();
    }
    struct Done {
        std::optional<std::unordered_set<std::string>>& ids;
        ~Done() { ids.reset(); }
    } done{passIds_};
    return pass();
}

std::string CCustomTagsColl::NewElementId() {
    if (!editor_) return {};
    ++nextIdNumber_;
    if (passIds_) {
        // Spelled in place: a pass hands out one for every element it meets.
        auto spell = [](long number) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            std::string id = "nvkct";
            id.append(digits, end);
            return id;
        };
        std::string id = spell(nextIdNumber_);
        if (!passIds_->empty())
            while (passIds_->count(id)) id = spell(++nextIdNumber_);
        return id;
    }
    try {
        auto document = editor_->HtmlDocument();
        if (!document) return "nvkct" + std::to_string(nextIdNumber_);
        while (document->getElementById("nvkct" + std::to_string(nextIdNumber_))) ++nextIdNumber_;
    } catch (...) {
        platform::com::passOver("the next id is taken as free");
    }
    return "nvkct" + std::to_string(nextIdNumber_);
}

bool CCustomTagsColl::MakeHiddenKind(CCustomTag& kind, const std::string& name, bool withId) {
    if (!defaultTag_) return false;
    kind.CopyTag(*defaultTag_);
    kind.TagName(name);
    hiddenCaption_.assign("Hidden - ").append(name);
    kind.TagDescription(hiddenCaption_);
    if (withId) kind.ElementId(NewElementId());
    else TakeElementId();
    return true;
}

void CCustomTagsColl::TakeElementId() {
    if (editor_ && passIds_ && passIds_->empty()) ++nextIdNumber_;
    else NewElementId();
}

CustomTagPtr CCustomTagsColl::HiddenTag(const std::string& name) {
    auto kind = std::make_shared<CCustomTag>();
    return MakeHiddenKind(*kind, name, true) ? kind : nullptr;
}

CustomTagPtr CCustomTagsColl::AddStandardTag(const std::string& name) {
    try {
        return Add(name, -1, true, "", "", 0, 0, false, false, "", name);
    } catch (...) {
        return nullptr;
    }
}

bool CCustomTagsColl::NewOccurrence(CCustomTag& occurrence, const std::string& name, bool standard, bool withId) {
    bool hidden = false;
    CustomTagPtr kind;
    try {
        kind = KindOf(name, standard, hidden);
    } catch (...) {
        return false;
    }
    if (hidden) {
        // A kind made for this occurrence alone is made as the occurrence itself.
        occurrence = CCustomTag();
        // Its own id is the occurrence's, given below.
        if (!MakeHiddenKind(occurrence, name, false)) return false;
    } else {
        if (!kind) return false;
        occurrence.CopyTag(*kind);
    }
    if (withId) occurrence.ElementId(NewElementId());
    else TakeElementId();
    return true;
}

void CCustomTagsColl::RemoveQuietly(const std::string& key) {
    try {
        kinds_.Remove(key);
    } catch (const platform::com::ComError&) {
        // No kind of that name: nothing to remove.
    } catch (...) {
        platform::com::passOver("the tag kind stays");
    }
}

std::string CCustomTagsColl::LocalName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool CCustomTagsColl::HasProtectedTags(const std::string& html) {
    if (!scanner_ || skipXml_) return false;
    return scanner_->HasProtectedTags(Markup(html).c);
}

namespace {

bool safeTagElement(const platform::dom::Element* element, bool plainOnly) {
    if (!element) return false;
    const bool named = !element->attribute("ctagnomen").empty();
    const bool safe = platform::vb::LCase(element->attribute("class")) == "safe tag";
    return plainOnly ? !named && safe : named || safe;
}

}  // namespace

bool CCustomTagsColl::IsPlainSafeElement(const platform::dom::Element* element) {
    try {
        return safeTagElement(element, true);
    } catch (...) {
        return false;
    }
}

bool CCustomTagsColl::IsProtectedElement(const platform::dom::Element* element) {
    try {
        return safeTagElement(element, false);
    } catch (...) {
        return false;
    }
}

void CCustomTagsColl::ShowError(const std::string& text) {
    if (prompt_) modMsgBox::ShowMessageBox(*prompt_, text, 48, "Error");
}

void CCustomTagsColl::update() {
    if (progress_) progress_();
}

// ---- the tag scanner

long CCustomTagsColl::TagEndAt(long position, const Markup& m) const {
    if (!scanner_ || position < 1) return 0;
    return m.tagEnd(position);
}

long CCustomTagsColl::SkipSpacesAt(const Markup& m, long position, bool backwards) const {
    if (!scanner_ || position < 1) return position;
    return scanner_->SkipTagSpaces(m.c, static_cast<std::int32_t>(position), backwards);
}

long CCustomTagsColl::NextTagAt(const Markup& m, long position) const {
    if (!scanner_ || position < 1 || position > m.len()) return 0;
    return scanner_->NextTagElement(m.c, static_cast<std::int32_t>(position));
}

std::string CCustomTagsColl::ExtractAttributesAt(const Markup& m, const std::string& skip, long position,
                                                 const std::string& delimiter) const {
    if (!scanner_ || position < 1) return {};
    return scanner_->ExtractElementAttributes(m.c, static_cast<std::int32_t>(position), skip, delimiter);
}

std::string CCustomTagsColl::ExtractAttributes(const std::string& html, const std::string& skipNames, long position,
                                               const std::string& delimiter) const {
    return ExtractAttributesAt(Markup(html), skipNames, position, delimiter);
}

long CCustomTagsColl::NextTagElement(const std::string& html, long start) const {
    if (!scanner_) return start;
    return scanner_->NextTagElement(Markup(html).c, static_cast<std::int32_t>(start));
}

}  // namespace scrivane
