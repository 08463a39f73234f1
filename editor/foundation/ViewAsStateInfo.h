// ViewAsStateInfo.h - CViewAsStateInfo: which rendering of the document the editor shows, and of
// how much of it.
//
// The hub keeps one and resets it to WYSIWYG, whole document; only the view switch writes it.
#pragma once

#include <cstdint>

namespace scrivane {

// Quality: what is shown.
enum ViewQuality : std::int32_t {
    VIEW_WYSIWYG = 1,          // the editing surface
    VIEW_RAW = 2,              // raw HTML source (the Quick state)
    VIEW_MINIMAL = 3,          // source cleaned "minimal"
    VIEW_CLEANHTML = 4,        // source cleaned "cleanhtml"
    VIEW_XHTML = 5,            // source as XHTML
};

// Quantity: of what.
enum ViewQuantity : std::int32_t {
    VIEW_BODY = 1,   // the body only
    VIEW_WHOLE = 2,  // the whole document
};

class CViewAsStateInfo {
public:
    std::int32_t Quality() const { return quality_; }
    void Quality(std::int32_t lNewQuality) { quality_ = lNewQuality; }
    std::int32_t Quantity() const { return quantity_; }
    void Quantity(std::int32_t lNewQuantity) { quantity_ = lNewQuantity; }

private:
    std::int32_t quality_ = VIEW_WYSIWYG;
    std::int32_t quantity_ = VIEW_WHOLE;
};

}  // namespace scrivane
