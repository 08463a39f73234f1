// CustomTagsColl.h - CCustomTagsColl: the editor's custom tag kinds, and the protection of the
// markup that the editing view must not touch.
//
// Markup the editing view would damage (elements of a site's own vocabulary or with XML names,
// server blocks "<% ... %>", scripts, objects and elements that belong in the head) stands in the
// editing document as placeholders: ordinary SPAN, IMG and TABLE markup carrying in its own
// attributes (class "Safe Tag", ctagnomen, ctagattrs, ctagend, ctagtype) what is needed to write
// the source back. ProtectHtml writes them into a text on its way into the editing view;
// UnprotectHtml turns them back into the source markup on every read. Restoring what was
// protected gives the source back, except that the start tags of custom tags are rebuilt from
// their attributes as the tag scanner lists them, end tags are written "</" + the start tag's name
// + ">", scripts keep the comment wrapping they got, "<p></p>" goes and a fragment's leading BODY
// start tag is dropped. A step that cannot be carried out leaves its markup as written: no text
// is ever left out and no placeholder is left in a restored text.
//
// The collection holds the kinds in the order they were added, keyed by tag name without regard
// to case; kinds for names it does not hold are made on demand from the default tag, stored only
// in XML mode with tags shown. Ids of placeholders are "nvkct" and a number, unique in the
// editing document when made. The members that work on the editing document (the occurrence at
// the selection, insertion, attribute write-back) use the editing surface given to Init.
//
// Everything here runs on the editor's user-interface thread; a pass keeps its state in the
// collection, so one collection runs one pass at a time. Members swallow their failures and
// answer their empty value, except the keyed collection's own errors from Add, AddCopy, Item and
// Remove (a key taken, a key or position missing: ComError 457, 5, 9).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/customtags/CustomTag.h"
#include "editor/customtags/ReadBackMemo.h"
#include "editor/customtags/XmlSchemaFace.h"
#include "editor/foundation/CustomTagsFace.h"
#include "editor/foundation/KeyedStore.h"
#include "editor/foundation/TextChars.h"
#include "platform/dom/Element.h"

namespace platform::ui {
class Prompt;
}
namespace platform::win32 {
class Registry;
}
namespace scrivane::cleaner::com {
class NvCleanCustomTags;
}

namespace scrivane {

class CConfigStore;
class CFramework;
class CLocale;
class CPath;
class CTableService;

namespace customtags {
struct Markup;
}

using CustomTagPtr = std::shared_ptr<CCustomTag>;

// Names and values read back from attribute fields, keyed by attribute name (any case).
using FieldValues = KeyedStore<std::string>;

class CCustomTagsColl : public ICustomTagsColl {
public:
    // The per-machine switch skipxml is read from `registry` (the user's own settings root when
    // none is given); `prompt` shows the one message box (a definition source that cannot be
    // opened); `progress` keeps the please-wait dialog moving during long passes.
    explicit CCustomTagsColl(const platform::win32::Registry* registry = nullptr,
                             platform::ui::Prompt* prompt = nullptr, std::function<void()> progress = {});
    ~CCustomTagsColl() override;
    CCustomTagsColl(const CCustomTagsColl&) = delete;
    CCustomTagsColl& operator=(const CCustomTagsColl&) = delete;

    // ---- the face of the DOM filter service and the editor control
    bool Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
              std::shared_ptr<IService> xmlService) override;
    std::string ProtectHtml(const std::string& html) override;
    std::string UnprotectHtml(const std::string& html) override;
    std::shared_ptr<ICustomTag> Tag(std::string_view name) override;
    std::shared_ptr<ICustomTag> DefaultTag() override { return defaultTag_; }
    std::string WrapperTag(const ICustomTag& tag) override;
    std::shared_ptr<ICustomTag> SelectedTag(IEditorDocument* editor) override;
    std::string DecodeElementAttributes(const std::string& text, long start) override;
    bool XmlMode() const override { return xmlMode_; }
    void XmlMode(bool value) override;
    void XmlDocument(bool value) override;
    void Clear() override;
    std::shared_ptr<ICustomTag> AppliedTag(IEditorDocument* editor, const std::string& name) override;
    bool IsPlainSafeElement(const platform::dom::Element* element) override;
    bool IsProtectedElement(const platform::dom::Element* element) override;
    bool HasProtectedTags(const std::string& html) override;
    // An attribute field the user changed no longer shows the schema's default of an attribute
    // the tag lacks: reading it back gives the attribute that value.
    void FieldEdited(platform::dom::Element& field) override;
    void LoadDefinitions(CConfigStore* config, CPath* path, CLocale* locale, const std::string& source,
                         bool keepKinds) override;

