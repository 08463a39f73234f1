// CommonCharset.cpp - the shared character set of the content languages.
#include "cms/core/CommonCharset.h"

#include "platform/ado/Recordset.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

// Keeps the first row's label and code page as the measure for the rest, and gives up at the first
// row whose label disagrees.
CommonCharset commonCharset(const platform::com::Variant& conn) {
    CommonCharset common;
    platform::ado::Recordset rs;
    rs.Open("select b.charset_label, b.charset_codepage from VORPIX_LANGUAGES a "
            "inner join VORPIX_CHARSETS b on a.charset_id = b.charset_id",
            conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string label = vb::Trim(vb::TextOf(rs.Fields("charset_label").Value()));
        if (common.label.empty()) {
            common.label = label;
            // The code page comes from the row that supplied the label; later rows are compared by
            // label alone.
            common.codePage = vb::Trim(vb::TextOf(rs.Fields("charset_codepage").Value()));
        } else if (!platform::com::iequals(vb::LCase(label), vb::LCase(common.label))) {
            // Label and code page are dropped together: "UTF-8" then "utf-8" agree, "utf-8" then
            // "iso-8859-1" end here.
            return CommonCharset{};
        }
    }
    return common;
}

}  // namespace vorpix
