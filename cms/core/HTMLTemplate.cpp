// HTMLTemplate.cpp - the template engine's members, its files and its error page.
//
// Error texts of the members with a handler of their own:
//   blockExists       "Error in function blockExists (HTMLTemplate) !"
//   emailToLinks      "Error in function emailtoLinks (HTMLTemplate) !" (+ " step = 0")
//   creation          "Error in function getBrowser (HTMLTemplate) !"
//   iTagExists        "Error in function iTagExists !"
//   load              "Error in function Load (HTMLTemplate) !"
//   loadAppTpl        "Error in function loadAppTpl !"
//   removeTags        "Error in function removeTags (HTMLTemplate) !"
//   replaceAllBlocks  "Error in function ReplaceAllBlocks (HTMLTemplate) !"
//   replaceTag        "Error in function replaceTag (HTMLTemplate) !"
//   tagExists         "Error in function tagExists (HTMLTemplate) !"
#include "cms/core/HTMLTemplate.h"

#include "cms/core/FolderFile.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TemplateFileMemo.h"
#include "cms/core/TemplateMarkup.h"
#include "cms/core/TreePath.h"
#include "cms/sites/Template.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// The members' error texts, made once: the guard of a member is handed its text at every call.
const std::string kGetBrowserError = "Error in function getBrowser (HTMLTemplate) !";
const std::string kBlockExistsError = "Error in function blockExists (HTMLTemplate) !";
const std::string kTagExistsError = "Error in function tagExists (HTMLTemplate) !";
const std::string kITagExistsError = "Error in function iTagExists !";
const std::string kReplaceAllBlocksError = "Error in function ReplaceAllBlocks (HTMLTemplate) !";
const std::string kReplaceTagError = "Error in function replaceTag (HTMLTemplate) !";
const std::string kRemoveTagsError = "Error in function removeTags (HTMLTemplate) !";
const std::string kLoadError = "Error in function Load (HTMLTemplate) !";
const std::string kLoadAppTplError = "Error in function loadAppTpl !";

}  // namespace

// Delegates with the context of the calling thread. When the thread has none, the pointer is null
// and the other constructor raises the error.
HTMLTemplate::HTMLTemplate() : HTMLTemplate(platform::asp::GetObjectContext()) {}

// The order matters: getBrowser reads context_, so it runs only after the context has been checked
// and stored. The session and application are taken once and kept as long as the engine lives.
HTMLTemplate::HTMLTemplate(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    browser_ = guarded(kGetBrowserError, [&] { return getBrowser(); });  // "IE" or "NS", as the original upper-cased it
}

// "msie" is tested before "mozilla" because Internet Explorer's agents contain both words:
// "Mozilla/4.0 (compatible; MSIE 6.0)" gives "IE", while "Mozilla/5.0 (X11; Linux)" gives "NS". An
// agent with neither word, an empty one included, gives "IE", and so does a context without a
// request.
std::string HTMLTemplate::getBrowser() const {
    const auto& request = context_->request();
    if (!request) return "IE";
    // The family is the request's: a request that keeps its reads works it out once for all the
    // engines it makes.
    static const std::string key = "browser family";
    // Null when the request keeps no reads. The family is then worked out anew for each engine,
    // with the same result.
    platform::asp::ReadMemo* memo = context_->readMemo();
    if (memo)
        if (const std::string* known = memo->find(key)) return *known;
    // Looked for as in the lower-cased agent, without making the lower-cased copy.
    const std::string agent = request->ServerVariables("HTTP_USER_AGENT");
    std::string family = markup::findNoCase(agent, "msie") != std::string::npos      ? "IE"
                         : markup::findNoCase(agent, "mozilla") != std::string::npos ? "NS"
                                                                                     : "IE";
    if (memo) memo->keep(key, family);
    return family;
}

