// SpellCheckFace.h - ISpellCheckSettings: what the editor control uses of the spell check feature,
// the one reading of its settings once the features are loaded and the editing surface attached.
//
// The feature belongs to the editing commands, which plug it in as "spellcheck"; the control finds
// it through CFeatureCollection::SpellCheck.
#pragma once

namespace scrivane {

class ISpellCheckSettings {
public:
    virtual ~ISpellCheckSettings() = default;
    // Reads autostart, delay and langid; a value that does not convert raises 13 (type mismatch).
    virtual void ReadConfig() = 0;
};

}  // namespace scrivane
