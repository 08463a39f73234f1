// cServer_bodies.cpp - page bodies put into a page at their marks, and the text of one body.
#include <map>

#include "cms/core/HTMLTemplate.h"
#include "cms/core/PageIdentity.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using pageserver::numberOf;
using pageserver::read;
using pageserver::textOf;
using platform::com::guarded;
using platform::com::Variant;

// Replaces the numbered body marks of an assembled page and supplies the text of single bodies.
// fillBodies walks the marks upward from 1 and fetches the page's body rows in one query at the
// first mark. It uses stored text directly where it can and hands the other types to getBody,
// which picks stored text, an HTML feed or an XML feed by type.
std::string cServer::fillBodies(std::string_view pageIdent, std::string_view html) {
    return guarded("Error in function fillBodies !", [&]() -> std::string {
        const double pageId = identity::pageIdOf(conn_, pageIdent);
        HTMLTemplate engine(context_);
        engine.setStrVal(std::string(html));

        // Every body of the page in one read; the marks decide which of them are used.
        struct Body {
            std::int16_t type;
            std::int16_t feedId;
            std::string text;
        };
        std::map<int, Body> bodies;
        bool read_ = false;
        const bool feeds = appBool("vorpix_feeds");

        for (int n = 1;; ++n) {
            // Keeps n within 16 bits, since it is cast to int16_t for getBody.
            if (n > 32767) platform::com::raise(platform::com::err::Overflow);
            const std::string mark = "vorpix_body_" + std::to_string(n);
            const bool tag = engine.tagExists(mark);
            // The first missing number ends the walk: with marks 1 and 3, mark 3 stays untouched.
            if (!tag && !engine.blockExists(mark)) break;
            // A page without marks costs no query. The flag, not an empty map, records the read,
            // so a page without rows is not queried again at each mark.
            if (!read_) {
                read_ = true;
                for (auto rs = read(conn_, pageserver::bodiesQuery(pageId)); !rs.Eof(); rs.MoveNext()) {
                    int id = vb::CInt(rs["bodyId"].Value());
                    if (bodies.count(id)) continue;  // the first row of a number counts
                    bodies.emplace(id, Body{static_cast<std::int16_t>(numberOf(rs, "bodyType", 0)),
                                            static_cast<std::int16_t>(numberOf(rs, "feedId", 0)), textOf(rs, "bodyText")});
                }
            }
            std::string text;
            auto it = bodies.find(n);
            if (it != bodies.end()) {
                const Body& b = it->second;
                // With feeds off, every type shows its stored text. With feeds on, a row of type 0
                // goes to getBody, which looks the type up again.
                text = !feeds || b.type == 1
                           ? vb::Trim(b.text)
                           : getBody(idText(pageId), static_cast<std::int16_t>(n), b.type, b.feedId);
            }
            // Covers a number without a row as well as a blank body.
            if (text.empty()) text = "&nbsp;";
            if (tag)
                engine.replaceTag(mark, text);
            else
                engine.replaceBlock(mark, text);
        }
        return engine.strVal();
    });
}

std::string cServer::getBody(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType,
                             std::int16_t feedId) {
    return guarded("Error in function getBody !", [&]() -> std::string {
        const double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return "";
        const std::string where =
            " from VORPIX_BODIES_LIVE where pageId = " + idText(pageId) + " and bodyId = " + std::to_string(bodyId);
        // A type below 1 means the caller does not know it; the row then supplies both type and
        // feed, replacing the feedId passed in.
        if (bodyType < 1) {
            auto rs = read(conn_, "select bodyType, feedId" + where);
            if (rs.Eof()) return "";
            bodyType = static_cast<std::int16_t>(numberOf(rs, "bodyType", 0));
            feedId = static_cast<std::int16_t>(numberOf(rs, "feedId", 0));
        }
        switch (bodyType) {
            case 1: {
                auto rs = read(conn_, "select bodyText" + where);
                return rs.Eof() ? std::string() : textOf(rs, "bodyText");
            }
            // Feed bodies depend on feedId alone; the stored text is not read for them.
            case 2: return getBodyHTML(feedId);
            case 3: return getBodyXML(feedId);
            default: return "";
        }
    });
}

}  // namespace vorpix