// Ends the call on every path: without a response it throws a ComError carrying the text,
// otherwise it writes the page and leaves by ResponseEnd. Callers rely on this and use their
// result after the call without another check.
void HTMLTemplate::writeErrorPage(const std::string& what) {
    const auto& response = context_->response();
    if (!response) throw platform::com::ComError(platform::com::err::Application, what + " !");
    std::string charset = application_ ? vb::TextOf(application_->Value("vorpix_interface_charset")) : std::string();
    response->SetContentType("text/html");
    response->SetCharSet(charset);
    response->Write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
                    "\"></head><body><div align=center><font size=2 color=#ff0000 face=Arial><br><br><br><b>" +
                    what + " !</b></font></div></body></html>");
    response->End();
    throw platform::com::ResponseEnd{};  // End never returns; this keeps the promise if it did
}

// Remembers a miss as well as a hit, so asking again for an absent block costs no second search.
// The name is compared exactly, so another spelling of it searches again. The reference is to a
// member that the next search overwrites; a caller that needs the span for longer copies it.
const std::optional<markup::Span>& HTMLTemplate::findBlock(std::string_view tag) {
    if (sought_ != Sought::Block || soughtName_ != tag) {
        sought_ = Sought::Nothing;  // nothing is remembered while the search runs
        foundBlock_ = markup::findBlock(strVal_, tag, 0, &index_);
        soughtName_.assign(tag);
        // Set last, when both the result and its name are in place. If the search throws, sought_
        // stays at Nothing and the half-made state is not taken for an answer.
        sought_ = Sought::Block;
    }
    return foundBlock_;
}

// Works as findBlock does, with npos as the remembered miss. It shares sought_ and soughtName_
// with findBlock, so a tag search replaces a remembered block search and the other way round. The
// length of the marker found is kept in foundTagLength_ for replaceTag.
std::size_t HTMLTemplate::findTag(std::string_view tag) {
    if (sought_ != Sought::Tag || soughtName_ != tag) {
        sought_ = Sought::Nothing;
        foundTag_ = index_.find(strVal_, markup::tagMarker(tag), 0, &foundTagLength_);
        soughtName_.assign(tag);
        sought_ = Sought::Tag;
    }
    return foundTag_;
}

// Leaves the span behind, so an extractBlock or replaceBlock of the same tag that follows directly
// does not search again.
bool HTMLTemplate::blockExists(std::string_view tag) {
    return guarded(kBlockExistsError, [&] { return findBlock(tag).has_value(); });
}

bool HTMLTemplate::tagExists(std::string_view tag) {
    return guarded(kTagExistsError, [&] { return findTag(tag) != std::string::npos; });
}

// Goes to the markup with the index but neither uses nor replaces the remembered search, which
// therefore still holds afterwards.
std::int16_t HTMLTemplate::iTagExists(std::string_view tag) {
    return guarded(kITagExistsError,
                   [&] { return static_cast<std::int16_t>(markup::iTagExists(strVal_, tag, &index_)); });
}

void HTMLTemplate::emailToLinks() {
    try {
        // Forgets the remembered search and the index before the text changes, as this rewriting
        // does not keep the index in step.
        changed();
        strVal_ = markup::emailToLinks(strVal_);
    } catch (...) {
        try {
            platform::com::rethrowAs("Error in function emailtoLinks (HTMLTemplate) !");
        } catch (const platform::com::ComError& e) {
            // The suffix is added to the finished description, so it stands at the very end,
            // behind the inner error's text, and the number stays as raised.
            throw platform::com::ComError(e.number(), e.description() + " step = 0");
        }
    }
}

namespace {

// writeErrorPage adds the closing " !", so for the tag row the visitor reads: Block "row" not
// found !
std::string blockMissing(std::string_view tag) { return "Block \"" + std::string(tag) + "\" not found"; }
std::string customBlockMissing(std::string_view beginTag, std::string_view endTag) {
    return "Custom block \"" + std::string(beginTag) + "..." + std::string(endTag) + "\" not found";
}

}  // namespace

