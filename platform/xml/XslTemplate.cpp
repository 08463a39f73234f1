// XslTemplate.cpp - style sheets compiled and run by libxslt under the layer's policy.
#include "platform/xml/XslTemplate.h"

#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/com/ComError.h"
#include "platform/xml/XmlInternal.h"

namespace platform::xml {

using detail::fromXml;
using detail::NodeAccess;
using detail::toXml;
using platform::com::ComError;

namespace {

// Compiles an XML document into a libxslt style sheet and runs it over input documents. Compiling
// works on a private copy and keeps the result together with the Access it was given; a
// transformation opens a resource scope with that same Access, applies the style sheet under
// bounds scaled to the input's size, and serialises the result tree to text. Both steps collect
// messages in an ErrorSink, and these end up in the ComError raised on failure. A compile must
// succeed before transform is called; setBounds may come before or after it, since compiling
// leaves the bounds alone.
[[noreturn]] void fail(const std::string& what, const detail::ErrorSink& sink) {
    std::string why = sink.messages();
    throw ComError(err::Fail, "platform.xml", why.empty() ? what : what + "\r\n" + why);
}

// XML reserves the target name xml, so a processing instruction with that name is the node kept
// for the declaration.
bool isDeclaration(xmlNodePtr c) { return c->type == XML_PI_NODE && fromXml(c->name) == "xml"; }

// Counts UTF-8 bytes, not characters: an accented e counts 2.
std::uint64_t length(const xmlChar* s) { return s ? static_cast<std::uint64_t>(xmlStrlen(s)) : 0; }

// About what the document's markup takes written out: its names, texts and attribute values.
std::uint64_t documentBytes(xmlDocPtr doc) {
    // An element a with attribute x set to 12 and text hi counts 1 + 1 + 2 + 2 = 6; brackets,
    // quotes, closing tags and namespace declarations add nothing.
    std::uint64_t bytes = 0;
    xmlNodePtr n = doc->children;
    while (n) {
        switch (n->type) {
        case XML_ELEMENT_NODE:
            bytes += length(n->name);
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                bytes += length(a->name);
                for (xmlNodePtr v = a->children; v; v = v->next)
                    if (v->type == XML_TEXT_NODE) bytes += length(v->content);
            }
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: bytes += length(n->content); break;
        default: break;  // declarations and entity references: not the document's content
        }
        // The flag is true for elements alone: in libxml2 the children of an entity reference lead
        // to the entity's declaration, outside the content being measured.
        n = detail::nextInDocument(n, doc, n->type == XML_ELEMENT_NODE);
    }
    return bytes;
}

[[noreturn]] void failBound(const detail::TransformBound::Exceeded& why) {
    throw ComError(why.number, "platform.xml", why.reason);
}

// Takes the node that stands for the XML declaration out of a document for as long as the
// processor looks at it (it is not part of the document's content).
class DeclarationAside {
public:
    explicit DeclarationAside(xmlDocPtr doc) : doc_(doc) {
        for (xmlNodePtr c = doc->children; c; c = c->next)
            if (isDeclaration(c)) {
                decl_ = c;
                // Read before unlinking, which clears the node's own links.
                next_ = c->next;
                xmlUnlinkNode(c);
                break;
            }
    }
    ~DeclarationAside() {
        if (!decl_) return;
        xmlNodePtr parent = reinterpret_cast<xmlNodePtr>(doc_);
        decl_->parent = parent;
        decl_->next = next_;
        // Goes back in front of the sibling that followed it, or after the last child if none did.
        // That sibling must still be a child of the document here.
        decl_->prev = next_ ? next_->prev : parent->last;
        if (decl_->prev)
            decl_->prev->next = decl_;
        else
            parent->children = decl_;
        if (next_)
            next_->prev = decl_;
        else
            parent->last = decl_;
    }
    // A copy would link the same node into the document a second time.
    DeclarationAside(const DeclarationAside&) = delete;
    DeclarationAside& operator=(const DeclarationAside&) = delete;

private:
    xmlDocPtr doc_;
    xmlNodePtr decl_ = nullptr;
    xmlNodePtr next_ = nullptr;
};

}  // namespace

struct XslTemplate::Impl {
    // Owned, along with the document copy it was compiled from; null until a compile succeeds.
    xsltStylesheetPtr style = nullptr;
    // Kept for the runs, so document() reads under the same rules as the includes did.
    Access access;
    TransformBounds bounds;
    ~Impl() {
        if (style) xsltFreeStylesheet(style);
    }
};

XslTemplate::XslTemplate() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
XslTemplate::~XslTemplate() = default;
XslTemplate::XslTemplate(XslTemplate&&) noexcept = default;
XslTemplate& XslTemplate::operator=(XslTemplate&&) noexcept = default;

// A moved-from template has no impl_ and reads as not compiled.
bool XslTemplate::isCompiled() const { return impl_ && impl_->style; }

void XslTemplate::setBounds(const TransformBounds& bounds) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    impl_->bounds = bounds;
}

void XslTemplate::compile(const Document& stylesheet) {
    Access access;
    std::string url = stylesheet.url();
    if (!url.empty() && !location::isNetwork(url)) access.fileRoot = location::folderOf(url);
    compile(stylesheet, access);
}

