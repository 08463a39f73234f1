// FeatureCollection.h - CFeatureCollection: the loaded features in load order, and the road of a
// command and of a status query through them.
//
// A command goes to every feature in load order, by reference, with no early stop; when none
// claims it, FeatureOnExecCommand carries it on (the control passes it to the page as
// onexeccommand). A status query asks the features from the last loaded to the first and the
// first non-zero state wins. The collection holds its features; the framework is only borrowed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Feature.h"
#include "platform/com/EventSource.h"

namespace scrivane {

class CFeatureCollection : public IFeature {
public:
    // Raised by ExecCommand when no feature claimed the command, with the values as changed.
    platform::com::EventSource<const std::string&, const std::string&, std::int32_t> FeatureOnExecCommand;

    // Keeps the hub, which every feature added later is attached to.
    void Init(CFramework* framework) { framework_ = framework; }

    // Attaches the feature, then appends it under the key (none when empty). A key already there
    // raises 457 and the feature is not added.
    std::shared_ptr<IFeature> Add(const std::shared_ptr<IFeature>& feature, const std::string& key);
    // Counted from 1; nothing for an index or key that is not there.
    std::shared_ptr<IFeature> Item(std::int32_t index) const;
    std::shared_ptr<IFeature> Item(const std::string& key) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(features_.size()); }
    // Removes without TerminateReferences; an index out of range raises 9, a missing key 5.
    void Remove(std::int32_t index);
    void Remove(const std::string& key);
    // Removes every feature; never raises.
    void Clear();
    // Every feature gets TerminateReferences in load order, then the list is emptied.
    void TerminateFeatures();
    bool FeatureExists(const std::string& name) const { return Item(name) != nullptr; }
    std::shared_ptr<IFeature> FeatureByName(const std::string& name) const { return Item(name); }

    // An empty name answers COMMAND_ENABLED and asks nobody; otherwise the last feature's answer.
    // A feature that fails is passed over.
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    // Errors of a feature reach the caller.
    std::int32_t QueryStatus(std::string& command) override;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<IFeature> feature;
    };
    std::vector<Entry>::const_iterator find(const std::string& key) const;

    CFramework* framework_ = nullptr;
    std::vector<Entry> features_;
};

}  // namespace scrivane
