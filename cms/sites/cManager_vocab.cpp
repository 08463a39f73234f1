// cManager_vocab.cpp - the interface texts of the administration.
//
// A label's text in one language is a cell of VORPIX_INTERFACE_VOCAB, in the column
// "lang_vocab" + the language's number. A langId of digits only names that column directly; any
// other text is a language code looked up in VORPIX_INTERFACE_LANGUAGES. Only digits are put into
// the column name, so no caller's text can change what the statement reads.
#include "cms/core/cManager.h"

#include <optional>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

bool digitsOnly(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> vocabularyColumn(const Variant& conn, std::string_view langId) {
    if (digitsOnly(langId)) return "lang_vocab" + std::string(langId);
    Recordset rs;
    rs.Open("select id from VORPIX_INTERFACE_LANGUAGES where lang_id = '" + sqlQuote(langId) + "'", conn);
    if (rs.Eof()) return std::nullopt;
    return "lang_vocab" + vb::CStr(rs.Fields("id").Value());
}

std::string labelText(const Variant& conn, std::string_view langId, double labelId) {
    auto column = vocabularyColumn(conn, langId);
    if (!column) return "";
    Recordset rs;
    rs.Open("select " + *column + " from VORPIX_INTERFACE_VOCAB where lang_label = " + tree::idText(labelId), conn);
    if (rs.Eof()) return "";
    return vb::Trim(vb::TextOf(rs.Fields(std::size_t{0}).Value()));
}

}  // namespace

Variant cManager::getVocab(std::string_view langId, double labelId, std::int16_t flag) {
    return platform::com::guarded("Error in function getVocab !", [&]() -> Variant {
        std::string text = labelText(conn_, langId, labelId);
        if (flag == 1 && text.empty()) text = labelText(conn_, "en", labelId);
        return Variant(text);
    });
}

}  // namespace vorpix