    // ---- the kinds
    bool Exists(const std::string& key) const;
    CustomTagPtr Add(const std::string& tagName, int tagType, bool tagRender, const std::string& tagModel,
                     const std::string& tagIcon, std::int16_t tagWidth, std::int16_t tagHeight, bool tagShowIcon,
                     bool tagShowName, const std::string& tagDesc, const std::string& key);
    CustomTagPtr AddCopy(const std::string& tagName, const std::string& desc, const CCustomTag& original,
                         const std::string& key);
    CustomTagPtr Item(long index) const { return Tags().at(index); }
    CustomTagPtr Item(const std::string& key) const { return Tags().at(key); }
    long Count() const { return kinds_.Count(); }
    void Remove(long index) { kinds_.Remove(index); }
    void Remove(const std::string& key) { kinds_.Remove(key); }
    const KeyedStore<CustomTagPtr>& Tags() const { return kinds_; }
    // The first kind whose name, less a namespace prefix, is `localName` (any case).
    CustomTagPtr ItemByTagName(const std::string& localName) const;
    // The stored kind of that name, made from the default tag when missing; a detached hidden
    // kind outside XML mode or with tags hidden (except for server blocks). `detached`, when
    // given, tells whether the kind is such a detached one, which no one else holds.
    CustomTagPtr SureTag(const std::string& name, bool* detached = nullptr);
    // The kind of a standard element, stored when missing (a detached hidden kind as above).
    CustomTagPtr StandardTag(const std::string& name, bool* detached = nullptr);
    CustomTagPtr AddDefaultTag(const std::string& name, const std::string& desc);
    // A detached copy of the stored kind of that name; null when there is none.
    CustomTagPtr DuplicateTag(const std::string& name) const;
    const CustomTagPtr& DefaultTagObject() const { return defaultTag_; }
    bool IsEmpty(const CCustomTag& tag) const { return tag.OccurrenceType == 0 || tag.TagType() == 0; }
    // A kind the insertion and properties dialogs leave out of their lists.
    bool IsHiddenKind(const CCustomTag& tag) const;
    void ApplyDefaultTagSettings(CCustomTag* tag, bool plain);

    // The default tag's settings.
    std::int16_t DefTagHeight() const { return defaultTag_->TagHeight(); }
    void DefTagHeight(std::int16_t v) { defaultTag_->TagHeight(v); }
    std::int16_t DefTagWidth() const { return defaultTag_->TagWidth(); }
    void DefTagWidth(std::int16_t v) { defaultTag_->TagWidth(v); }
    std::string DefTagIcon() const { return defaultTag_->TagIcon(); }
    void DefTagIcon(const std::string& v) { defaultTag_->TagIcon(v); }
    // Takes any value and always reads 0.
    std::int32_t DefTagModel() const { return 0; }
    void DefTagModel(std::int32_t) {}
    bool DefTagRenderContents() const { return defaultTag_->TagRender(); }
    void DefTagRenderContents(bool v) { defaultTag_->TagRender(v); }
    int DefTagType() const { return defaultTag_->TagType(); }
    void DefTagType(int v) { defaultTag_->TagType(v); }
    bool DefTagShowIcon() const { return defaultTag_->TagShowIcon(); }
    void DefTagShowIcon(bool v) { defaultTag_->TagShowIcon(v); }

    // ---- switches
    bool ShowTags() const { return showTags_; }
    // Ignored outside XML mode.
    void ShowTags(bool value);
    bool XmlDocument() const { return xmlDocument_; }
    const std::string& EmptyTagClose() const { return emptyTagClose_; }
    void EmptyTagClose(std::string value) { emptyTagClose_ = std::move(value); }
    bool HideObjects() const { return hideObjects_; }
    bool SkipXml() const { return skipXml_; }
    bool DefinesKnownTags() const { return definesKnownTags_; }
    bool FieldsEnabled() const { return fieldsEnabled_; }
    std::int32_t NextIdNumber() const { return nextIdNumber_; }
    // The XML service the attribute fields and the templates of new elements ask; may be null.
    const std::shared_ptr<IXmlSchemaService>& XmlService() const { return xmlService_; }
    void XmlService(std::shared_ptr<IXmlSchemaService> service) { xmlService_ = std::move(service); }

