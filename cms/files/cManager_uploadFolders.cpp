// cManager_uploadFolders.cpp - the upload dialog's folder tree: the tree engine filled with the
// folders of one site's document or image library.
//
// Safety choices: titles are HTML-encoded and escaped for a script string, the arguments too;
// folder rows whose ids are no folder ids are left out (their ids become variable names), and an
// active folder that is no folder id counts as the site itself. Nothing here is caught: a failure
// reaches the caller as it is.
#include "cms/core/cManager.h"

#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/files/Library.h"
#include "cms/files/TreeScripts.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

// The text must contain the blocks folder and item, which getUploadFolders takes out as patterns
// and fills.
std::string cManager::folderTreeScript() { return files::uploadTreeEngine(); }

// Returns the finished page as text and writes nothing to the response. Each folder row becomes
// one line, and the collected lines and clicks are put into the page at the end.
std::string cManager::getUploadFolders(std::string_view siteIn, std::string_view tvModeIn,
                                       std::string_view activeFolderIn, std::string_view jobIn) {
    auto lowTrim = [](std::string_view t) { return vb::LCase(vb::Trim(t)); };
    const std::string site = lowTrim(siteIn), tvMode = lowTrim(tvModeIn), job = lowTrim(jobIn);
    std::string activeFolder = lowTrim(activeFolderIn);
    // With an empty active folder no node is clicked and the parent tag becomes "root".
    if (!files::isFolderId(activeFolder)) activeFolder.clear();
    const files::Library& library = files::libraryOf(tvMode);
    const std::string c = library.code;

    HTMLTemplate page(context_), row(context_);
    page.setStrVal(folderTreeScript());
    const std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    std::string newFolder = vb::TextOf(getVocab(language, 1212, 1));
    if (newFolder.empty()) newFolder = "New folder";
    // Taken out before the loop, since each row starts again from an unfilled copy of one of the
    // two patterns.
    const std::string folderPattern = page.extractBlock("folder"), itemPattern = page.extractBlock("item");

    const std::string quotedSite = "'" + sqlQuote(site) + "'";
    {
        Recordset rs;
        rs.Open(std::string("select count(*) as total from ") + library.fileTable + " where " + c + "_site = " + quotedSite, conn_);
        page.replaceTag("bigTotal", vb::TextOf(Variant(vb::CDbl(rs.Fields("total").Value()))));
    }
    std::string rows, clicks;
    Recordset rs;
    // Ids are compared by their beginning, so a folder is also counted among its own subfolders:
    // "001" with only "001002" below it gives 2. The file total likewise takes in the files of all
    // folders below.
    rs.Open(std::string("select a.fld_id, a.fld_name, a.fld_parent, "
                        "(select count(*) from ") + library.folderTable + " b where b.fld_site = a.fld_site and "
                "substr(b.fld_id, 1, length(a.fld_id)) = a.fld_id) as subFldTotal, "
                "(select count(*) from " + library.fileTable + " f where f." + c + "_site = a.fld_site and "
                "substr(f." + c + "_fldId, 1, length(a.fld_id)) = a.fld_id) as total "
                "from " + library.folderTable + " a where a.fld_site = " + quotedSite + " order by a.fld_level, a.fld_name",
            conn_);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string id = vb::Trim(vb::TextOf(rs.Fields("fld_id").Value()));
        const std::string parent = vb::Trim(vb::TextOf(rs.Fields("fld_parent").Value()));
        // isFolderId lets an empty text through, which is right for the parent of a top folder but
        // not for the id itself.
        if (id.empty() || !files::isFolderId(id) || !files::isFolderId(parent)) continue;
        // Only subfolders decide here, unlike in treeView: this tree lists no files, so a folder
        // that holds just files has nothing to open and takes the item pattern.
        if (vb::CDbl(rs.Fields("subFldTotal").Value()) - 1 != 0) {
            row.setStrVal(folderPattern);
            // Clicks the folders on the way to the active one. For "001002003" the ids "001" and
            // "001002" match its beginning and "005" does not; the order by level opens the outer
            // folder first.
            if (vb::LCase(vb::Left(activeFolder, static_cast<long>(id.size()))) == vb::LCase(id))
                clicks += "clickOnNode(F" + id + ".id);";
        } else {
            row.setStrVal(itemPattern);
        }
        row.replaceTag("node", "F" + id);
        row.replaceTag("parent", parent.empty() ? "Froot" : "F" + parent);
        const std::string name = vb::Trim(vb::TextOf(rs.Fields("fld_name").Value()));
        // The name is encoded before the italic tags are put around it, so that the tags work as
        // markup while the name cannot.
        const std::string title = vb::LCase(name) == "new folder"
                                      ? files::scriptString("<i>" + server_->HTMLEncode(newFolder) + "</i>")
                                      : files::treeTitle(server_->HTMLEncode(name));
        row.replaceTag("title", title);
        row.replaceTag("folderId", id);
        row.replaceTag("total", vb::TextOf(Variant(vb::CDbl(rs.Fields("total").Value()))));
        rows += row.strVal();
    }
    rs.Close();
    // Each level adds three characters to an id, so the parent of "001002" is "001", and an id of
    // one level has "root". The size test also keeps the unsigned subtraction from wrapping around
    // for an empty id.
    page.replaceTag("parent", activeFolder.size() <= 3 ? "root" : activeFolder.substr(0, activeFolder.size() - 3));
    page.replaceTag("activeFolder", files::scriptString(activeFolder));
    page.replaceTag("tvMode", files::scriptString(tvMode));
    page.replaceTag("flag", files::scriptString(job));
    page.replaceTag("siteName", files::treeTitle(server_->HTMLEncode(vb::Trim(getSiteName(site)))));
    page.replaceTag("clickStr", clicks);
    // The lines of both kinds share one text in row order, so it goes in at the item block and the
    // folder block is emptied.
    page.replaceBlock("folder", "");
    page.replaceBlock("item", rows);
    return page.strVal();
}

}  // namespace vorpix
