// cManager_menuMap.cpp - the administration menu map of a website: the function tree as one flat
// text of "#"-separated records, each ended by "###", with the menu depth and the number of
// levels to close before each record, and a trailer with the levels left open.
//
// A function's program is handed out only when the administrator may use it (checkAdvRights with
// the empty flag, at the function's level); the administration pages open nothing else from the
// map. Titles are HTML-encoded and "#" in them becomes "-@-", so no text can break the format.
#include "cms/core/cManager.h"

#include <cmath>
#include <vector>

#include "cms/core/WebsiteOpening.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::iequals;
using platform::com::Variant;

namespace {

struct Function {
    std::int16_t id = 0;
    std::int16_t level = 0;
    std::string reference;
    Variant title;
    std::string icon;
    std::string program;
    bool view = false;
    bool edit = false;
    bool hasChildren = false;
};

bool isOneFlag(const Variant& v) { return !v.isNull() && vb::CDbl(v) == 1; }

// Rounds halves to even, as the runtime's rounding of the close count does.
long roundHalfEven(double value) { return static_cast<long>(std::nearbyint(value)); }

}  // namespace

std::string cManager::getAdvancedMap(std::string_view site, std::string_view lang, std::int16_t order) {
    return platform::com::guarded("Error in function getAdvancedMap  !", [&]() -> std::string {
        const bool opened = openWebsite(conn_, loginId_, site, lang, [&] {
            if (!sessionHoldsLogin())
                throw platform::com::ComError(platform::com::err::Application, "No administrator is logged in.");
        });
        if (!opened) return "-1";

        std::vector<Function> functions;
        {
            Recordset rs;
            rs.Open(std::string("select a1.advId, a1.advLevel, a1.advReference, a1.advTitle, a1.advIcon, a1.advProgram, "
                                "a1.advView, a1.advEdit, case when (select count(*) from VORPIX_ADVANCED a2 where "
                                "a2.advLevel = a1.advLevel and a2.advReference like a1.advReference + '%') <= 1 then "
                                "0 else 1 end hasChildren from VORPIX_ADVANCED a1 ") +
                        (order == 1 ? " order by a1.advLevel desc, a1.advReference"
                                    : " order by a1.advLevel, a1.advReference"),
                    conn_);
            for (; !rs.Eof(); rs.MoveNext()) {
                Function f;
                f.id = vb::CInt(rs["advId"].Value());
                f.level = vb::CInt(rs["advLevel"].Value());
                f.reference = vb::Trim(vb::TextOf(rs["advReference"].Value()));
                f.title = rs["advTitle"].Value();
                f.icon = vb::Trim(vb::TextOf(rs["advIcon"].Value()));
                f.program = vb::Trim(vb::TextOf(rs["advProgram"].Value()));
                f.view = isOneFlag(rs["advView"].Value());
                f.edit = isOneFlag(rs["advEdit"].Value());
                f.hasChildren = isOneFlag(rs["hasChildren"].Value());
                functions.push_back(std::move(f));
            }
        }
        if (functions.empty()) return "";

        const std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
        auto encode = [&](const std::string& text) {
            return server_ ? server_->HTMLEncode(text) : platform::asp::htmlEncode(text);
        };
        const bool builtIn = iequals(username_, "sa");
        std::string map;
        std::string remembered;
        for (const auto& f : functions) {
            const std::string path = vb::Right("0" + std::to_string(f.level), 2) + "." + f.reference;
            const std::string parent = vb::Len(path) < 3 ? std::string() : vb::Left(path, vb::Len(path) - 3);

            const std::int16_t label = vb::CInt(Variant(vb::Trim(vb::TextOf(f.title))));
            std::string title = encode(vb::TextOf(getVocab(language, label, 1)));
            if (title.empty()) title = "[" + encode(vb::TextOf(getVocab(language, 2597, 1))) + "]";
            title = vb::Replace(title, "#", "-@-");

            std::string program;
            if (!f.hasChildren) {
                bool may = false;
                if (builtIn)
                    may = true;
                else if (f.view || f.edit)
                    may = checkAdvRights("", f.id, f.level >= 1 ? site : std::string_view(),
                                         f.level == 2 ? lang : std::string_view(), "");
                if (may) program = f.program;
            }

            long close = 0;
            if (!iequals(parent, remembered)) {
                close = roundHalfEven(static_cast<double>(vb::Len(remembered) - vb::Len(parent) + 1) / 3.0);
                if (close < 0) close = 0;
                remembered = parent;
            }
            const long depth = (vb::Len(path) - 2) / 3;

            map += std::to_string(f.id) + "#" + vb::Replace(path, ".", "") + "#" + title + "#" +
                   (f.icon.empty() ? " " : f.icon) + "#" + (program.empty() ? " " : program) + "#" +
                   (f.hasChildren ? "1" : "0") + "#" + std::to_string(depth) + "#" + std::to_string(close) + "###";
        }
        const long open = (vb::Len(remembered) + 1) / 3;
        map += std::to_string(open < 1 ? 1 : open) + "###";
        return map;
    });
}

}  // namespace vorpix