// Gives the text between the markers and leaves the working text alone. A failed search and an
// absent block end in the same page.
std::string HTMLTemplate::extractBlock(std::string_view tag) {
    std::optional<markup::Span> span;
    try {
        span = findBlock(tag);
    } catch (...) {
        writeErrorPage(blockMissing(tag));
    }
    if (!span) writeErrorPage(blockMissing(tag));
    // The inner offsets leave out the markers. With begin 10, innerBegin 30, innerEnd 50 and end
    // 65 this returns 20 characters, while replaceBlock on the same span takes out all 55.
    return strVal_.substr(span->innerBegin, span->innerEnd - span->innerBegin);
}

// Custom markers are searched for at each call, without the index or the remembered search. As the
// text is only read, both of those stay valid.
std::string HTMLTemplate::extractCustomBlock(std::string_view beginTag, std::string_view endTag) {
    std::optional<markup::Span> span;
    try {
        span = markup::findCustomBlock(strVal_, beginTag, endTag);
    } catch (...) {
        writeErrorPage(customBlockMissing(beginTag, endTag));
    }
    if (!span) writeErrorPage(customBlockMissing(beginTag, endTag));
    return strVal_.substr(span->innerBegin, span->innerEnd - span->innerBegin);
}

void HTMLTemplate::replaceBlock(std::string_view tag, std::string_view text) {
    bool found = false;
    try {
        // A copy of the remembered span, so the offsets used below do not depend on the member
        // that findBlock fills.
        if (auto span = findBlock(tag)) {
            editing([&] {
                strVal_.replace(span->begin, span->end - span->begin, text);
                // Must follow the replacement: the index is given the new text together with the
                // old position and length and the length put in, so that it can follow the shift.
                // If either step throws, editing forgets the index.
                index_.replaced(strVal_, span->begin, span->end - span->begin, text.size());
            });
            found = true;
        }
    } catch (...) {
        platform::com::passOver("the block is told as missing");
    }
    // Stands outside the try, because the catch above would otherwise receive the ResponseEnd that
    // this call throws.
    if (!found) writeErrorPage(blockMissing(tag));
}

void HTMLTemplate::replaceCustomBlock(std::string_view beginTag, std::string_view endTag, std::string_view text) {
    bool found = false;
    try {
        // Done before it is known whether the block exists, since the replacement works on the
        // text without the index. A miss therefore costs the index too, but by then the response
        // is ending.
        changed();
        found = markup::replaceCustomBlock(strVal_, beginTag, endTag, text);
    } catch (...) {
        platform::com::passOver("the block is told as missing");
    }
    if (!found) writeErrorPage(customBlockMissing(beginTag, endTag));
}

// Unlike replaceBlock, this writes no error page: a failure is raised as a ComError with the
// member's own text.
void HTMLTemplate::replaceAllBlocks(std::string_view tag, std::string_view text) {
    guarded(kReplaceAllBlocksError, [&] {
        editing([&] { markup::replaceAllBlocks(strVal_, tag, text, &index_); });
    });
}

// A count of 0 or an absent tag leaves the text as it is and is no error. In both cases the index
// and the remembered search are kept, as editing is entered only when there is something to
// replace.
void HTMLTemplate::replaceTag(std::string_view tag, std::string_view text, std::string_view letterCase,
                              std::int16_t count) {
    guarded(kReplaceTagError, [&] {
        if (count == 0) return;
        const std::size_t first = findTag(tag);
        if (first == std::string::npos) return;
        // The letter is taken in either case. Anything else, such as the default "", puts the text
        // in as given.
        const bool upper = platform::com::iequals(letterCase, "U"), lower = platform::com::iequals(letterCase, "L");
        std::string cased;
        if (upper)
            cased = vb::UCase(text);
        else if (lower)
            cased = vb::LCase(text);
        // Points into cased or at the caller's text, so nothing is copied when no case change is
        // asked for. cased is declared outside the branches because it has to outlive this view.
        const std::string_view replacement = upper || lower ? std::string_view(cased) : text;
        const std::size_t firstLength = foundTagLength_;  // of the occurrence findTag found
        // Hands over the occurrence already found and its length, so the markup can start there.
        // The index goes along to be kept in step with the edits.
        editing([&] { markup::replaceTag(strVal_, tag, replacement, count, first, &index_, firstLength); });
    });
}

