// PopupPlace.h - where the next popup menu shows when it was not asked for with the pointer.
//
// A menu opened with the keyboard (the Menu key) shows at the caret, not where the pointer
// happens to rest: the view that knows the caret names the place for the popup asked for then.
#pragma once

#include <QPoint>

#include <optional>

namespace platform::ui::qt {

// The place on the screen for the popups asked for while it lives; the one before again after.
class PopupPlace {
public:
    explicit PopupPlace(QPoint global);
    ~PopupPlace();
    PopupPlace(const PopupPlace&) = delete;
    PopupPlace& operator=(const PopupPlace&) = delete;

    // The place a popup shows at now, if one was named.
    static std::optional<QPoint> current();

private:
    std::optional<QPoint> before_;
};

}  // namespace platform::ui::qt
