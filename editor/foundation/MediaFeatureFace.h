// MediaFeatureFace.h - what the editor control needs of the media feature ("mediafiles"): the
// media record it hands to page scripts. The media folder's feature implements it; the control
// finds the feature in its collection and views it through this face.
#pragma once

#include "platform/com/Variant.h"

namespace scrivane {

class IMediaFeature {
public:
    virtual ~IMediaFeature() = default;
    // The feature's media record (its base location brought up to date first).
    virtual platform::com::ObjectRef MediaFileObject() = 0;
};

}  // namespace scrivane
