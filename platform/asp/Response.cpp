// Response.cpp - the in-memory response that the web host sends.
#include "platform/asp/Response.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/asp/AspInternal.h"
#include "platform/asp/Session.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Utf8.h"

namespace platform::asp {

using com::Variant;

// Gathers the status, headers, cookies and body of one response in memory for the web host to
// read, and formats each cookie as a header value. Late-bound access passes through `get`, `put`
// and `call` to the typed methods. The body has two forms, bytes in `body_` or a single whole file
// in `file_`, and whatever appends must first bring a kept file into the bytes. `End` and
// `Redirect` mark the response as ended and throw com::ResponseEnd, after which writes and added
// headers are ignored. Cookies are handed out by reference, so their fields are checked only when
// the header value is made.
std::string setCookieHeader(const ResponseCookie& cookie) {
    for (auto* part : {&cookie.name, &cookie.path, &cookie.domain}) {
        internal::checkHeaderText(*part, "Cookie");
        if (part->find(';') != std::string::npos)
            throw com::ComError(com::err::InvalidProcedureCall, "Cookie attributes must not contain \";\"");
    }
    std::string header = urlEncode(cookie.name) + "=" + urlEncode(cookie.value);
    if (!cookie.path.empty()) header += "; path=" + cookie.path;
    if (!cookie.domain.empty()) header += "; domain=" + cookie.domain;
    if (cookie.expires) {
        vb::CivilTime c = vb::civilOf(*cookie.expires);
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
        // The -1 leaves it to mktime to find out whether daylight saving time applies on that
        // date.
        local.tm_year = c.year - 1900, local.tm_mon = c.month - 1, local.tm_mday = c.day;
        local.tm_hour = c.hour, local.tm_min = c.minute, local.tm_sec = c.second, local.tm_isdst = -1;
        std::time_t t = std::mktime(&local);
        std::tm gmt{};
        gmtime_r(&t, &gmt);
        // An HTTP date has English names whatever the locale, which strftime would follow.
        static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char buf[64];
        // Noon on 5 March 2024 in a zone one hour ahead of UTC comes out as "Tue, 05 Mar 2024
        // 11:00:00 GMT".
        std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[gmt.tm_wday], gmt.tm_mday,
                      months[gmt.tm_mon], gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec);
        header += "; expires=";
        header += buf;
    }
    if (cookie.secure) header += "; secure";
    if (cookie.httpOnly) header += "; HttpOnly";
    return header;
}

Variant Response::get(std::string_view name) {
    if (com::iequals(name, "ContentType")) return Variant(ContentType());
    if (com::iequals(name, "CharSet")) return Variant(CharSet());
    if (com::iequals(name, "Status")) return Variant(Status());
    if (com::iequals(name, "CodePage")) return Variant(static_cast<std::int32_t>(CodePage()));
    if (com::iequals(name, "Buffer")) return Variant(Buffer());
    return Dispatch::get(name);
}

void Response::put(std::string_view name, const Variant& value) {
    if (com::iequals(name, "ContentType")) return SetContentType(vb::CStr(value));
    if (com::iequals(name, "CharSet")) return SetCharSet(vb::CStr(value));
    if (com::iequals(name, "Status")) return SetStatus(vb::CStr(value));
    if (com::iequals(name, "CodePage")) return SetCodePage(vb::CLng(value));
    if (com::iequals(name, "Buffer")) return SetBuffer(vb::CBool(value));
    Dispatch::put(name, value);
}

Variant Response::call(std::string_view name, std::vector<Variant>& args) {
    if (com::iequals(name, "Write")) {
        Write(vb::TextOf(internal::arg(args, 0)));
        return Variant();
    }
    if (com::iequals(name, "BinaryWrite")) {
        const Variant& data = internal::arg(args, 0);
        // Bytes go out unchanged; any other value is turned into text and its bytes are appended
        // without the code page conversion that `Write` makes.
        if (data.type() == com::VarType::Bytes)
            BinaryWrite(data.asBytes());
        else
            BinaryWrite(vb::CStr(data));
        return Variant();
    }
    if (com::iequals(name, "AddHeader")) {
        AddHeader(vb::CStr(internal::arg(args, 0)), vb::CStr(internal::arg(args, 1)));
        return Variant();
    }
    // `Redirect` and `End` leave by throwing com::ResponseEnd, so neither line needs a return
    // after it.
    if (com::iequals(name, "Redirect")) Redirect(vb::CStr(internal::arg(args, 0)));
    if (com::iequals(name, "End")) End();
    if (com::iequals(name, "Clear")) {
        Clear();
        return Variant();
    }
    // Other names called without arguments are read as properties, so `Status()` answers the same
    // as `Status`.
    if (args.empty()) return get(name);
    return Dispatch::call(name, args);
}

MemoryResponse::MemoryResponse(std::shared_ptr<Session> session) : session_(std::move(session)) {}

void MemoryResponse::SetContentType(std::string_view type) {
    // The check raises before the assignment, so a refused text leaves the earlier value in place;
    // the other setters keep the same order.
    internal::checkHeaderText(type, "ContentType");
    contentType_ = std::string(type);
}

void MemoryResponse::SetCharSet(std::string_view charset) {
    internal::checkHeaderText(charset, "CharSet");
    charset_ = std::string(charset);
}