    // ---- placeholder markup
    // Double quotes become "@zzquote;", apostrophes "@zzsquo;", "&" "&amp;" and "@zz" "@zzat;zz";
    // trimmed, with one blank in front when not empty; "" over 32,767 characters.
    static std::string EncodeElementAttributes(const std::string& attributes);
    // The inverse of EncodeElementAttributes on an encoded text without markup.
    static std::string DecodeAttributeText(const std::string& encoded);
    // The attributes of the start tag at `position` as the tag scanner lists them.
    std::string ExtractAttributes(const std::string& html, const std::string& skipNames, long position,
                                  const std::string& delimiter) const;
    // The "</name>" that closes the start tag at `start` (any case, nesting counted); 0 when none.
    static long FindMatchingEndCustomTag(long start, const std::string& html, const std::string& name);
    // The text trimmed of blanks and then of its leading line breaks.
    static std::string FilterContentForTag(const std::string& html);
    // The definitions read from a document type definition: none are.
    bool ProcessDefinitionFile(const std::string&) { return false; }

    // ---- the editing document
    // The occurrence that holds `element`: `element` ends on the placeholder where the search
    // stopped (null when none was found).
    CustomTagPtr TagFromElement(platform::dom::Element*& element, IEditorDocument* editor);
    // The markup of a new occurrence of a stored kind around `content` (an empty paragraph counts
    // as no content and empties the caller's text); "" without such a kind.
    std::string GenerateHtmlFromTag(const std::string& tagName, const std::string& useAttributes,
                                    std::string& content, IXmlSchemaService* schema);
    // Inserts a tag given as text ("my:note a='1'" or "<my:note a='1'>") at the selection,
    // around the selected content.
    void InsertTag(const std::string& tagText, IEditorDocument* editor);
    // Writes an occurrence copy's attributes into its placeholder in the editing document.
    void ModifyTagAttributes(const CCustomTag& tag, IEditorDocument* editor, CTableService* table,
                             platform::dom::Element* useElement);
    long NextTag(const CCustomTag& tag) const { return tag.InnerStart + tag.InnerLength; }
    // A delimited list "name|value|name|value" back into attribute text.
    static std::string JoinDelimitedAttributes(const std::string& text, const std::string& delimiter);
    static std::string StripAttrsWrapper(const std::string& text);
    static std::string PlaceholderOuterHtml(const platform::dom::Element* element);
    // The tag scanner's next tag; the next tag after `start` that is not an end tag.
    long NextTagElement(const std::string& html, long start) const;
    long NextStartTagElement(const std::string& html, long start) const;

    // ---- attribute fields
    // The names and current values of a placeholder's attribute fields; their number.
    long ReadAttributeFields(const std::string& html, long position, FieldValues* names, FieldValues* values) const;
    // The encoded attribute text with the field values put in front of the attributes they name.
    std::string MergeAttributeSelections(const std::string& usedAttributes, const FieldValues* names,
                                         const FieldValues* values) const;

private:
    using Markup = customtags::Markup;

    // kinds
    std::string NewElementId();
    // Takes the number of the next id without spelling it where no element of the page can
    // hold that id, as NewElementId takes it.
    void TakeElementId();
    // Whether the kind of `name` is hidden in this view: each occurrence then has a kind of its own.
    bool HidesKinds(const std::string& name) const;
    // The stored kind of `name` (made where missing), or none with `hidden` set where the view
    // hides it.
    CustomTagPtr KindOf(const std::string& name, bool standard, bool& hidden);
    CustomTagPtr KindOrHidden(const std::string& name, bool standard, bool* detached);
    // `withId`: the kind gets an id of its own (its number is taken either way).
    bool MakeHiddenKind(CCustomTag& kind, const std::string& name, bool withId);
    CustomTagPtr HiddenTag(const std::string& name);
    CustomTagPtr AddStandardTag(const std::string& name);
    // Makes `occurrence` an occurrence of the kind for `name` (a copy, with an id of its own);
    // false where there is no such kind. Where `withId` is false (restoring writes no id) the
    // id's number is only taken, and the occurrence's id is not its own.
    bool NewOccurrence(CCustomTag& occurrence, const std::string& name, bool standard, bool withId = true);
    void RemoveQuietly(const std::string& key);
    static std::string LocalName(const std::string& name);
    void ReleaseAll();

