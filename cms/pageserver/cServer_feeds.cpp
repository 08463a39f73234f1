// cServer_feeds.cpp - feed bodies fetched at request time: the HTML of an HTML feed, and an XML
// feed transformed by its style sheet.
//
// Neither member raises: a failure becomes a visible text in the page, HTML-encoded. Every fetch
// has its time-outs. A style sheet may read only what belongs to the feed: files of its own folder
// when it is a file, addresses below its own address's folder when it is fetched; it can never
// write a file, create a folder or load an external entity (platform/xml's settings).
#include "cms/core/HTMLTemplate.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/FeedQuery.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/net/HttpClient.h"
#include "platform/vb/CodePage.h"
#include "platform/xml/Document.h"
#include "platform/xml/XslTemplate.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::FeedParameters;
using pageserver::feedAddress;
using pageserver::feedQueryString;
using pageserver::idText;
using pageserver::read;
using pageserver::textOf;
using pageserver::trimmedOf;
using pageserver::withQuery;
using platform::com::ComError;
using platform::com::Variant;

namespace {

constexpr std::chrono::milliseconds kStepTimeout{30000};
constexpr std::chrono::milliseconds kExchangeTimeout{120000};

platform::net::HttpRequest feedRequest(const std::string& url) {
    platform::net::HttpRequest request;
    request.url = url;
    request.connectTimeout = kStepTimeout;
    request.totalTimeout = kExchangeTimeout;
    request.followRedirects = true;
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
    } catch (const ComError&) {
        return std::move(response.body);
    }
}

std::string failureBox(const std::string& encoded) {
    return "<div align=\"center\"><font size=\"2\" color=\"#fc5a5a\">" + encoded + "</font></div>";
}

// The body of a network address for the XML layer: only a final status of 2xx counts.
std::optional<std::string> fetchBody(platform::net::HttpClient& client, const std::string& url, std::string& error) {
    platform::net::HttpResponse r = client.send(feedRequest(url));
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

}  // namespace

FeedParameters cServer::feedParameters(std::string_view stored) const {
    FeedParameters list;
    if (request_)
        for (const auto& key : request_->QueryStringKeys())
            list.emplace_back(key, vb::Trim(vb::TextOf(request_->QueryString(key))));
    for (auto& p : pageserver::storedFeedParameters(stored)) list.push_back(std::move(p));
    return list;
}

std::string cServer::getBodyHTML(std::int16_t feedId) {
    try {
        auto rs = read(conn_, "select feedId, feedSite, feedFile, feedURL, feedParameters from VORPIX_FEEDS_HTML where "
                              "feedId = " + std::to_string(feedId));
        if (rs.Eof()) return "";
        const std::string site = trimmedOf(rs, "feedSite");
        const std::string file = trimmedOf(rs, "feedFile");
        std::string url = feedAddress(textOf(rs, "feedURL"));
        const std::string stored = textOf(rs, "feedParameters");
        rs.Close();

        std::string result;
        if (!file.empty()) {
            HTMLTemplate engine(context_);
            if (engine.load(appText("vorpix_doc_dir") + site + "/" + vb::Replace(file, "\\", "/"), -2))
                return engine.strVal();
            result = htmlEncode(vb::TextOf(getVocab(sesText("vrx_default_language"), 2584)));
        }
        if (url.empty()) return result;
        if (!endsWithI(url, ".htm") && !endsWithI(url, ".html")) url = withQuery(url, feedQueryString(feedParameters(stored)));

        platform::net::HttpClient client;
        platform::net::HttpResponse response;
        for (int sends = 0; sends < 3; ++sends) {
            response = client.send(feedRequest(url));
            platform::net::raiseIfFailed(response);
            if (response.status >= 200 && response.status < 400) return responseText(response);
        }
        return failureBox("HTTP " + std::to_string(response.status) + " - " + htmlEncode(response.statusText));
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (const ComError& e) {
        return failureBox("HTTP error - " + htmlEncode(e.description()));
    } catch (const std::exception& e) {
        return failureBox("HTTP error - " + htmlEncode(e.what()));
    }
}

std::string cServer::getBodyXML(std::int16_t feedId) {
    try {
        auto rs = read(conn_, "select * from VORPIX_FEEDS_XML where feedId = " + std::to_string(feedId));
        if (rs.Eof()) return "";
        const std::string folder = appText("vorpix_doc_dir") + trimmedOf(rs, "feedSite") + "/";
        const bool preserve = pageserver::numberOf(rs, "feedPreserveWhiteSpace", 0) == 1;
        const std::string stored = textOf(rs, "feedParameters");

        struct Source {
            std::string location;
            bool file = false;
            bool takesQuery = false;
        };
        platform::fso::FileSystemObject fso;
        auto sourceOf = [&](const char* fileColumn, const char* urlColumn, std::initializer_list<const char*> ends) {
            Source s;
            std::string name = trimmedOf(rs, fileColumn);
            if (!name.empty()) {
                std::string path = folder + vb::Replace(name, "\\", "/");
                if (fso.FileExists(path)) {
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

        const FeedParameters parameters = feedParameters(stored);
        if (xml.takesQuery || xsl.takesQuery) {
            std::string q = feedQueryString(parameters);
            if (xml.takesQuery) xml.location = withQuery(xml.location, q);
            if (xsl.takesQuery) xsl.location = withQuery(xsl.location, q);
        }

        platform::net::HttpClient client;
        platform::xml::ParseOptions options;
        options.whiteSpace = preserve ? platform::xml::WhiteSpace::Preserve : platform::xml::WhiteSpace::Drop;
        // A failed load leaves an empty document; the steps after it report the failure.
        auto load = [&](platform::xml::Document& doc, const Source& s) {
            if (s.file) {
                doc.loadFile(s.location, options);
                return;
            }
            std::string error;
            auto body = fetchBody(client, s.location, error);
            platform::xml::ParseOptions o = options;
            o.url = s.location;
            if (body) doc.loadBytes(*body, o);
        };
        platform::xml::Document stylesheet;
        load(stylesheet, xsl);
        platform::xml::Document data;
        load(data, xml);

        platform::xml::Access access;
        if (xsl.file) {
            access.fileRoot = platform::xml::location::folderOf(xsl.location);
        } else {
            std::string base = xsl.location.substr(0, xsl.location.find('?'));
            access.urlRoot = base.substr(0, base.rfind('/') + 1);
            access.fetch = [&client](const std::string& url, std::string& error) { return fetchBody(client, url, error); };
        }
        platform::xml::XslTemplate processor;
        processor.compile(stylesheet, access);
        std::vector<std::pair<std::string, std::string>> xslParameters;
        for (const auto& [name, value] : parameters)
            if (!name.empty()) xslParameters.emplace_back(name, vb::Trim(value));
        return processor.transform(data, xslParameters);
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (const ComError& e) {
        return htmlEncode(e.description());
    } catch (const std::exception& e) {
        return htmlEncode(e.what());
    }
}

}  // namespace vorpix