void XslTemplate::compile(const Document& stylesheet, const Access& access) {
    detail::ensureInit();
    if (!impl_) impl_ = std::make_unique<Impl>();
    // The old style sheet goes before the new one is checked, so a failed compile leaves the
    // template uncompiled.
    if (impl_->style) {
        xsltFreeStylesheet(impl_->style);
        impl_->style = nullptr;
    }
    xmlDocPtr source = reinterpret_cast<xmlDocPtr>(NodeAccess::raw(stylesheet));
    if (!source || !xmlDocGetRootElement(source))
        throw ComError(err::Fail, "platform.xml", "The style sheet is not loaded.");

    // libxslt owns the document it compiles; it gets a copy, without the declaration node.
    xmlDocPtr copy = xmlCopyDoc(source, 1);
    if (!copy) throw ComError(err::Fail, "platform.xml", "Out of memory while compiling the style sheet.");
    for (xmlNodePtr c = copy->children; c; c = c->next)
        if (isDeclaration(c)) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            break;
        }

    detail::ResourceScope scope(access);
    detail::ErrorSink sink;
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    // libxslt can return a style sheet and still have counted errors in it, so both are tested.
    // Such a style sheet owns the copy and frees it with itself.
    if (!style || style->errors > 0) {
        if (style)
            xsltFreeStylesheet(style);
        else
            xmlFreeDoc(copy);  // on failure the caller keeps the document
        fail("The style sheet does not compile.", sink);
    }
    impl_->style = style;
    impl_->access = access;
}

std::string XslTemplate::transform(const Document& input,
                                   const std::vector<std::pair<std::string, std::string>>& parameters) const {
    if (!isCompiled()) throw ComError(err::Fail, "platform.xml", "The style sheet is not compiled.");
    xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(NodeAccess::raw(input));
    if (!doc || !xmlDocGetRootElement(doc)) throw ComError(err::Fail, "platform.xml", "The input document is not loaded.");

    detail::ResourceScope scope(impl_->access);
    detail::ErrorSink sink;
    // The destructor puts the node back on each way out, throws included.
    DeclarationAside aside(doc);
    xsltTransformContextPtr ctxt = xsltNewTransformContext(impl_->style, doc);
    if (!ctxt) fail("The transformation could not be started.", sink);
    xsltSetCtxtSecurityPrefs(detail::securityPrefs(), ctxt);
    xsltSetTransformErrorFunc(ctxt, &sink, &detail::ErrorSink::genericHandler);

    // The last value of a name counts; names keep the order of their first mention.
    std::vector<std::string> order;
    std::map<std::string, std::string> values;
    for (auto& [name, value] : parameters) {
        if (name.empty()) continue;
        // Given a=1, b=2, a=3, order holds a, b and a is passed once, as 3.
        if (!values.count(name)) order.push_back(name);
        values[name] = value;
    }
    for (auto& name : order) xsltQuoteOneUserParam(ctxt, toXml(name), toXml(values[name]));

    const TransformBounds& b = impl_->bounds;
    const std::uint64_t inputBytes = documentBytes(doc);
    // The division tests for overflow before multiplying, and a factor of 0 leaves the allowance
    // alone to count. With the defaults, 1000 input bytes scale to 64000 and the 64 MB allowance
    // wins; 2 MB scale to 128 MB, which then is the bound.
    const std::uint64_t scaled = b.factor != 0 && inputBytes > UINT64_MAX / b.factor ? UINT64_MAX : inputBytes * b.factor;
    detail::TransformBound bound(ctxt, std::max(b.allowance, scaled), b.time);
    xmlDocPtr result = xsltApplyStylesheetUser(impl_->style, doc, nullptr, nullptr, nullptr, ctxt);
    // A stopped or failed run can still hand back a partial tree, so the state is checked as well.
    bool failed = !result || ctxt->state != XSLT_STATE_OK;
    // The bound was built on ctxt, so it is released while the context still exists.
    bound.release();
    xsltFreeTransformContext(ctxt);
    // Asked before the general failure, since a run stopped by its bound also counts as failed and
    // would lose its specific error number.
    if (auto why = bound.exceeded()) {
        if (result) xmlFreeDoc(result);
        failBound(*why);
    }
    if (failed) {
        if (result) xmlFreeDoc(result);
        fail("The transformation failed.", sink);
    }
    std::string out;
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (buf) {
        xsltSaveResultTo(buf, result, impl_->style);
        const xmlChar* content = xmlOutputBufferGetContent(buf);
        // Copied before the close, which frees the buffer's content.
        if (content && !bound.exceeded()) out.assign(reinterpret_cast<const char*>(content), xmlOutputBufferGetSize(buf));
        xmlOutputBufferClose(buf);
    }
    xmlFreeDoc(result);
    if (auto why = bound.exceeded()) failBound(*why);
    return out;
}

std::string transformNode(const Document& input, const Document& stylesheet) {
    // A fresh template per call: the style sheet is compiled each time, with default bounds and no
    // parameters.
    XslTemplate t;
    t.compile(stylesheet);
    return t.transform(input);
}

}  // namespace platform::xml
