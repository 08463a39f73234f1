// StylesheetFace.h - IStylesheet: what the standard feature uses of the apply-style helper, the
// list of style classes of the command cmdselstyle and the class at the selection.
//
// The helper belongs to the style-sheet code, which plugs its class in as
// CEditorClasses::Stylesheet; without one the style commands do nothing.
#pragma once

#include <string>

#include "platform/dom/Element.h"

namespace scrivane {

class CFramework;

class IStylesheet {
public:
    virtual ~IStylesheet() = default;
    virtual void Init(CFramework& framework) = 0;
    virtual void TerminateReferences() = 0;
    // Rebuilds the style list of cmdselstyle when the tags around the selection changed.
    virtual void RefreshStyleList(const platform::dom::ElementPtr& element) = 0;
    // The caption of the style class on the element or its nearest ancestor below BODY.
    virtual std::string StyleCaptionOf(const platform::dom::ElementPtr& element) = 0;
    virtual void ApplyStyle(std::string& style, std::string& result) = 0;
    virtual void RemoveStyle(const platform::dom::ElementPtr& element, std::string& result) = 0;
};

}  // namespace scrivane
