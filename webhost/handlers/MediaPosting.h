// MediaPosting.h - "/scrivane3/upload/": the receive page of the editor's single media files,
// each posted as the raw bytes of one file (the whole body, no form) to this folder followed by
// the file's name, as in "/scrivane3/upload/photos/a.gif".
//
// Only a logged-in administrator may store files (the session rule of the editor's upload page,
// EditorUpload.h); anything else is 403 and the body is never looked at. The path below the
// folder names the file inside the installation's image folder (Application "vorpix_image_dir");
// every part must be a plain name (no "..", no separators, no hidden names), missing sub-folders
// are made, and an existing folder that is a link is refused, so nothing is ever written outside
// the image folder. The extension must be one of the installation's (Application
// "vorpix_upload_extensions", by default "gif,jpg,png,jpeg,jif,bmp"), compared as a whole word.
// The file is written whole beside its place and then takes the place of a file of that name
// (the editor writes the address it posted to into the page), so a failure leaves the old file
// and no partial one. Answers: 200 with the file's address (Application "vorpix_image_url" and
// the path) as plain text; 400 for a name that is not plain; 403 without an administrator; 415
// for an extension not allowed; 503 without an image folder; 507 when the disk is full; 500 for
// any other failure to write. POST only.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerMediaPosting(HandlerTable& table);

}  // namespace webhost