    // definitions
    void LoadTagDefinitions(CConfigStore& store, CPath* path, CLocale* locale);
    void LoadTagDefault(CConfigStore& store, CPath* path, CLocale* locale);
    void LoadTagSpecs(CConfigStore& store, CPath* path, CLocale* locale);
    bool ReadTagSpec(CConfigStore& store, CPath* path, CCustomTag& kind, CLocale* locale, bool copyToDefaults);
    void LoadSimTagList(CConfigStore& store, CPath* path, const CCustomTag& model, CLocale* locale);
    static int TagTypeFromText(const std::string& word);
    void AddBuiltInKinds();
    void DefineHiddenKind(const std::string& name, int type, bool editable);
    void DefineObjectKind(const std::string& name, bool editable);
    void NoteKnownName(const std::string& name);
    void ShowError(const std::string& text);

    // scanner
    long TagEndAt(long position, const Markup& m) const;
    long SkipSpacesAt(const Markup& m, long position, bool backwards) const;
    long NextTagAt(const Markup& m, long position) const;
    std::string ExtractAttributesAt(const Markup& m, const std::string& skip, long position,
                                    const std::string& delimiter) const;
    void update();

    // protecting
    Chars ProtectMarkup(const Markup& m, long start, long stop, bool seenFirstTag, const std::string& parentName);
    // A whole text holding nothing the protect pass changes, which it gives back unread.
    bool NothingToProtect(const Chars& c) const;
    bool MeasureSourceElement(CCustomTag& tag, const Markup& m, long position);
    // Writes a measured occurrence: its placeholder around its protected content, or the element
    // as written when the placeholder would not give it back. For a standard element with content
    // only its start tag is written, and true answered: the caller walks the content where it
    // stands and then ends the element with CloseStandardElement.
    bool WriteOccurrence(CCustomTag& tag, const Markup& m, const std::string& upperName, const std::string& current,
                         bool seenFirstTag, Chars& out);
    void CloseStandardElement(const CCustomTag& tag, const Markup& m, Chars& out);
    // The kinds made for an applet's parameters go with the applet.
    void DropParamKinds();
    // The restore pass measures the placeholder as a whole, with the content where it was put
    // and the occurrence's attribute text; asked once per shape of placeholder in a pass.
    bool ReadsBack(const CCustomTag& tag, const Chars& placeholder, long contentStart, long contentLength);
    bool MeasuresBack(const CCustomTag& tag, const Chars& placeholder, long contentStart, long contentLength) const;
    // `filler`: the element has no content, and its box in the view holds a no-break space so
    // that the caret can go there; the placeholder says so (ctagfill), and restoring writes the
    // element empty again while that space is all it holds.
    Chars ProtectedTagStart(CCustomTag& tag, const Markup& m, bool filler = false);
    Chars ProtectedTagEnd(const CCustomTag& tag, const Markup& m, long realTravel) const;
    // ProtectedTagEnd appended to `out`.
    void AppendProtectedTagEnd(const CCustomTag& tag, const Markup& m, long realTravel, Chars& out) const;
    Chars GlyphMarkup(const CCustomTag& tag, const std::string& id, const std::string& attributes, long position,
                      const std::string& kind) const;
    Chars AttributeFieldsHtml(const CCustomTag& tag, const std::string& prefix, const std::string& separator,
                              const std::string& suffix, IXmlSchemaService* service) const;
    bool IsHeadOnlyElement(const std::string& upperName, const std::string& parentName) const;
    Chars ScriptContentPrefix(const CCustomTag& tag, const Markup& m) const;
    Chars ScriptContentSuffix(const CCustomTag& tag, const Markup& m) const;
    static bool SafeTagName(const std::string& name);

