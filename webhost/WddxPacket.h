// WddxPacket.h - a WDDX packet of one recordset, the form in which a page hands the editor its
// lists (pictures, links) through the control's WDDX property.
//
// Each field is written in the order it was added as "<field name='NAME'>" with one item per row:
// text as "<string>" with "&", "<" and ">" written as entities and control characters as blanks
// (so no value can end an item or a field early), whole numbers as "<number>". Field names are the
// caller's own constants and are written as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace webhost {

class WddxRecordset {
public:
    void addStringField(std::string name, std::vector<std::string> values);
    void addNumberField(std::string name, std::vector<std::int64_t> values);
    // The whole packet; its row count is the length of the longest field.
    std::string packet() const;

private:
    struct Field {
        std::string name;
        std::vector<std::string> items;  // already written as "<string>...</string>" or "<number>...</number>"
    };
    std::vector<Field> fields_;
};

}  // namespace webhost
