// XPath.cpp - selectNodes and selectSingleNode over libxml2's XPath 1.0 engine.
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/com/ComError.h"
#include "platform/xml/Node.h"
#include "platform/xml/XmlInternal.h"

namespace platform::xml {

using detail::NodeAccess;
using detail::toXml;
using platform::com::ComError;

// Paths start from this node, so a relative path such as "item/name" searches below it, and
// prefixes resolve through the tree's selectionNamespaces. An empty node gives an empty list
// instead of an error.
NodeList Node::selectNodes(std::string_view xpath) const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if (!n) return {};
    // Must exist before the evaluation, so that the library's messages about a bad expression are
    // there for the exception text.
    detail::ErrorSink sink;
    std::string expr(xpath);
    xmlXPathContextPtr ctx = xmlXPathNewContext(tree_->doc);
    if (!ctx) throw ComError(err::XPath, "platform.xml", "Out of memory while evaluating an XPath expression.");
    ctx->node = n;
    for (auto& [prefix, uri] : tree_->selectionNamespaces) xmlXPathRegisterNs(ctx, toXml(prefix), toXml(uri));
    xmlXPathObjectPtr result = xmlXPathEvalExpression(toXml(expr), ctx);
    xmlXPathFreeContext(ctx);
    if (!result) {
        std::string why = sink.messages();
        throw ComError(err::XPath, "platform.xml",
                       "The XPath expression is not valid: " + expr + (why.empty() ? "" : "\r\n" + why));
    }
    // An expression such as count(item) is valid but yields a number. The result is freed by hand
    // before the throw, since no destructor does it.
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        throw ComError(err::XPath, "platform.xml", "The XPath expression does not select nodes: " + expr);
    }
    std::vector<Node> nodes;
    // A null node set means nothing matched, which leaves the list empty.
    if (xmlNodeSetPtr set = result->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr found = set->nodeTab[i];
            // Namespace nodes are libxml2 records of their own, not tree nodes.
            if (!found || found->type == XML_NAMESPACE_DECL) continue;
            nodes.push_back(NodeAccess::make(tree_, found));
        }
    }
    xmlXPathFreeObject(result);
    return NodeAccess::selection(std::move(nodes));
}

// Evaluates the whole expression and then takes the first node, so it throws in the same cases as
// selectNodes.
Node Node::selectSingleNode(std::string_view xpath) const { return selectNodes(xpath).item(0); }

}  // namespace platform::xml
