// Forum.h - the discussion forum module (vorpix_3_1.Forum): the forums of a website, the
// reaction tree of a topic, the administration's tree script and publishing.
//
// getReactionTree draws a topic and its online reactions as nested lines with tree images, the
// date, a new mark for entries within the forum's hot period and one highlighted reaction; titles
// are HTML-encoded. Its mode "L" (the default) reads the forum's live row, any other the design
// row; the mode is upper-cased but not trimmed.
//
// publish copies one forum (forumId > 0, which must belong to the website given) or every forum
// of a website from the design to the live table and removes the forums marked deleted with
// their topics and reactions: "" done, "-2" no such design forum, "-10" nobody logged in, "-3" the
// administrator lacks the edit right over the forums, "-99" failed and rolled back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cms/modules/ModuleFrame.h"

namespace vorpix {

class Forum : public ModuleFrame {
public:
    Forum();
    explicit Forum(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "Forum"; }
    // Members and properties by name (ModuleMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // Columns forum_id, forum_name (and forum_deleted for "D") and an empty last one, by name;
    // "" for a website without forums.
    platform::com::Variant getForumList(std::string_view site, std::string_view lang, std::string_view mode = "L");
    std::string getReactionTree(std::int16_t forumId, std::int16_t topicId, std::int16_t reactionId = 0,
                                std::string_view mode = "L");
    // The administration's reaction tree as one line of script in template markup.
    std::string getScript();
    std::string publish(std::int16_t forumId, std::string_view site, std::string_view lang);

private:
    std::string getNode(std::string_view reference, std::int16_t width, std::int16_t height);
    void redimLevels(std::int16_t depth);
    void iconDimensions();

    std::vector<int> levels_{0};
    std::int16_t iconWidth_ = 0, iconHeight_ = 0;
};

}  // namespace vorpix
