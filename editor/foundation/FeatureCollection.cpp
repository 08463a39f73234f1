// FeatureCollection.cpp - the feature list and the routing of commands and status queries.
#include "editor/foundation/FeatureCollection.h"

#include <exception>

#include "editor/foundation/Framework.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/ui/MessageLoop.h"
#include "platform/com/NoCase.h"

namespace scrivane {

namespace err = platform::com::err;

// Keeps the loaded features in load order and sends commands and status queries through them. Add
// attaches a feature to the framework and appends it; commands then walk the list forwards and
// status queries walk it backwards. Those walks, and the termination of the features, run over a
// copy of the list, because a feature may change the collection while it is being called. Lookups
// by key all rest on one case-blind search.
std::vector<CFeatureCollection::Entry>::const_iterator CFeatureCollection::find(const std::string& key) const {
    // Entries without a key are passed over, so an empty key finds nothing and any number of
    // features can be held without one.
    for (auto it = features_.begin(); it != features_.end(); ++it)
        if (!it->key.empty() && platform::com::iequals(it->key, key)) return it;
    return features_.end();
}

std::shared_ptr<IFeature> CFeatureCollection::Add(const std::shared_ptr<IFeature>& feature, const std::string& key) {
    if (!feature) throw platform::com::ComError(91, "Object variable or With block variable not set");
    // Init has to come first: the feature is handed framework_ as it stands, which is null until
    // then.
    feature->AttachFramework(framework_);
    if (!key.empty() && find(key) != features_.end())
        throw platform::com::ComError(457, "This key is already associated with an element of this collection");
    features_.push_back({key, feature});
    return feature;
}

std::shared_ptr<IFeature> CFeatureCollection::Item(std::int32_t index) const {
    if (index < 1 || index > Count()) return nullptr;
    // With three features, Item(3) reads slot 2, while Item(0) and Item(4) have already answered
    // null above.
    return features_[static_cast<std::size_t>(index - 1)].feature;
}

std::shared_ptr<IFeature> CFeatureCollection::Item(const std::string& key) const {
    auto it = find(key);
    return it == features_.end() ? nullptr : it->feature;
}

void CFeatureCollection::Remove(std::int32_t index) {
    if (index < 1 || index > Count()) throw platform::com::ComError(err::SubscriptOutOfRange, "Subscript out of range");
    // Later features move down one place: after Remove(1), the former second feature is Item(1).
    features_.erase(features_.begin() + (index - 1));
}

void CFeatureCollection::Remove(const std::string& key) {
    auto it = find(key);
    if (it == features_.end()) throw platform::com::ComError(err::InvalidProcedureCall, "Invalid procedure call or argument");
    features_.erase(it);
}

void CFeatureCollection::Clear() {
    // Pending window messages run before and after, so a feature being released still sees the
    // events meant for it; one at a time from the front, as it may raise events into us.
    auto pump = [this] {
        try {
            if (platform::ui::MessageLoop* loop = framework_ ? framework_->Loop() : nullptr) loop->DoEvents();
        } catch (const std::exception&) {
            platform::com::passOver("the pending window messages run later");
        }
    };
    pump();
    while (!features_.empty()) {
        // Taken out of the list before it is let go at the end of the pass, so a call back into
        // the collection no longer finds it.
        auto released = std::move(features_.front());
        features_.erase(features_.begin());
    }
    pump();
}

void CFeatureCollection::TerminateFeatures() {
    // The copy also keeps each feature alive until this function returns, which is after Clear has
    // emptied the list.
    auto loaded = features_;
    for (auto& entry : loaded) {
        try {
            entry.feature->TerminateReferences();
        } catch (const std::exception&) {
            platform::com::passOver("the other features are still terminated");
        }
    }
    Clear();
}

std::int32_t CFeatureCollection::ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) {
    if (cmdName.empty()) return COMMAND_ENABLED;
    bool unclaimed = true;
    std::int32_t result = FEATURE_NOT_HANDLED;
    // A copy: a feature may reload the features while it runs a command.
    auto loaded = features_;
    for (auto& entry : loaded) {
        try {
            result = entry.feature->ExecCommand(cmdName, text, data);
            // Only -1 counts as a claim, and result is overwritten by each feature that returns.
            // With answers 0, -1, 0 the event is not raised, yet the caller gets 0. A feature that
            // throws leaves the previous answer standing.
            if (result == FEATURE_HANDLED) unclaimed = false;
        } catch (const std::exception&) {
            platform::com::passOver("the command goes on to the other features");
        }
    }
    if (unclaimed) FeatureOnExecCommand.raise(cmdName, text, data);
    return result;
}

std::int32_t CFeatureCollection::QueryStatus(std::string& command) {
    auto loaded = features_;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        std::int32_t state = it->feature->QueryStatus(command);
        // Any non-zero state ends the search, COMMAND_NOSCRIPTING (-1) included.
        if (state != COMMAND_NOTSUPPORTED) return state;
    }
    return COMMAND_NOTSUPPORTED;
}

}  // namespace scrivane
