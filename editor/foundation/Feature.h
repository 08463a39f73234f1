// Feature.h - IFeature, the one face through which the editor drives a feature, and the command
// states a feature answers.
//
// A feature is attached to the framework once, serves commands, states and context-menu entries,
// and ends with TerminateReferences, after which it holds nothing of the framework. The default
// members do nothing; ExecCommand and QueryStatus answer 0.
#pragma once

#include <cstdint>
#include <string>

namespace scrivane {

class CFramework;
class CConfigStore;
class CContextMenu;
class CTBCreator;

// The states of a command; the bits are 1 known, 2 available, 4 switched on, 8 mixed.
enum COMMAND_STATES : std::int32_t {
    COMMAND_NOTSUPPORTED = 0,
    COMMAND_DISABLED = 1,
    COMMAND_ENABLED = 3,
    COMMAND_LATCHED = 7,
    COMMAND_NINCHED = 11,
    COMMAND_NOSCRIPTING = -1,
};

// A feature's answer to a command it handled (the automation True) and to one it does not own.
inline constexpr std::int32_t FEATURE_HANDLED = -1;
inline constexpr std::int32_t FEATURE_NOT_HANDLED = 0;

class IFeature {
public:
    virtual ~IFeature() = default;

    // Keep the framework, listen to its events, read the feature's settings, register services.
    virtual void AttachFramework(CFramework* framework);
    // -1 for a command handled, 0 (changing nothing) for one the feature does not own. The three
    // values may be changed; later features and the page see the changes.
    virtual std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data);
    // Add the entries of the feature's own commands.
    virtual void AddContextMenu(CContextMenu* contextMenu);
    // The state of one command; COMMAND_NOTSUPPORTED when the feature does not own it.
    virtual std::int32_t QueryStatus(std::string& command);
    // Not called by the editor: states are set on the framework's StatusChanged instead.
    virtual void UpdateStatus(CTBCreator* menus);
    // Release the framework and everything obtained through it; stop listening to its events.
    virtual void TerminateReferences() {}
};

// What a feature with a configuration of its own may offer beside IFeature: given the store it
// would read, it may hand back its own. The collection asks for it at run time
// (LoadFeatureWithConfig); a feature without it keeps the store it is given.
class ICustomConfig {
public:
    virtual ~ICustomConfig() = default;
    virtual void UseCustomConfig(CConfigStore*& config) = 0;
};

}  // namespace scrivane
