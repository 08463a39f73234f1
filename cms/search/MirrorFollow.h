// MirrorFollow.h - the search copies that some tree paths must have, laid on one server's folder
// after another; internal to the library (the work due after a change, DueWork.h).
//
// The scope is a set of exact paths, of pages (by id, at whatever path they have now) and of
// subtrees. prepare reads the live rows inside the scope once and renders their copies (with
// their live bodies, as a publish has them); apply then makes a server's mirror hold exactly
// those copies inside the scope: each written whole (platform/win32/WorkFile.h), every other
// copy inside the scope deleted (a page that left the live copy, moved away, or became a folder),
// and the server's catalog brought up to date with every file touched. The same rows serve every
// server, so all of them get the same bytes.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cms/files/ServerFolders.h"
#include "cms/search/MirrorWriter.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix {
class cManager;
}

namespace vorpix::mirror {

class MirrorFollow {
public:
    MirrorFollow(const platform::com::Variant& conn, std::shared_ptr<platform::asp::ObjectContext> context,
                 cManager& manager);

    void path(const std::string& nodeId);  // a path of 5 characters or more
    void page(double pageId);
    void tree(const std::string& nodeId);  // the path and every path below it

    // Reads and renders; raises what the queries raise.
    void prepare();
    // True when every step on the server's folder took; a folder that cannot be reached takes none.
    // A step that did not take is named in `why` (the file and the system's reason).
    bool apply(const files::ServerFolder& folder, std::string* why = nullptr) const;

private:
    bool inScope(const std::string& nodeId) const;

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    cManager& manager_;
    std::set<std::string> paths_, trees_;  // in lower case
    std::vector<double> pageIds_;
    std::vector<MirrorCopy> copies_;
    std::set<std::string> scopedFolders_;  // "lang/site" folders of the mirror that the scope reaches
};

}  // namespace vorpix::mirror
