// FontList.h - the names of the fonts the screen offers: the fonts installed on the machine, as
// the desktop lists them (the Qt binding asks Qt's font database, which reads fontconfig).
// Programs without a desktop, and tests, use a fixed list.
#pragma once

#include <string>
#include <vector>

namespace platform::ui {

class FontList {
public:
    virtual ~FontList() = default;
    // Every font family name, each once, in no particular order.
    virtual std::vector<std::string> Names() const = 0;
};

class FixedFontList : public FontList {
public:
    explicit FixedFontList(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> Names() const override { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace platform::ui
