// MirrorWriter.h - writing the mirror files of a set of live pages; internal to the search.
//
// A file holds the page's live title, its language, its metadata as head lines (the character
// set of its language, then one META line per value, inherited values from the nearest ancestor
// that has its own), and for a page of type "P" the content blocks of its content template with
// its live bodies filled in, as the administration renders a page that is not edited. The rows of
// all pages of the set are read together, one query per kind of row (in chunks of a few hundred
// pages), so a subtree costs a handful of statements and one file per page. Feed bodies are left
// empty until feeds can be fetched for the mirror.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix {
class cManager;
}

namespace vorpix::mirror {

// A live page row with its own template's file name (empty without a registry row).
struct LivePage {
    double pageId = 0;
    std::string nodeId;
    std::string type;
    std::string title;
    std::int16_t templateId = 0;
    std::string templateFile;
};

// Reads the live rows for the query's condition ("where ..." or "order by ..."), in its order.
std::vector<LivePage> livePages(const platform::com::Variant& conn, const std::string& condition);

// The mirror file of a page below an installation folder: "search/html/" + language + "/" +
// site + "/" + tree path + ".html".
std::string mirrorFile(std::string_view nodeId);

// A page's copy: its tree path and the whole text of its file.
struct MirrorCopy {
    std::string nodeId;
    std::string html;
};

class MirrorWriter {
public:
    MirrorWriter(const platform::com::Variant& conn, std::shared_ptr<platform::asp::ObjectContext> context,
                 cManager& manager);
    // Writes the copy of every page (a folder's copy is deleted; the system branch has none), here
    // and, through the manager's replicated file operations, on every other server, and answers
    // the files written or deleted, for the search catalog.
    // Raises what the queries and the file system raise; copies written before stay.
    std::vector<std::string> write(const std::vector<LivePage>& pages);
    // The copies of the pages that have one (pages of type "F" and of the system branch have
    // none), in their order, written nowhere. `withBodies`: the live bodies are filled in, as a
    // publish by an administrator has them, whoever asks. Raises what the queries raise.
    std::vector<MirrorCopy> render(const std::vector<LivePage>& pages, bool withBodies);

private:
    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    cManager& manager_;
};

}  // namespace vorpix::mirror
