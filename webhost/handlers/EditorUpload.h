// EditorUpload.h - "/scrivane3/scrvreceive.asp": the receive page of the editor's uploads.
//
// The editor's transfer client posts each local file of a document here (and probes the page
// with "actiontyp" "available"). Only a logged-in administrator may store files: the request
// must carry a live session whose "vorpix_loginId" is a positive login id; anything else is 403
// and the body is never looked at. The raw body goes to the posting receiver, which stores the
// file part into the installation's image folder (Application "vorpix_image_dir", its address
// "vorpix_image_url") under a unique name and answers the reply the client reads back; "?site=NN"
// stores into that site's picture folder instead, for a site the session's administrator may work
// in (else 403; no such site 404). The extensions accepted are the installation's (Application
// "vorpix_upload_extensions", by default "gif,jpg,png,jpeg,jif,bmp"), which a posting can only
// narrow. A stored file is repeated on the other servers of a load-balanced installation
// (ReplicatedUpload.h). The reply is served as plain text and never sniffed as a page. POST only.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerEditorUpload(HandlerTable& table);

}  // namespace webhost