void HTMLTemplate::removeTags() {
    guarded(kRemoveTagsError, [&] {
        // The removal edits the text in place without the index, so what is known of the markers
        // has to go first.
        changed();
        markup::removeTags(strVal_);
    });
}

std::string HTMLTemplate::jsEncode(std::string_view str) const { return jsQuote(str); }

// The text is emptied before the file is looked for, so a missing file returns false and leaves
// "", not the previous template. A tristate other than 0 and -1 is read as the system default.
bool HTMLTemplate::load(std::string_view filename, std::int16_t tristate) {
    return guarded(kLoadError, [&] {
        changed();
        strVal_.clear();
        // 0 is the single-byte text of the ANSI code page; -1 and -2 are the file object's own.
        int codePage = tristate == 0 ? vb::kAnsiCodePage : tristate == -1 ? platform::fso::kUnicode
                                                                          : platform::fso::kSystemDefault;
        const bool ns = browser_ == "NS";
        // The same file unchanged since an earlier load: what that load made of it.
        TemplateFileMemo& memo = TemplateFileMemo::shared();
        // A hit fills both strVal_ and index_, which belong together. The browser family is part
        // of the question because the stored text has already lost the other family's blocks. On a
        // miss, look is passed on to keep below.
        const TemplateFileMemo::Look look = memo.find(filename, codePage, ns, strVal_, index_);
        if (look.hit()) return true;
        auto stream = platform::fso::FileSystemObject().OpenTextFileIfExists(filename, codePage);
        if (!stream) return false;
        strVal_ = stream->ReadAll();
        stream->Close();
        // Removes the blocks of the family the visitor does not have: for "NS" the blocks named
        // "IE", and for "IE" those named "NS".
        editing([&] { markup::replaceAllBlocks(strVal_, ns ? "IE" : "NS", "", &index_); });
        // Kept only after the browser blocks are gone, so a later hit needs no further work.
        memo.keep(look, strVal_, index_);
        return true;
    });
}

// Writes the working text and a CR LF, so "abc" is written as five characters; strVal_ itself does
// not change. Failures are told by false, not raised, except ResponseEnd, which has to pass.
bool HTMLTemplate::save(std::string_view filename, bool unicode) {
    const std::string path = vb::Replace(filename, "\\", "/");
    platform::fso::FileSystemObject fso;
    auto write = [&](bool asUnicode) {
        try {
            auto stream = fso.CreateTextFile(path, true, asUnicode);
            stream.Write(strVal_ + "\r\n");
            stream.Close();
            return true;
        } catch (const platform::com::ResponseEnd&) {
            throw;
        } catch (...) {
            return false;
        }
    };
    // If the first attempt fails, the file is written again as Unicode, replacing what the first
    // one left. With unicode true the second attempt simply repeats the first.
    return write(unicode) || write(true);
}

// This and the other page lookups use the connection given to connect, which has to be called
// first.
std::string HTMLTemplate::getNodeId(double pageId) { return identity::getNodeId(conn_, pageId); }

double HTMLTemplate::getPageId(std::string_view nodeId) { return identity::getPageId(conn_, nodeId); }

void HTMLTemplate::resolve(std::string_view pageIdent, double& pageId, std::string& nodeId) {
    auto page = identity::resolve(conn_, pageIdent);
    pageId = page.pageId;
    nodeId = page.nodeId;
}

