// cManager_metaData.cpp - the metadata values of a page: the list for the administration, the
// META lines of the published copy with values inherited down the tree, and saving a value.
//
// Pages of a website's system branch have no values. Saving writes the design copy only; the
// value reaches the live copy when the page is published.
#include "cms/core/cManager.h"

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/pageserver/MetaData.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/render/RenderInternal.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Connection.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::numberOf;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

Variant cManager::getMetaData(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getMetaData  !", [&]() -> Variant {
        const identity::PageRef page = identity::resolve(conn_, pageIdent);
        if (!page.namesPage()) return Variant("");
        const std::string table =
            vb::UCase(mode) == "D" ? "VORPIX_PAGES_METADATA_DESIGN" : "VORPIX_PAGES_METADATA_LIVE";
        const bool system = tree::inSystemBranch(page.nodeId);
        struct Definition {
            Variant id;
            std::string name;
        };
        std::vector<Definition> definitions;
        for (auto rs = read(conn_, "select metaData_id, metaData_name from VORPIX_METADATA where metaData_site = '" +
                                       sqlQuote(tree::siteOf(page.nodeId)) + "' order by metaData_name");
             !rs.Eof(); rs.MoveNext())
            definitions.push_back({rs["metaData_id"].Value(), vb::LCase(trimmedOf(rs, "metaData_name"))});
        if (definitions.empty()) return Variant("");

        VariantTable out(5);
        for (const auto& d : definitions) {
            std::string value;
            std::int16_t inherited = 0;
            if (!system) {
                auto rs = read(conn_, "select metaData_inherited, metaData_value from " + table +
                                          " where metaData_pageId = " + tree::idText(page.pageId) +
                                          " and metaData_id = " + vb::TextOf(d.id));
                if (!rs.Eof()) {
                    inherited = vb::CInt(rs["metaData_inherited"].Value());
                    if (inherited == 0) value = trimmedOf(rs, "metaData_value");
                }
            }
            std::size_t row = out.addRow();
            out.at(0, row) = d.id;
            out.at(1, row) = Variant(d.name);
            out.at(2, row) = Variant(value);
            out.at(3, row) = Variant(inherited);
        }
        return out.toVariant();
    });
}

std::string cManager::getMetaDataHTML(std::string_view pageIdent) {
    return guarded("Error in function getMetaDataHTML  !", [&]() -> std::string {
        const identity::PageRef page = identity::resolve(conn_, pageIdent);
        if (!page.namesPage() || tree::inSystemBranch(page.nodeId)) return "";
        const std::string lang = tree::langOf(page.nodeId);
        auto encode = [this](std::string_view t) {
            return server_ ? server_->HTMLEncode(t) : platform::asp::htmlEncode(t);
        };
        std::string out;
        const std::string label = getCharsetLabel(lang);
        if (!label.empty())
            out = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=" + encode(label) + "\">\r\n";
        // Stored names and values are HTML-encoded: a value that holds a quotation mark or a
        // tag must not end the attribute or reach the page's head as markup.
        for (const auto& meta : pageserver::liveMetaValues(conn_, page.pageId, page.nodeId))
            out += "<META NAME=\"" + encode(meta.name) + "\" LANG=\"" + vb::UCase(lang) + "\" CONTENT=\"" +
                   encode(vb::Replace(meta.value, "\r\n", " ")) + "\">\r\n";
        return out;
    });
}

void cManager::saveMetaData(std::string_view pageIdent, std::string_view metaIdent, std::string_view metaDataValue,
                            bool inherited) {
    guarded("Error in function saveMetaData !", [&] {
        const identity::PageRef page = identity::resolve(conn_, pageIdent);
        if (!page.namesPage() || tree::inSystemBranch(page.nodeId)) return;
        if (loginId_ <= 0 || !mayEdit("edit", page.nodeId)) return;
        const std::string site = tree::siteOf(page.nodeId);
        const std::string value = vb::Trim(metaDataValue);
        const std::string ident(vb::Trim(metaIdent));
        if (ident.empty()) return;
        // The definition, the page and its value are read and written holding the page tree of
        // the page's website (as resetting, publishing and removing the page do) and the meta tag
        // definitions (as deleting one does), so that no value is written for a definition or a
        // page taken away meanwhile, nor twice beside a reset's copy.
        auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, page.pageId, {render::kMetaTagDefinitions});
        if (!held.found()) return;
        std::int16_t id = -1;
        {
            platform::ado::Recordset rs;
            if (tree::isNumericIdent(ident)) {
                id = vb::CInt(Variant(ident));
                rs.Open("select metaData_id from VORPIX_METADATA where metaData_id = " + std::to_string(id) +
                            " and metaData_site = '" + sqlQuote(site) + "'",
                        Variant(connection), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
                if (rs.Eof()) return;
            } else {
                // The first definition of the name, as getMetaTagId finds it.
                rs.Open("select metaData_id from VORPIX_METADATA where metaData_site = '" + sqlQuote(vb::LCase(site)) +
                            "' and metaData_name = N'" + sqlQuote(vb::LCase(ident)) + "'",
                        Variant(connection), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
                for (; !rs.Eof(); rs.MoveNext()) {
                    const std::int16_t found = vb::CInt(rs.Fields("metaData_id").Value());
                    if (id == -1 || found < id) id = found;
                }
                if (id == -1) return;
            }
        }
        platform::ado::Recordset rs;
        rs.Open("select metaData_pageId, metaData_id, metaData_inherited, metaData_value from "
                "VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = " + tree::idText(page.pageId) +
                    " and metaData_id = " + std::to_string(id),
                Variant(connection), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
        if (!value.empty() || inherited) {
            if (rs.Eof()) rs.AddNew();
            rs.Fields("metaData_pageId") = Variant(page.pageId);
            rs.Fields("metaData_id") = Variant(id);
            if (inherited) {
                rs.Fields("metaData_value") = Variant("");
                rs.Fields("metaData_inherited") = Variant(std::int16_t(1));
            } else {
                rs.Fields("metaData_value") = Variant(vb::Left(vb::Replace(value, "###", "\r"), 1000));
                rs.Fields("metaData_inherited") = Variant(std::int16_t(0));
            }
            rs.Update();
        } else if (!rs.Eof()) {
            rs.Close();
            connection->Execute("delete from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = " +
                                tree::idText(page.pageId) + " and metaData_id = " + std::to_string(id));
        }
        rs.Close();
        held.commit();
    });
}

}  // namespace vorpix
