// XmlSafety.h - the rules that keep XML and XHTML output well-formed whatever the input.
//
// The printer and the prolog step (Doctype.h) use these under output-xml. Each function is a pure
// test or rewrite of a text; none reports anything. What stays verbatim on purpose: server blocks
// (ASP, JSTE, PHP, and server code in attribute values and between attributes) and the characters
// of the PreserveChars option; the options ask for those to be written as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

// True for the characters XML 1.0 allows: tab, line feed, carriage return, U+0020..U+D7FF,
// U+E000..U+FFFD and U+10000..U+10FFFF.
bool XmlAllowsChar(std::uint32_t c);

// How a script or style element hides the CDATA markers from an HTML reader of the same page.
enum class ScriptCommentStyle { None, Slashes, SlashStar, Apostrophe };

// True when script or style content written as it is already reads as XML character data: no
// "<" or "&" outside a CDATA section, no "]]>" outside one, and every CDATA section closed. Such
// content (typically already wrapped the XHTML way) is written unchanged.
bool IsXmlSafeScript(std::string_view content);

// The content inside a CDATA section whose markers stand in comments of the script's language
// ("//<![CDATA[" ... "//]]>", "/*<![CDATA[*/" ... "/*]]>*/"), so a browser reading the page as
// HTML runs the same code. A "]]>" inside the content is split over two sections.
std::string WrapScriptForXml(std::string_view content, ScriptCommentStyle style);

// A comment body XML can hold: every "-" that another "-" follows, and a "-" at the end, becomes
// "=" (the repair fix-bad-comments makes while reading).
std::string MendCommentForXml(std::string_view body);

// True when a processing instruction's text (what stands between "<?" and "?>") begins with a
// name XML allows as a target, other than the reserved "xml" in any case, followed by white
// space or nothing.
bool IsXmlPiText(std::string_view text);

// True when the text is an XML declaration's content: "xml", version="1.x", then optionally
// encoding="..." and standalone="yes|no", in that order.
bool IsXmlDeclarationText(std::string_view text);

// True when a DOCTYPE text (what follows "<!DOCTYPE ") is one XML reads: a name, optionally
// SYSTEM with a quoted system identifier or PUBLIC with a quoted public identifier (of the
// characters XML allows there) and a quoted system identifier, and no internal subset.
bool IsXmlDoctypeText(std::string_view text);

// An element or attribute name as XML output writes it: a qualified name, with at most one colon
// and a name on each side of it that begins with a letter or "_". A colon that would break that
// (a second one, or one with nothing such before or after it) is written as "_", so "t:s:4"
// becomes "t:s_4" and "t:4" becomes "t_4"; a name without a colon is returned as it is.
std::string XmlQualifiedName(std::string_view name);

// The value of a pseudo-attribute of a declaration text ("encoding" of `xml version="1.0"
// encoding="utf-8"`), or empty when there is none.
std::string_view DeclarationValue(std::string_view text, std::string_view name);

}  // namespace scrivane::cleaner