// Finds the page titled tplTitle in the system branch of the given page, loads its template file
// and returns that page's id. Each step that finds nothing returns -1, while errors are raised
// with the member's text. The working text is emptied at the start, so after -1 the earlier
// template is gone.
double HTMLTemplate::loadAppTpl(std::string_view pageIdent, std::string_view tplTitle, std::string_view mode) {
    return guarded(kLoadAppTplError, [&]() -> double {
        changed();
        strVal_.clear();
        const std::string title = vb::Trim(tplTitle);
        // Only "D", in either case and with blanks around it, selects the design tables. Every
        // other mode, the empty one included, reads the live ones.
        const std::string m = vb::UCase(vb::Trim(mode)) == "D" ? "D" : "L";
        double pageId = -1;
        std::string nodeId;
        resolve(pageIdent, pageId, nodeId);
        // Checked before the id and the path go into the queries and the folder names below.
        if (!tree::namesPage(pageId, nodeId)) return -1;
        const std::string site = tree::siteOf(nodeId);
        const std::string lang = tree::langOf(nodeId);
        const std::string pages = m == "D" ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE";

        double systemFolder = -1;
        {
            platform::ado::Recordset rs;
            rs.Open("select app_system_folder from " + pages + " where pageId = " + tree::idText(pageId), conn_);
            if (rs.Eof()) return -1;
            systemFolder = vb::CDbl(vb::Trim(vb::TextOf(rs.Fields("app_system_folder").Value())));
        }
        if (systemFolder < 0) return -1;
        // Folder 0 means the branch directly below the page itself: node "1.2" gives "1.2.99". A
        // positive value is the id of another page, whose own path is the branch.
        std::string branch = systemFolder == 0 ? nodeId + ".99" : getNodeId(systemFolder);

        double subPageId = -1;
        std::int16_t templateId = -1;
        std::string fileName;
        {
            platform::ado::Recordset rs;
            rs.Open("select a.pageId, a.template, b.tpl_filename from " + pages +
                        " a left outer join VORPIX_TEMPLATES b on a.template = b.tpl_id where a.nodeId like " +
                        platform::ado::likePrefix(branch + ".") + " and a.title = N'" + sqlQuote(title) +
                        "' and a.type = 'P' order by a.nodeId",
                    conn_);
            if (rs.Eof()) return -1;
            subPageId = vb::CDbl(rs.Fields("pageId").Value());
            templateId = vb::CInt(rs.Fields("template").Value());
            fileName = vb::Trim(vb::TextOf(rs.Fields("tpl_filename").Value()));
        }
        if (templateId < 0) return -1;
        // Template 0 names no file through the join, so the template registry is asked for the
        // file by page id and mode, over the same connection.
        if (templateId == 0) {
            Template registry(context_);
            registry.connect(conn_);
            fileName = registry.getTemplateFile(tree::idText(subPageId), m);
        }
        // The file is looked for under the content template folder by the site and language of the
        // page asked about, not of the page found.
        const auto path = folderFile(vb::TextOf(application_->Value("vorpix_contentTemplates_dir")), {site, lang, fileName});
        // An error inside load already carries load's own text when the guard of this member adds
        // its text in front.
        if (!path || !load(*path, -2)) return -1;
        return subPageId;
    });
}

// Has no handler of its own, so errors of the lookup or of the settings reach the caller as
// raised. The text stays untouched when no page is found, when the path's length is below 5 or
// when frames are switched off.
void HTMLTemplate::syncFrames(std::string_view pageIdent) {
    double pageId = -1;
    std::string nodeId;
    resolve(pageIdent, pageId, nodeId);
    if (pageId <= 0 || tree::length(nodeId) < 5) return;
    if (!vb::CBool(application_->Value("vorpix_frames"))) return;
    // Ends with the closing body tag because the replacement below takes that tag out.
    std::string script = "<script language=\"JavaScript\">if (window.top.navigation) {window.top.navigation('" +
                         tree::idText(pageId) + "','" + nodeId + "')}</script></body>";
    changed();
    // Text comparison also finds "</BODY>", and the count -1 replaces every occurrence. A text
    // without the tag stays as it is and gets no script.
    strVal_ = vb::Replace(strVal_, "</body>", script, 1, -1, vb::CompareMode::Text);
}

}  // namespace vorpix
