// DOMFilterService.cpp - the service's pipelines, the comment guard and the custom-tag questions.
#include "editor/foundation/DOMFilterService.h"

#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/TextChars.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane {
namespace com = platform::com;

// Carries markup between its stored form and the form the editing document holds, and answers
// questions about custom tags in that document. On the way in a guard is put before a leading
// comment and custom tags are protected; on the way out both steps are undone. The tag work is
// passed to one collection, made by the factory at the first Init and kept for later ones. Until
// it exists most members give a neutral answer, while Tags raises error 91.
void CDOMFilterService::Init(CConfigStore* config, CPath* path, CLocale* locale, IEditorDocument* editor,
                             std::shared_ptr<IService> xmlService) {
    if (!customTags_ && factory_) customTags_ = factory_();
    if (customTags_) customTags_->Init(config, path, locale, editor, std::move(xmlService));
}

ICustomTagsColl& CDOMFilterService::Tags() {
    if (!customTags_) throw com::ComError(91, "DOMFilter", "Object variable or With block variable not set");
    return *customTags_;
}

void CDOMFilterService::AddCommentGuard(std::string& html) {
    try {
        // Positions are 1-based. Only the first text after leading white space decides, and the
        // guard goes before that white space, at the very start.
        long p = modHtml::SkipWhiteSpace(html, 1);
        Chars c = text::toChars(html);
        Chars four = text::mid(c, p, 4);
        if (four == U"<!--" || four == U"<?--") html = "&nbsp;" + std::string(kGuard) + html;
    } catch (...) {
        platform::com::passOver("the markup is used without the comment guard");
    }
}

void CDOMFilterService::RemoveCommentGuard(std::string& html) {
    try {
        // Works on whole characters rather than UTF-8 bytes, so positions and lengths agree; html
        // is assigned only at the end and stays untouched if a step raises.
        Chars c = text::toChars(html);
        const Chars guard = text::toChars(kGuard);
        const long guardLen = text::len(guard);
        long p = text::find(c, guard, 1);
        while (p > 0) {
            long s = p, pos = p, n = 0;
            while (true) {
                // Looks back from the guard for the ampersand of its space entity, at most 8
                // characters and not past the start of the text. With "&nbsp;" at 1 and the guard
                // at 7, pos reaches 1 with n at 6.
                if (text::at(c, pos) == U'&' || pos == 1 || n >= 8) break;
                --pos;
                ++n;
            }
            long start = s, count = 0;
            if (text::at(c, pos) == U'&') {
                Chars six = text::lower(text::mid(c, pos, 6));
                // Only a real space entity is cut together with the guard, along with anything
                // between the two; otherwise start and count stay as set and the guard alone goes.
                // In the example 6 characters plus the guard's length are erased from position 1.
                if (six == U"&#160;" || six == U"&nbsp;") start = pos, count = n;
            }
            c.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count + guardLen));
            // Resumes where the cut was made, since the text behind it has moved up to that place.
            p = text::find(c, guard, start);
        }
        html = text::toUtf8(c);
    } catch (...) {
        platform::com::passOver("the markup keeps the comment guard it has");
    }
}

void CDOMFilterService::ReadyHtmlForDOM(std::string& html) {
    if (html.empty()) return;
    // Guarded here as well as in ProtectHtml, which returns at once when there is no collection.
    AddCommentGuard(html);
    ProtectHtml(html);
}

void CDOMFilterService::ReadyHtmlForPublish(std::string& html) {
    if (html.empty()) return;
    // Needed although UnprotectHtml removes guards too: without a collection that method returns
    // before doing so.
    RemoveCommentGuard(html);
    UnprotectHtml(html);
}

bool CDOMFilterService::ProtectHtml(std::string& html) {
    if (!customTags_) return false;
    std::string before = html;
    try {
        html = customTags_->ProtectHtml(html);
        // A text that already starts with a guard starts with "&nbsp;" and is not guarded twice.
        AddCommentGuard(html);
        return true;
    } catch (...) {
        html = before;
        // The failure is shown only when a prompt is set; otherwise the false result is the only
        // sign of it.
        if (prompt_) modMsgBox::ShowMessageBox(*prompt_, "There was an error protecting.", 0, "");
        return false;
    }
}

