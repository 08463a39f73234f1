// FeedBodies.h - the content of an HTML feed and of an XML feed, produced at display time: the
// one implementation behind the feed bodies of the public page server (cServer) and of the
// administration (cManager).
//
// An HTML feed is a file of the website's documents folder or an address fetched with GET; an
// XML feed is a data document transformed by a style sheet, each a file or an address. The
// request's query items and the feed's own parameters travel to addresses as an encoded query
// (FeedQuery.h) and to the style sheet as parameters.
//
// Safety, the same for both callers: feed files are found only inside the documents folder (a
// name that climbs out of it is refused); every fetch has its time-outs (5 seconds for the
// connection and for each wait for the answer's bytes, the first one included; the web
// application's vorpix_feed_timeout in seconds, 30 by default, for the whole exchange, and for
// what a style sheet reads the time of its transformation); a reply is at most 2 MB, an XML
// document at most 16 MB once read, and a transformation may build at most 32 MB and run at most
// 2 seconds; at most a few views of the whole host use one source at once (FeedSourceGate.h), the
// others show at once that it is busy. A style sheet can never write a file, create a folder or
// load an external entity, and it reads only the files of its own folder or the addresses below
// its own address's folder. Failure texts are HTML-encoded.
//
// Neither function raises (ResponseEnd aside): a failure becomes the caller's error frame, as the
// FeedStyle says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cms/pageserver/FeedQuery.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Variant.h"

namespace vorpix::pageserver {

// What differs between the public road and the administration.
struct FeedStyle {
    // The error frame's opening markup; the message follows, then "</font></div>".
    std::string frameOpen;
    // Loads of each XML document before a failed one counts as failed.
    int xmlLoads = 1;
    // true: a failed XML load shows "HTTP/XML error " + code + " - " + reason and any other
    // failure "HTTP/XML error - " + description, framed; false: the failure's description alone.
    bool framedXmlErrors = false;
    // true: an XML feed's failure shows only the first line of its description, the failure as
    // this system words it; the lines after it (the XSLT processor's messages, which name the
    // feed's addresses and local files) go to the log, standard error, with the feed's id.
    bool detailsToLog = false;
};

struct FeedContext {
    // The request's objects (the template engine that reads feed files needs them).
    std::shared_ptr<platform::asp::ObjectContext> objectContext;
    platform::com::Variant conn;
    // The documents folder (vorpix_doc_dir, ending in "/"); a site's files lie below site code + "/".
    std::string docDir;
    // The request's query-string items, names as given and values trimmed, in order.
    FeedParameters requestItems;
    std::function<std::string(std::string_view)> htmlEncode;
    // The text shown when an HTML feed's file is missing (encoded by the caller); asked only then.
    std::function<std::string()> missingFileText;
    FeedStyle style;
};

// The request's query-string items as feeds take them: names as given, values trimmed, in order.
FeedParameters requestQueryItems(const platform::asp::Request* request);

// The HTML of feed `feedId` of VORPIX_FEEDS_HTML: the file's text (the other browser family's
// blocks dropped), else the fetched address's text (three sends at most, a final status of
// 200-399 counts); "" without row, or with neither file nor address.
std::string htmlFeedBody(const FeedContext& context, std::int16_t feedId);

// The transformation's output for feed `feedId` of VORPIX_FEEDS_XML; "" without row, or when the
// data document or the style sheet has no source.
std::string xmlFeedBody(const FeedContext& context, std::int16_t feedId);

}  // namespace vorpix::pageserver
