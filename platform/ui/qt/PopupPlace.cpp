// PopupPlace.cpp - the place named for the popups, one at a time on the window thread.
#include "platform/ui/qt/PopupPlace.h"

namespace platform::ui::qt {
namespace {
std::optional<QPoint>& named() {
    static std::optional<QPoint> place;
    return place;
}
}  // namespace

PopupPlace::PopupPlace(QPoint global) : before_(named()) { named() = global; }

PopupPlace::~PopupPlace() { named() = before_; }

std::optional<QPoint> PopupPlace::current() { return named(); }

}  // namespace platform::ui::qt
