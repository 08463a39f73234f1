// StyleBlock.h - CStyleBlock, the service "CStyleBlock": moves the document's STYLE elements
// between the head and the body of its HTML text.
//
// When the whole document is read, styleBlock gathers the head's STYLE elements and writes them
// back together where the last of them stood, or at the start of the body, and wraps the body's
// content in a DIV with the configured ID once in the object's life (its first gathering). When
// source text comes back into the editor, CopyStyleBlockInHead moves the body's STYLE elements to
// the end of the head. It works on text only and never fails: any trouble answers the document
// as it was given.
//
// Kept from the document's text as it was: the text between the head's end and the body's start
// tag, and every STYLE element of the head when no element was gathered. Never gathered: the
// empty "<STYLE></STYLE>" and the spell checker's disabled mark sheet, in either order of its
// two attributes.
#pragma once

#include <string>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/Service.h"

namespace scrivane {

class CFramework;

class CStyleBlock : public CServiceBase, public IStyleBlock {
public:
    void Init(CFramework*) {}

    void StyleBlockEnabled(bool on) override { enabled_ = on; }
    bool StyleBlockEnabled() override { return enabled_; }
    void StyleBlockID(const std::string& id) override { id_ = id; }
    const std::string& StyleBlockID() const { return id_; }
    void StyleInBody(bool on) override { inBody_ = on; }
    bool StyleInBody() const { return inBody_; }
    bool WrapperWritten() const { return wrapperWritten_; }

    // Does nothing and answers false.
    bool styleBlockStyle(CDhtmlEdit&) override { return false; }
    // The document with the head's STYLE elements gathered; unchanged when none was gathered (or
    // the document has no head, or no body end tag); "" when it has no body start tag.
    std::string styleBlock(const std::string& doc) override;
    // The document with the body's STYLE elements moved, in their order, to just before the
    // head's end tag; unchanged when the body has none or there is no head end tag.
    std::string CopyStyleBlockInHead(const std::string& doc);

    std::string ServiceName() const override;
    using CServiceBase::ServiceName;

private:
    bool enabled_ = false;
    bool inBody_ = false;
    std::string id_;
    bool wrapperWritten_ = false;
};

}  // namespace scrivane