void MemoryResponse::SetStatus(std::string_view status) {
    internal::checkHeaderText(status, "Status");
    // The length is tested first so that the indexes exist. "404" and "404 Not Found" pass;
    // "4040", "40" and "600 Other" do not. `StatusCode` relies on the three leading digits.
    bool valid = status.size() >= 3 && std::isdigit(static_cast<unsigned char>(status[0])) &&
                 std::isdigit(static_cast<unsigned char>(status[1])) && std::isdigit(static_cast<unsigned char>(status[2])) &&
                 (status.size() == 3 || status[3] == ' ') && status[0] >= '1' && status[0] <= '5';
    if (!valid) throw com::ComError(com::err::InvalidProcedureCall, "Invalid status " + std::string(status));
    status_ = std::string(status);
}

int MemoryResponse::CodePage() const {
    // Worked out anew at each call: until the response has a code page of its own, a change of the
    // session's code page affects the writes that follow, but not the bytes already in the body.
    if (codePage_) return *codePage_;
    return session_ ? session_->CodePage() : vb::kUtf8CodePage;
}

void MemoryResponse::SetCodePage(int codePage) {
    // A code page with no known character set is refused here, at the assignment, so that it does
    // not surface at a later write.
    if (vb::charsetOfCodePage(codePage).empty())
        throw com::ComError(com::err::InvalidProcedureCall, "Unknown code page " + std::to_string(codePage));
    codePage_ = codePage;
}

void MemoryResponse::AddHeader(std::string_view name, std::string_view value) {
    internal::checkHeaderText(name, "Header name");
    internal::checkHeaderText(value, "Header value");
    if (name.empty() || name.find(':') != std::string_view::npos)
        throw com::ComError(com::err::InvalidProcedureCall, "Invalid header name " + std::string(name));
    // Comes after the checks, so a bad name or value raises even on an ended response. A header
    // already present is not replaced: adding the same name twice keeps both entries in order.
    if (ended_) return;
    headers_.emplace_back(std::string(name), std::string(value));
}

void MemoryResponse::Write(std::string_view text) {
    if (ended_) return;
    // A kept file must become bytes first; otherwise the text would land in `body_` while the host
    // sends `File()` alone.
    takeFileIn();
    // Well-formed text in a UTF-8 page is already what is sent: appended without a copy between.
    const int codePage = CodePage();
    if (codePage == vb::kUtf8CodePage && vb::utf8::isValid(text)) {
        body_.append(text);
        return;
    }
    body_ += vb::toCodePage(text, codePage);
}

void MemoryResponse::BinaryWrite(std::string_view bytes) {
    if (ended_) return;
    takeFileIn();
    body_.append(bytes);
}

void MemoryResponse::TransmitFile(std::shared_ptr<const ResponseFile> file) {
    if (ended_ || !file) return;
    // Only the first content of an empty body can stay a file. A second file finds `file_` set, so
    // the first one's bytes are taken in and the second's are appended after them.
    if (body_.empty() && !file_) {
        file_ = std::move(file);
        return;
    }
    takeFileIn();
    body_ += file->readAll();
}

void MemoryResponse::takeFileIn() {
    if (!file_) return;
    body_ = file_->readAll();  // a file is only ever kept as the whole body
    // Once the bytes are in `body_` the file has to go, since the host prefers `File()` to
    // `Body()` whenever it is set.
    file_.reset();
}

ResponseCookie& MemoryResponse::Cookies(std::string_view name) {
    internal::checkHeaderText(name, "Cookie name");
    // Names match without regard to case and the first spelling stays: asking for "SID" and then
    // "sid" gives the same cookie.
    for (auto& c : cookies_)
        if (com::iequals(c.name, name)) return c;
    ResponseCookie cookie;
    cookie.name = std::string(name);
    cookies_.push_back(std::move(cookie));
    // The reference points into the vector, so it holds only until a new name is asked for, when
    // push_back may move the elements.
    return cookies_.back();
}

void MemoryResponse::Clear() {
    body_.clear();
    // Both forms of the body are dropped; the status and the cookies stay, as the headers do.
    file_.reset();
}

void MemoryResponse::Redirect(std::string_view url) {
    internal::checkHeaderText(url, "Redirect address");
    // On a response already ended nothing is altered, so the first ending decides what is sent,
    // but the call still throws.
    if (!ended_) {
        status_ = "302 Object moved";
        headers_.emplace_back("Location", std::string(url));
        file_.reset();
        // Assigned, not appended, so the page text written so far is replaced, while earlier
        // headers and cookies remain. The address is HTML-encoded because it stands inside an
        // attribute, then put in the response's code page like any written text.
        body_ = "<head><title>Object moved</title></head><body><h1>Object Moved</h1>This object may be found <a HREF=\"" +
                vb::toCodePage(htmlEncode(url), CodePage()) + "\">here</a>.</body>";
    }
    // Set before the throw, so that anything written while the exception passes up the page is
    // ignored.
    ended_ = true;
    throw com::ResponseEnd{};
}

void MemoryResponse::End() {
    ended_ = true;
    throw com::ResponseEnd{};
}

// `SetStatus` lets in only texts that begin with three digits, the first from 1 to 5, so the
// conversion cannot fail and the result lies between 100 and 599.
int MemoryResponse::StatusCode() const { return std::stoi(status_.substr(0, 3)); }

std::string MemoryResponse::ContentTypeHeader() const {
    // "text/html" with the character set "utf-8" gives "text/html; charset=utf-8". The character
    // set is a label only: setting it does not change the code page that `Write` encodes in.
    return charset_.empty() ? contentType_ : contentType_ + "; charset=" + charset_;
}

}  // namespace platform::asp
