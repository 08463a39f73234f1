// FrameSet.h - "/frameset.asp?pageId=N": the public frame set of a site in frames mode.
//
// The frame set holds one content frame showing "/vrx.asp" with the same query, and offers the
// script contract that the library's frames-mode links call: top.page(pageId, nodeId) shows a
// page in the content frame, top.popup(site, file) opens a document of the site's document
// folder in a window of its own, top.vorpix_empty is the neutral status-bar text. It records in
// the session whether the frame set runs over https (Session "ssl"), which the security check
// reads in frames mode; this host speaks plain http, so the value is false.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerFrameSet(HandlerTable& table);

}  // namespace webhost
