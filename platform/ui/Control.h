// Control.h - the headless model of a dialog form and its controls, as far as localizing needs it.
//
// A control may lack any of Caption, Tag and Font (a timer has no caption, a line no font); the
// model says which it has with std::optional and a null font. Controls that share one Font object
// change together, as controls given the same font object do.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int charset = 1;  // the platform's character-set number (1: default)
};

class Control {
public:
    virtual ~Control() = default;
    std::string name;                    // Name
    std::optional<std::string> caption;  // Caption; nullopt: the control has none
    std::optional<std::string> tag;      // Tag
    std::shared_ptr<Font> font;          // Font; null: the control has none
};

class Form : public Control {
public:
    // Controls, in the order of the form's Controls collection.
    std::vector<std::shared_ptr<Control>> controls;
};

}  // namespace platform::ui
