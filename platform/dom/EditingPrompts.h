// EditingPrompts.h - the editing component's own dialogs, as the component asks for them: the
// font of the selected text (command 5009), a picture and a link when the commands 5017 and 5016
// run without their value, and the properties of the selected object (5052).
//
// The component fills a request from the document, the host's prompts show it to the user, and
// the component writes an accepted answer back as one undo step. Without prompts the commands
// that need one report themselves disabled. Values are the document's own texts: a size is the
// FONT size 1 to 7 (0 not set), a colour "#RRGGBB" or a name ("" not set), a number -1 not set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::dom {

struct FontPrompt {
    std::string face;
    std::int32_t size = 0;
    std::string color;
    bool bold = false, italic = false, underline = false, strikethrough = false;
};

struct ImagePrompt {
    std::string src, alt, align;
    std::int32_t border = -1, hspace = -1, vspace = -1, width = -1, height = -1;
    bool editing = false;  // an existing picture is edited (else one is inserted)
};

struct LinkPrompt {
    std::string url;
    std::string target;
};

// Any other selected object: its tag and attributes in document order, given back as edited.
struct ElementPrompt {
    std::string tagName;
    std::vector<std::pair<std::string, std::string>> attributes;
};

class EditingPrompts {
public:
    virtual ~EditingPrompts() = default;
    // Each answers true when the user accepted (the request then holds the answer).
    virtual bool font(FontPrompt& request) = 0;
    virtual bool image(ImagePrompt& request) = 0;
    virtual bool link(LinkPrompt& request) = 0;
    virtual bool element(ElementPrompt& request) = 0;
};

}  // namespace platform::dom
