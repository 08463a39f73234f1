// ScanPictures.h - the five frames of the message dialog's scanning animation: a page of text
// under a scanning beam that moves down one step per frame.
#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace scrivane {

inline constexpr int kScanFrameCount = 5;

// Frame 0 to 4 as an encoded bitmap, 52 by 54 pixels (the dialog's 780 by 810 twips).
std::shared_ptr<const platform::ui::Picture> ScanFramePicture(int frame);

}  // namespace scrivane
