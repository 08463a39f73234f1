// NotificationMail.cpp - the two mail documents, piece by piece.
#include "tools/mailing/NotificationMail.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace tools::mailing {

namespace utf8 = platform::vb::utf8;

std::string encodeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One code unit becomes its decimal reference: "A" is written as "&#65;".
    auto unit = [&](unsigned code) { out += "&#" + std::to_string(code) + ";"; };
    // The loop has no step of its own, because next() moves pos past what it has read.
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = utf8::next(text, pos);
        // The decoder's marker for a stray byte must not reach the mail as a number; "&#65533;" is
        // written instead.
        if (utf8::isRawByte(c)) c = 0xFFFD;
        if (c > 0xFFFF) {
            c -= 0x10000;
            unit(0xD800 + static_cast<unsigned>(c >> 10));
            unit(0xDC00 + static_cast<unsigned>(c & 0x3FF));
        } else {
            unit(static_cast<unsigned>(c));
        }
    }
    return out;
}

namespace {

// The head is left open, as each document adds its own style rules and closes it. The charset
// matters to the error mail, whose texts may hold UTF-8 beyond ASCII that is not turned into
// references.
constexpr std::string_view kHead = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">";

// Without pages there is no heading either; digestDocument relies on the empty text to tell that a
// section is missing.
std::string section(const std::string& heading, const PageList& pages) {
    if (pages.empty()) return "";
    std::string out = "<span class=\"title\">" + encodeText(heading) + "</span><br>";
    // A page without a tree path shows an empty place here, while a NULL page id raises an error
    // in CStr and no document results.
    for (const auto& page : pages)
        out += "<span class=\"item\">" + encodeText(page.title) + "&nbsp;<span class=\"light\">-&nbsp;" +
               encodeText(page.nodeId.value_or("")) + "&nbsp;(" + platform::vb::CStr(page.pageId) + ")" +
               "</span></span><br>";
    return out;
}

}  // namespace

std::string digestDocument(const DigestTexts& texts, const PageList& publishPages, const PageList& approvePages) {
    const std::string publish = section(texts.publishHeading, publishPages);
    const std::string approve = section(texts.approveHeading, approvePages);
    // An empty document means no mail: queueMail and sendMail both return false on an empty body.
    if (publish.empty() && approve.empty()) return "";
    std::string out(kHead);
    out += "<style type=\"text/css\">";
    out += ".title {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; "
           "color:#222222; text-decoration:underline}";
    out += ".item {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; "
           "color:#222222}";
    out += ".light {font-size:11px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; color:#888888}";
    out += ".small {font-size:10px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; color:#888888}";
    out += "</style>";
    out += "</head><body>";
    if (!publish.empty()) out += publish + "<br><br>";
    if (!approve.empty()) out += approve + "<br><br>";
    out += "<span class=\"small\">" + encodeText(texts.smallPrint1) + "<br>" + encodeText(texts.smallPrint2) +
           "</span></body></html>";
    return out;
}

std::string errorDocument(std::string_view intro, std::string_view description) {
    std::string out(kHead);
    out += "<style type=\"text/css\">";
    out += ".text {height:23px; font-size:12px; font-family:Verdana,Arial,Helvetica; background-color:#ffffff; "
           "color:#222222}";
    out += "</style>";
    out += "</head><body>";
    out += "<span class=\"text\">";
    out += intro;
    out += " : ";
    // The description quotes servers and the database ("<ann@example.com>: refused"): escaped,
    // so that it shows as it was written and adds no markup.
    for (char c : description) {
        // Each character is looked at once, so the ampersand of an added "&lt;" is not escaped
        // again: "a<b" becomes "a&lt;b". Going byte by byte is enough, as in UTF-8 the bytes of a
        // longer character are all 128 or above and match none of the three.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    out += "</span>";
    return out;
}

}  // namespace tools::mailing
