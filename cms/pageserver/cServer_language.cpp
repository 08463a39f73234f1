// cServer_language.cpp - character set and code page of a page's language, the website title and
// the interface texts shown to visitors.
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::read;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

using pageserver::charsetColumn;

// The three charset members share one lookup and differ only in the column asked for and the error
// text.
std::string cServer::getCharsetCodepage(std::string_view lang) {
    return guarded("Error in function getCharsetCodepage !",
                   [&] { return charsetColumn(conn_, lang, "charset_codepage"); });
}

std::string cServer::getCharsetLabel(std::string_view lang) {
    return guarded("Error in function getCharsetLabel !", [&] { return charsetColumn(conn_, lang, "charset_label"); });
}

std::string cServer::getCharsetName(std::string_view lang) {
    return guarded("Error in function getCharsetName !", [&] { return charsetColumn(conn_, lang, "charset_name"); });
}

// Takes the charset and code page from the requested page's language, or from the session when no
// page is named, and stores them in the session.
void cServer::setCodePage() {
    std::string p = request_ ? vb::Trim(vb::TextOf(request_->QueryString("pageId"))) : std::string();
    readAheadOfPage(p);  // the requested page is the one the road serves
    std::string codePage, charset;
    if (!p.empty()) {
        // A number is turned into its path first; any other text is taken as the path itself.
        std::string path = tree::isNumericIdent(p) ? getNodeId(vb::CDbl(Variant(p))) : p;
        // A path too short for a page leaves both texts empty, so the session keeps what it had.
        if (tree::length(path) >= 5) {
            std::string lang = tree::langOf(path);
            codePage = getCharsetCodepage(lang);
            charset = getCharsetLabel(lang);
        }
    } else {
        codePage = sesText("vrx_codePage");
        charset = sesText("vrx_charset");
    }
    // The charset decides: without one, a code page that was found is not stored either.
    if (charset.empty()) return;
    setSes("vrx_charset", Variant(charset));
    setSes("vrx_codePage", Variant(codePage));
    // An empty code page is stored but not applied, as it cannot be converted to a number.
    if (session_ && !codePage.empty()) session_->SetCodePage(vb::CLng(Variant(codePage)));
}

// A language given as a number names its column directly, "1" giving lang_vocab1; any other text
// is looked up as an interface language to get that number.
Variant cServer::getVocab(std::string_view langId, double labelId) {
    return guarded("Error in function getVocab !", [&]() -> Variant {
        std::string id(langId);
        std::string column;
        if (vb::IsNumeric(Variant(id)) && !id.empty()) {
            // Only a plain number can name a column; anything else names no column.
            bool digits = true;
            // IsNumeric also accepts texts such as "-1" or "1.5". The column name goes into the
            // SQL text unquoted, so only digits may pass.
            for (char c : id) digits = digits && c >= '0' && c <= '9';
            if (!digits) throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "no such column");
            column = "lang_vocab" + id;
        } else {
            // The interface language's column, asked once per request that keeps its reads.
            column = platform::asp::readOnce("vocabulary column " + id, [&] {
                auto rs = read(conn_, pageserver::interfaceLanguageQuery(id));
                return rs.Eof() ? std::string() : "lang_vocab" + vb::CStr(rs["id"].Value());
            });
            if (column.empty()) return Variant("");
        }
        auto rs = read(conn_, "select " + column + " from VORPIX_INTERFACE_VOCAB where lang_label = " +
                                  pageserver::idText(labelId));
        // A label without a row gives an empty text, while a row whose text is null gives Null, so
        // callers can tell the two apart.
        if (rs.Eof()) return Variant("");
        const Variant& v = rs[column].Value();
        if (v.isNull()) return Variant(platform::com::Null);
        return Variant(vb::Trim(vb::TextOf(v)));
    });
}

// Site and language are trimmed and lower-cased before the comparison; a pair without a row has an
// empty title.
std::string cServer::getWebsiteTitle(std::string_view site, std::string_view lang) {
    return guarded("Error in function getWebsiteTitle !", [&]() -> std::string {
        auto rs = read(conn_, "select title from VORPIX_SITES_LANGUAGES where site = '" +
                                  sqlQuote(vb::LCase(vb::Trim(site))) + "' and lang = '" +
                                  sqlQuote(vb::LCase(vb::Trim(lang))) + "'");
        return rs.Eof() ? std::string() : trimmedOf(rs, "title");
    });
}

}  // namespace vorpix
