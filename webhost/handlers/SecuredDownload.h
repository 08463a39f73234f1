// SecuredDownload.h - the files of the image and document folders, handed out by the page
// server's secured download.
//
// Requests below the images address (Application "vorpix_image_url") or the documents address
// ("vorpix_doc_url") are looked up in the web root like any public file (PublicFiles.h: confined
// to the root, links resolved, the start-up file refused), and the file found is handed to
// cServer.sendBinaryFile by its physical path, written as the library writes its folders
// ("vorpix_root_path" + the path below the root), so its folder checks apply: the visitor's
// groups, the documents' protocol rule. Its answer decides: "0" the file (or, for a refused
// image, the placeholder image) was written with its type and disposition; "-99" 404; "-10"
// (https needed) and every refusal of the folder check 403. Folders themselves are left to the
// static files, which list nothing.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerSecuredDownload(HandlerTable& table);

}  // namespace webhost
