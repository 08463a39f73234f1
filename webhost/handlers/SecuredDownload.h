// SecuredDownload.h - the files of the image and document folders, handed out by the page
// server's secured download.
//
// Which files these are is decided by where the file found really lies, never by the address
// asked: the target is looked up in the web root like any public file (PublicFiles.h: confined
// to the root, links resolved, the start-up file refused), and a file whose resolved place lies
// below the images address (Application "vorpix_image_url") or the documents address
// ("vorpix_doc_url") is a secured one, whatever spelling or link led to it. Such a file is
// handed to cServer.sendBinaryFile by its physical path, written as the library writes its
// folders ("vorpix_root_path" + the path below the root), so its folder checks apply: the
// visitor's groups, the documents' protocol rule. Its answer decides: "0" the file (or, for a
// refused image, the placeholder image) was written with its type and disposition; "-99" 404;
// "-10" (https needed) and every refusal of the folder check 403. Folders themselves are left
// to the static files, which list nothing and send their index files through here too.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "webhost/Handler.h"
#include "webhost/HandlerTable.h"

namespace webhost {

struct WebApplication;

void registerSecuredDownload(HandlerTable& table);

// The answer of the secured download for `file` (resolved, as PublicFile holds it) when it lies
// in a secured folder; nothing when it is an ordinary public file.
std::optional<Answer> securedDownload(Exchange& exchange, const std::filesystem::path& file);

// Whether an address of the web root (a path from "/") lies below the images or the documents
// address: where a file is secured once its resolved place says so.
bool belowSecuredFolder(const WebApplication& app, std::string_view urlPath);

}  // namespace webhost
