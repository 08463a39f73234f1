// EditorImages.h - "/scrivane3/scrvimages.asp?site=NN": the site's pictures for the editor's
// picture dialog, as the WDDX packet the editing page hands the editor control.
//
// Only a logged-in administrator gets a list: without a live session holding a login id the
// answer is 403; a code that names no site is 404, and a site in which the session's login may
// edit no page is 403 (SiteStanding.h). The pictures are the site's registered images, as the
// library lists them (cManager.getImageList, by folder, then title); a row is listed only when
// its file lies inside the site's picture folder (the images folder followed by the site's code),
// found there as the public files are found (PublicFiles.h), so a row naming a path elsewhere, or
// a file that is gone, is left out. Each picture gives IMAGE_TITLE (its title), IMAGE_LOCATION
// (its address on the site: the images address, the site's code and the file's path, each
// segment percent-encoded), IMAGE_WIDTH and IMAGE_HEIGHT (its size in pixels as registered, 0
// where unknown). Served as XML, never cached or sniffed. GET only.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerEditorImages(HandlerTable& table);

}  // namespace webhost
