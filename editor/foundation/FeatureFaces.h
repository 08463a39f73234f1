// FeatureFaces.h - the classes of the view-as and spell check features as the feature collection
// knows them: those features belong to later folders (the cleaning and the editing commands), so
// the collection checks a feature loaded under their names by the face each of them shows.
#pragma once

#include "editor/foundation/SpellCheckFace.h"

namespace scrivane {

// Shown by the view-as feature (CViewAs) and nothing else.
class IViewAsFace {
public:
    virtual ~IViewAsFace() = default;
};

}  // namespace scrivane