bool CDOMFilterService::UnprotectHtml(std::string& html) {
    if (!customTags_) return false;
    RemoveCommentGuard(html);
    try {
        html = customTags_->UnprotectHtml(html);
    } catch (...) {
        platform::com::passOver("the markup is kept as it was, its custom tags still protected");
    }
    // False means only that there is no collection; an unprotecting step that failed still answers
    // true, with the guards already removed.
    return true;
}

std::int16_t CDOMFilterService::TagCount(IEditorDocument* editor, const std::string& tagName) {
    std::string body;
    try {
        auto document = editor ? editor->HtmlDocument() : nullptr;
        if (document && document->body()) body = document->body()->innerHTML();
    } catch (...) {
        platform::com::passOver("the tags are counted in an empty document");
    }
    std::string search;
    bool placeholdersOnly = false;
    try {
        std::shared_ptr<ICustomTag> kind = customTags_ ? customTags_->Tag(tagName) : nullptr;
        if (kind) {
            // A known custom tag appears in the document as its wrapper element, so that element
            // is searched for and the name is checked on each hit.
            search = platform::vb::UCase(customTags_->WrapperTag(*kind));
            placeholdersOnly = true;
        } else if (!modFilterHtml::IsUnknownTag(tagName)) {
            search = platform::vb::UCase(tagName);
        } else {
            search = tagName;
            // A name that is neither a custom tag nor known to the HTML filter is looked for under
            // the default tag's wrapper.
            if (customTags_)
                if (auto dflt = customTags_->DefaultTag()) search = platform::vb::UCase(customTags_->WrapperTag(*dflt));
            placeholdersOnly = true;
        }
    } catch (...) {
        platform::com::passOver("the tag count searches the name as it was given");
    }
    if (search.empty()) return 0;
    Chars t = text::toChars(body);
    Chars want = text::toChars(search);
    const long L = text::len(want);
    const long n = text::len(t);
    const std::string upperName = platform::vb::UCase(tagName);
    std::int32_t count = 0;
    long i = 0;
    while (i < n) {
        ++i;
        if (text::at(t, i) != U'<') continue;
        ++i;
        // Here i is the character after the opening bracket: for <SPAN at 1, i is 2 and the four
        // characters from there are compared in upper case. Closing tags are passed over.
        if (text::at(t, i) == U'/' || text::upper(text::mid(t, i, L)) != want) continue;
        bool counts = true;
        if (placeholdersOnly) {
            try {
                std::string fromTag = text::toUtf8(text::mid(t, i - 1));
                // The wrapper may belong to another custom tag, so its ctagnomen must match the
                // name in any case. A placeholder marked "end" is left out, so a start and end
                // pair counts once.
                counts = platform::vb::UCase(modParseHtml::GetAttribute(fromTag, "ctagnomen", 1)) == upperName &&
                         modParseHtml::GetAttribute(fromTag, "ctagend", 1) != "end";
            } catch (...) {
                counts = false;
            }
        }
        // Stops at 32767, the largest value the 16-bit result can hold.
        if (counts && count < 32767) ++count;
        i += L;
    }
    return static_cast<std::int16_t>(count);
}

std::int16_t CDOMFilterService::SelectedCustomTagType(IEditorDocument* editor) {
    // -1 stands for no collection, no selected tag and a failed lookup alike.
    std::int16_t result = -1;
    try {
        if (!customTags_) return result;
        if (auto tag = customTags_->SelectedTag(editor)) result = static_cast<std::int16_t>(tag->TagType());
    } catch (...) {
        platform::com::passOver("no custom tag is taken as selected");
    }
    return result;
}

std::string CDOMFilterService::TagAttributeString(IEditorDocument* editor) {
    try {
        if (!customTags_) return {};
        auto tag = customTags_->SelectedTag(editor);
        // Empty is also what a failure gives, so callers cannot tell it from a tag without
        // attributes.
        if (!tag) return {};
        return customTags_->DecodeElementAttributes(tag->Attributes(), 1);
    } catch (...) {
        return {};
    }
}

void CDOMFilterService::XmlMode(bool value) {
    // Without a collection the value is not remembered, so it has to be set after Init.
    if (customTags_) customTags_->XmlMode(value);
}

bool CDOMFilterService::XmlMode() const { return customTags_ && customTags_->XmlMode(); }

void CDOMFilterService::ReleaseCustomTags() {
    if (!customTags_) return;
    // Cleared before it is let go. Afterwards the members answer as they did before Init, and a
    // later Init can make a new collection through the factory.
    customTags_->Clear();
    customTags_.reset();
}

}  // namespace scrivane
