// FeedBodies.cpp - HTML and XML feed bodies fetched or read at display time.
#include "cms/pageserver/FeedBodies.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "cms/core/HTMLTemplate.h"
#include "cms/pageserver/FeedSourceGate.h"
#include "cms/pageserver/PageServerInternal.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/asp/Request.h"
#include "platform/net/HttpClient.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/xml/Document.h"
#include "platform/xml/XslTemplate.h"

namespace vorpix::pageserver {

namespace vb = platform::vb;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;

namespace {

constexpr std::chrono::milliseconds kExchangeTimeout{30000};
// A source that is there connects and begins to answer within moments; one that does not holds
// its view no longer than this, and never pauses longer in its answer.
constexpr std::chrono::milliseconds kSilenceTimeout{5000};
// The most a feed takes of a reply: more than any page shows, little beside what a host holds for
// the views of one source at once (FeedSourceGate.h).
constexpr std::int64_t kFeedReplyBytes = std::int64_t(2) << 20;
// What one XML document of a feed may take once read, and what its transformation may build and
// how long it may run: a worker of the host is held by it meanwhile, and the host's own deadlines
// are ten seconds.
constexpr std::uint64_t kFeedTreeBytes = std::uint64_t(16) << 20;
constexpr std::uint64_t kFeedTransformBytes = std::uint64_t(32) << 20;
constexpr std::chrono::milliseconds kFeedTransformTime{2000};
constexpr const char* kFrameClose = "</font></div>";

// The whole exchange of a fetch: the setting vorpix_feed_timeout in seconds, 30 when it is not a
// positive number.
std::chrono::milliseconds exchangeTimeout(const FeedContext& context) {
    if (!context.objectContext || !context.objectContext->application()) return kExchangeTimeout;
    const auto seconds = vb::parseNumber(vb::Trim(vb::TextOf(context.objectContext->application()->Value("vorpix_feed_timeout"))));
    if (!seconds || !(*seconds > 0) || *seconds > 3600) return kExchangeTimeout;
    return std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
}

// Where a fetch may be redirected: a feed's own address to its own server only (a source could
// otherwise lead the host to a service only it can reach and show that on a page), an address a
// style sheet reads only below the folder it may read from at all.
using RedirectBound = std::function<bool(const platform::net::Url&)>;
RedirectBound sameServerAs(const std::string& url) {
    auto first = platform::net::Url::parse(url);
    return [first](const platform::net::Url& hop) { return first && platform::net::sameServer(*first, hop); };
}
RedirectBound below(const std::string& root) {
    auto folder = platform::net::Url::parse(root);
    return [folder](const platform::net::Url& hop) { return folder && platform::net::isBelow(hop, *folder); };
}

// The name lookup with the connection, and every wait for the answer's bytes (the first one
// included), each within kSilenceTimeout; the whole exchange, which a server trickling its answer
// could draw out, within `whole` (each no longer than the whole); a reply of at most
// kFeedReplyBytes; redirects only as far as `bound` allows.
platform::net::HttpRequest feedRequest(const std::string& url, RedirectBound bound, std::chrono::milliseconds whole) {
    platform::net::HttpRequest request;
    request.url = url;
    request.connectTimeout = std::min(kSilenceTimeout, whole);
    // A whole exchange no longer than the silence allowed is its own bound on silence.
    request.receiveTimeout = kSilenceTimeout < whole ? kSilenceTimeout : std::chrono::milliseconds(0);
    request.totalTimeout = whole;
    request.maxBodyBytes = kFeedReplyBytes;
    request.decodeContent = true;  // a source may compress unasked; its bytes are never shown as they came
    request.followRedirects = true;
    request.redirectAllowed = std::move(bound);
    return request;
}

bool endsWithI(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && vb::LCase(text.substr(text.size() - end.size())) == end;
}

// The response's text in UTF-8: its body read in the charset its Content-Type names (as the
// request object's ResponseText did), UTF-8 when it names none or one this system cannot read.
std::string responseText(platform::net::HttpResponse& response) {
    std::string type = vb::LCase(response.header("Content-Type").value_or(""));
    std::size_t at = type.find("charset=");
    if (at == std::string::npos) return std::move(response.body);
    std::string charset = type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    if (!charset.empty() && charset.front() == '"') charset = charset.substr(1, charset.find('"', 1) - 1);
    if (charset.empty() || charset == "utf-8" || charset == "utf8") return std::move(response.body);
    try {
        return vb::fromCharset(response.body, charset);
    } catch (const platform::com::ComError&) {
        return std::move(response.body);
    }
}

// The body of a network address for the XML layer: only a final status of 2xx counts.
std::optional<std::string> fetchBody(platform::net::HttpClient& client, const std::string& url, RedirectBound bound,
                                     std::chrono::milliseconds whole, std::string& error) {
    platform::net::HttpResponse r = client.send(feedRequest(url, std::move(bound), whole));
    if (!r.ok()) {
        error = r.errorText;
        return std::nullopt;
    }
    if (r.status < 200 || r.status > 299) {
        error = "HTTP " + std::to_string(r.status) + " " + r.statusText;
        return std::nullopt;
    }
    return std::move(r.body);
}

// A feed file of a site: inside the documents folder only. The existence test of a confined file
// system refuses (70) a name that climbs out of the folder.
std::string feedFilePath(const FeedContext& context, const std::string& site, const std::string& name) {
    return context.docDir + site + "/" + vb::Replace(name, "\\", "/");
}
bool feedFileExists(const FeedContext& context, const std::string& path) {
    if (context.docDir.empty()) return false;
    return platform::fso::FileSystemObject(context.docDir).FileExists(path);
}

// One line on standard error, whatever the text holds: line breaks become " | " and other
// control characters \xNN, so that nothing a feed's source says can forge a line of the log.
void logLine(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += " | ";
        } else if (c < 0x20 || c == 0x7f || c == '\\') {
            line += "\\x";
            line += hex[c >> 4];
            line += hex[c & 15];
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string framed(const FeedContext& context, const std::string& message) {
    return context.style.frameOpen + message + kFrameClose;
}

FeedParameters parametersOf(const FeedContext& context, std::string_view stored) {
    FeedParameters list = context.requestItems;
    for (auto& p : pageserver::storedFeedParameters(stored)) list.push_back(std::move(p));
    return list;
}

}  // namespace

FeedParameters requestQueryItems(const platform::asp::Request* request) {
    FeedParameters list;
    if (request)
        for (const auto& key : request->QueryStringKeys())
            list.emplace_back(key, vb::Trim(vb::TextOf(request->QueryString(key))));
    return list;
}

std::string htmlFeedBody(const FeedContext& context, std::int16_t feedId) {
    try {
        auto rs = read(context.conn, "select feedId, feedSite, feedFile, feedURL, feedParameters from "
                                     "VORPIX_FEEDS_HTML where feedId = " + std::to_string(feedId));
        if (rs.Eof()) return "";
        const std::string site = trimmedOf(rs, "feedSite");
        const std::string file = trimmedOf(rs, "feedFile");
        std::string url = feedAddress(textOf(rs, "feedURL"));
        const std::string stored = textOf(rs, "feedParameters");
        rs.Close();

        std::string result;
        if (!file.empty()) {
            const std::string path = feedFilePath(context, site, file);
            if (feedFileExists(context, path)) {
                HTMLTemplate engine(context.objectContext);
                if (engine.load(path, -2)) return engine.strVal();
            }
            result = context.missingFileText ? context.missingFileText() : std::string();
        }
        if (url.empty()) return result;
        if (!endsWithI(url, ".htm") && !endsWithI(url, ".html"))
            url = withQuery(url, feedQueryString(parametersOf(context, stored)));

        std::string busy;
        auto pass = FeedSourceGate::enter({url}, busy);
        if (!pass) return framed(context, "HTTP error - " + context.htmlEncode(FeedSourceGate::busyText(busy)));
        const auto whole = exchangeTimeout(context);
        platform::net::HttpClient client;
        platform::net::HttpResponse response;
        for (int sends = 0; sends < 3; ++sends) {
            response = client.send(feedRequest(url, sameServerAs(url), whole));
            platform::net::raiseIfFailed(response);
            if (response.status >= 200 && response.status < 400) return responseText(response);
        }
        return framed(context, "HTTP " + std::to_string(response.status) + " - " + context.htmlEncode(response.statusText));
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (const platform::com::ComError& e) {
        return framed(context, "HTTP error - " + context.htmlEncode(e.description()));
    } catch (const std::exception& e) {
        return framed(context, "HTTP error - " + context.htmlEncode(e.what()));
    }
}

std::string xmlFeedBody(const FeedContext& context, std::int16_t feedId) {
    auto failure = [&](std::string description) {
        if (context.style.detailsToLog) {
            const std::size_t end = description.find_first_of("\r\n");
            if (end != std::string::npos) {
                logLine("vorpix: XML feed " + std::to_string(feedId) + " failed: " + description);
                description.resize(end);
            }
        }
        return context.style.framedXmlErrors ? framed(context, "HTTP/XML error - " + context.htmlEncode(description))
                                             : context.htmlEncode(description);
    };
    try {
        auto rs = read(context.conn, "select * from VORPIX_FEEDS_XML where feedId = " + std::to_string(feedId));
        if (rs.Eof()) return "";
        const std::string site = trimmedOf(rs, "feedSite");
        const bool preserve = pageserver::numberOf(rs, "feedPreserveWhiteSpace", 0) == 1;
        const std::string stored = textOf(rs, "feedParameters");

        struct Source {
            std::string location;
            bool file = false;
            bool takesQuery = false;
        };
        auto sourceOf = [&](const char* fileColumn, const char* urlColumn, std::initializer_list<const char*> ends) {
            Source s;
            std::string name = trimmedOf(rs, fileColumn);
            if (!name.empty()) {
                std::string path = feedFilePath(context, site, name);
                if (feedFileExists(context, path)) {
                    s.location = path;
                    s.file = true;
                    return s;
                }
            }
            s.location = feedAddress(textOf(rs, urlColumn));
            bool plain = false;
            for (const char* end : ends) plain = plain || endsWithI(s.location, end);
            s.takesQuery = !s.location.empty() && !plain;
            return s;
        };
        Source xml = sourceOf("feedFile_XML", "feedURL_XML", {".xml"});
        Source xsl = sourceOf("feedFile_XSL", "feedURL_XSL", {".xsl", ".xslt"});
        rs.Close();
        if (xml.location.empty() || xsl.location.empty()) return "";

        const FeedParameters parameters = parametersOf(context, stored);
        if (xml.takesQuery || xsl.takesQuery) {
            std::string q = feedQueryString(parameters);
            if (xml.takesQuery) xml.location = withQuery(xml.location, q);
            if (xsl.takesQuery) xsl.location = withQuery(xsl.location, q);
        }

        // The view holds its sources' servers until its transformation is done: what it costs,
        // workers and memory, is counted for them.
        std::string busy;
        std::vector<std::string> addresses;
        for (const Source* s : {&xml, &xsl})
            if (!s->file) addresses.push_back(s->location);
        auto pass = FeedSourceGate::enter(addresses, busy);
        if (!pass) return failure(FeedSourceGate::busyText(busy));

        const auto whole = exchangeTimeout(context);
        platform::net::HttpClient client;
        platform::xml::ParseOptions options;
        options.whiteSpace = preserve ? platform::xml::WhiteSpace::Preserve : platform::xml::WhiteSpace::Drop;
        options.maxTreeBytes = kFeedTreeBytes;
        // Up to the style's number of loads; a document that never loads stays empty and, for the
        // public road, the steps after it report the failure.
        auto load = [&](platform::xml::Document& doc, const Source& s) {
            bool loaded = false;
            for (int tries = 0; tries < std::max(1, context.style.xmlLoads) && !loaded; ++tries) {
                if (s.file) {
                    loaded = doc.loadFile(s.location, options);
                    continue;
                }
                platform::xml::Access fetchOnly;
                fetchOnly.urlRoot = s.location;
                fetchOnly.fetch = [&client, whole](const std::string& url, std::string& error) {
                    return fetchBody(client, url, sameServerAs(url), whole, error);
                };
                loaded = doc.load(s.location, options, fetchOnly);
            }
            return loaded;
        };
        auto loadError = [&](const platform::xml::Document& doc) {
            const auto& e = doc.parseError();
            return framed(context, "HTTP/XML error " + std::to_string(e.code) + " - " + context.htmlEncode(e.reason));
        };
        platform::xml::Document stylesheet;
        if (!load(stylesheet, xsl) && context.style.framedXmlErrors) return loadError(stylesheet);

        platform::xml::Access access;
        access.maxTreeBytes = kFeedTreeBytes;
        if (xsl.file) {
            access.fileRoot = platform::xml::location::folderOf(xsl.location);
        } else {
            std::string base = xsl.location.substr(0, xsl.location.find('?'));
            access.urlRoot = base.substr(0, base.rfind('/') + 1);
            // What the style sheet reads comes within the time its transformation may take.
            access.fetch = [&client, root = access.urlRoot](const std::string& url, std::string& error) {
                return fetchBody(client, url, below(root), kFeedTransformTime, error);
            };
        }
        platform::xml::XslTemplate processor;
        processor.setBounds({kFeedTransformBytes, 0, kFeedTransformTime});
        if (context.style.framedXmlErrors) processor.compile(stylesheet, access);

        platform::xml::Document data;
        if (!load(data, xml) && context.style.framedXmlErrors) return loadError(data);
        if (!context.style.framedXmlErrors) processor.compile(stylesheet, access);

        std::vector<std::pair<std::string, std::string>> xslParameters;
        for (const auto& [name, value] : parameters)
            if (!name.empty()) xslParameters.emplace_back(name, vb::Trim(value));
        return processor.transform(data, xslParameters);
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (const platform::com::ComError& e) {
        return failure(e.description());
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace vorpix::pageserver
