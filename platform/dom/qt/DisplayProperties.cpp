// DisplayProperties.cpp - the page's display rules and the classes that switch them.
#include "platform/dom/qt/DisplayProperties.h"

#include "platform/dom/EditingComponent.h"

namespace platform::dom::qt {
namespace {

// The rules, as the script of a page made by editingPageShell puts them into its head.
const char* kRules =
    "td:empty,th:empty{height:1.2em;min-width:1.5em}"
    "html.scrv-borders table,html.scrv-borders td,html.scrv-borders th{outline:1px dotted #7f7f7f;outline-offset:-1px}"
    "html.scrv-details a[name]:not([href])::before{content:'\\\\2693';font:bold 11px sans-serif;color:#1f4f9f;"
    "background:#fff4b8;border:1px solid #b89b2e;border-radius:2px;padding:0 2px;margin-right:1px}"
    "html.scrv-details span[ctagnomen][ctagtype]::before,html.scrv-details span[ctagnomen=NVLANGSRVR]::before{"
    "content:attr(ctagnomen);font:11px sans-serif;color:#5a3d00;background:#ffe9b0;border:1px solid #c79a3c;"
    "border-radius:2px;padding:0 2px;margin-right:2px}"
    "html.scrv-details span[ctagnomen=NVLANGSRVR]::before{content:'<% %>'}";

}  // namespace

std::string displayScript(const EditingComponent& component) {
    std::string s = "(function(){var s=document.getElementById('scrv-display');if(!s){s=document.createElement('style');"
                    "s.id='scrv-display';s.textContent=\"";
    s += kRules;
    s += "\";document.head.appendChild(s);}var c=document.documentElement.classList;";
    s += std::string("c.toggle('scrv-borders',") + (component.ShowBorders() ? "true" : "false") + ");";
    s += std::string("c.toggle('scrv-details',") + (component.ShowDetails() ? "true" : "false") + ");})();";
    return s;
}

}  // namespace platform::dom::qt