    // restoring
    // An attribute of the tag at `p`, read only inside that tag.
    // A view into the text, valid as long as the text.
    CharsView TagAttribute(const Markup& m, CharsView name, long p) const;
    CharsView ReadTagAttribute(const Markup& m, CharsView name, long p) const;  // TagAttribute, unkept
    Chars UnprotectMarkup(const Markup& m, long start, long stop, bool seenFirstTag);
    bool MeasurePlaceholder(CCustomTag& tag, const Markup& m, long position) const;
    long FindPlaceholderOpenEnd(CCustomTag& tag, const Markup& m, CharsView name, long position) const;
    long FindPlaceholderCloseStart(CCustomTag& tag, const Markup& m, CharsView name, long tagStart) const;
    long FindPlaceholderCloseEnd(const CCustomTag& tag, const Markup& m, CharsView name, long closeStart) const;
    static void SetContentBounds(CCustomTag& tag);
    static void ClearContentBounds(CCustomTag& tag);
    static void ExtendToTextEnd(CCustomTag& tag, const Markup& m);
    // The start and the end tag restored for an occurrence, appended to `out`.
    void WriteUnprotectedTagStart(const CCustomTag& tag, const Markup& m, Chars& out) const;
    void WriteUnprotectedTagEnd(const CCustomTag& tag, const Markup& m, Chars& out) const;
    std::string DecodeAttributesAt(const Markup& m, long position, bool withFields) const;
    static void RemoveEmptyParagraphs(Chars& text, long start);

    // the editing document
    void SetGlyphAttributes(IEditorDocument* editor, platform::dom::Element* glyph, const std::string& text);
    static platform::dom::Element* StartGlyphOf(IEditorDocument* editor, platform::dom::Element* endGlyph);

    // attribute fields
    long ReadFieldsAt(const Markup& m, long position, FieldValues* names, FieldValues* values) const;
    void ReadFieldInputs(const Markup& m, long position, FieldValues& names, FieldValues& values) const;
    static void SetFieldValue(const std::string& name, const std::string& value, FieldValues& names,
                              FieldValues& values);
    // The fields of a placeholder whose ctagattrs was just written show those attributes: on the
    // way out a field wins over ctagattrs, so a field left with the old value would undo the edit.
    void RefreshAttributeFields(platform::dom::Element* placeholder, const CCustomTag& tag) const;

    KeyedStore<CustomTagPtr> kinds_;
    CustomTagPtr defaultTag_;
    IEditorDocument* editor_ = nullptr;
    std::shared_ptr<const cleaner::com::NvCleanCustomTags> scanner_;
    std::shared_ptr<IXmlSchemaService> xmlService_;
    platform::ui::Prompt* prompt_ = nullptr;
    std::function<void()> progress_;

    bool xmlMode_ = false;
    bool showTags_ = true;
    bool xmlDocument_ = false;
    std::string emptyTagClose_ = "/>";
    bool hideObjects_ = true;
    bool skipXml_ = false;
    bool definesKnownTags_ = false;
    bool fieldsEnabled_ = false;
    std::int32_t nextIdNumber_ = 5000;
    // The settings of the default tag in XML mode with tags shown.
    std::string xmlTagStyle_ =
        "font-family:arial; font-weight:bold; background-color:#cccccc; border:solid blue 1pt; margin:2px; width:95%;";
    std::string xmlDataStyle_ = "font-family:arial; font-weight:normal; background-color:white; padding:4px";
    bool xmlRender_ = false, xmlAllowEdit_ = true, xmlShowIcon_ = false, xmlShowName_ = false;
    int xmlType_ = 1;

    // The ids of placeholders the editing document holds, taken once for a whole pass (the
    // document does not change while a pass runs).
    Chars WholePass(const std::function<Chars()>& pass);
    std::optional<std::unordered_set<std::string>> passIds_;

    // State of one protect pass, and of one restore pass: the furthest position of the text
    // written so far.
    long maxReached_ = 0;
    bool inApplet_ = false;
    long restoreReached_ = 0;
    // How many walks of each pass enclose the one under way: nesting past kDeepestNesting is
    // left as written, so that no page can exhaust the stack.
    static constexpr int kDeepestNesting = 32;
    int protectDepth_ = 0;
    int restoreDepth_ = 0;
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
    };
    // The protected text of an element's content read as a text of its own, by where the content
    // stands in the whole text and the element's name: the same whatever walk meets the element,
    // so it is made once a pass. Where the text walked now starts in the whole text, less one.
    std::map<std::tuple<long, long, std::string>, Chars> ownWalks_;
    // The read-back check's answers of this pass, by the placeholder's shape.
    customtags::ReadBackMemo readBacks_;
    // Whether the editor knows a tag's upper-case name, asked once per name.
    std::unordered_map<std::string, bool> knownNames_;
    long walkBase_ = 0;
    std::string hiddenCaption_;  // a hidden kind's caption, made in the same room each time
};

}  // namespace scrivane
