// MediaPosting.h - "/scrivane3/upload/": the receive page of the editor's single media files,
// each posted as the raw bytes of one file (the whole body, no form) to this folder followed by
// the site's code and the file's path in that site's picture folder, as in
// "/scrivane3/upload/01/photos/a.gif".
//
// Only a logged-in administrator may store files (the session rule of the editor's upload page,
// EditorUpload.h); anything else is 403 and the body is never looked at. The first part of the
// path names the site whose files are written: it must be a site the session's administrator may
// work in (SiteStanding.h: 404 for a code that names no site, 403 for a site not the session's),
// whose picture folder (the image folder, Application "vorpix_image_dir", followed by the site's
// code) the installation has (else 404). The rest names the file inside that folder; every part
// must be a plain name (no "..", no separators, no hidden names), missing sub-folders are made,
// and an existing folder that is a link is refused, so nothing is ever written outside the site's
// folder. The extension must be one of the installation's (Application
// "vorpix_upload_extensions", by default "gif,jpg,png,jpeg,jif,bmp"), compared as a whole word.
// The file is written whole beside its place and then takes the place of a file of that name
// (the editor writes the address it posted to into the page), so a failure leaves the old file
// and no partial one; a load-balanced installation has it repeated on its other servers
// (ReplicatedUpload.h). Answers: 200 with the file's address (Application "vorpix_image_url", the
// site's code and the path) as plain text; 400 for a name that is not plain or a path without a
// file in the site's folder; 403 without an administrator or for a site not the session's; 404
// for no such site or no folder of it; 415 for an extension not allowed; 503 without an image
// folder; 507 when the disk is full; 500 for any other failure to write. POST only.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerMediaPosting(HandlerTable& table);

}  // namespace webhost
