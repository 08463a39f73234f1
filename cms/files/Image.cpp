// Image.cpp - the picture header reader: signatures, header fields and the JPEG marker walk.
//
// The whole file is read once (the results are the same as reading a few bytes per field); each
// field is taken on its own, so a field that lies past the end leaves only itself at 0.
#include "cms/files/Image.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

#include "cms/core/MemberTable.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::Variant;

namespace {

using FileBytes = std::vector<unsigned char>;

// Finds out the kind and dimensions of a picture from its leading bytes. Setting the file name
// starts the probe: the old results are cleared, the extension is checked, the file is read into
// memory and its signature picks the branch that fetches the fields. The field readers answer
// nothing for a position outside the data, and the property getters only return what the last
// probe stored. Late-bound access reaches the same getters and setter through one member table.
std::optional<FileBytes> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    FileBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<unsigned> byteAt(const FileBytes& b, std::size_t at) {
    if (at >= b.size()) return std::nullopt;
    return b[at];
}

// A two-byte number taken as signed 16-bit: a high byte of 128 or more is not taken.
std::optional<double> word(const FileBytes& b, std::size_t at, bool bigEndian) {
    if (at + 1 >= b.size()) return std::nullopt;
    unsigned high = bigEndian ? b[at] : b[at + 1], low = bigEndian ? b[at + 1] : b[at];
    if (high >= 128) return std::nullopt;
    return high * 256.0 + low;
}

// In ASCII a small letter lies 32 above its capital, so 'G' (71) also accepts 103.
bool letter(unsigned char c, char upper) { return c == static_cast<unsigned char>(upper) || c == static_cast<unsigned char>(upper + 32); }

// The offset of the first start-of-frame marker (0xC0 to 0xC3) behind the first FF D8 FF.
std::optional<std::size_t> jpegFrame(const FileBytes& b) {
    std::size_t p = 0;
    for (;; ++p) {
        // This test also ends the search for an empty file, so the size is at least 3 when 1 is
        // taken from it below.
        if (p + 2 >= b.size()) return std::nullopt;
        if (b[p] == 255 && b[p + 1] == 216 && b[p + 2] == 255) break;
    }
    const std::size_t last = b.size() - 1;
    // Starts on the third byte, the FF that opens the first marker behind the start of the image.
    // The inner loop then skips any run of FF bytes, leaving i on the marker's code.
    std::size_t i = p + 2;
    while (i < last) {
        while (b[i] == 255 && i < last) ++i;
        if (b[i] >= 192 && b[i] <= 195) return i;
        // Both length bytes must lie inside the data before they are read.
        if (i + 2 > last) return std::nullopt;
        std::size_t length = b[i + 1] * 256u + b[i + 2];
        // A segment's length counts its own two bytes but not the marker code, hence the 1. With
        // the code at 3 and a length of 16 the next marker starts at 20. Even a length of 0 moves
        // on by one byte, so the walk ends.
        std::size_t next = i + length + 1;
        if (next > last) return std::nullopt;  // the segment runs past the end
        i = next;
    }
    return std::nullopt;
}

}  // namespace

void Image::resetImage() {
    filename_.clear();
    filetype_.clear();
    size_ = width_ = height_ = depth_ = 0;
}

// Whatever the probe throws ends here, and the reset drops fields already filled, so callers see
// either a finished probe or empty properties.
void Image::setFilename(std::string_view path) {
    try {
        probeImageFile(path);
    } catch (...) {
        resetImage();
    }
}

void Image::probeImageFile(std::string_view given) {
    resetImage();
    const std::string path = vb::Trim(given);
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return;
    // With a dot only in a folder name, as in "/a.b/file", this becomes "b/file", which matches no
    // known extension.
    const std::string ext = vb::LCase(path.substr(dot + 1));
    if (ext != "gif" && ext != "bmp" && ext != "jpg" && ext != "jpeg" && ext != "png") return;
    auto read = readAll(path);
    // The BMP test below reads two bytes without a check of its own and relies on this limit; the
    // GIF and PNG tests ask for three themselves.
    if (!read || read->size() < 2) return;
    const FileBytes& b = *read;

    auto set = [](double& field, std::optional<double> value) {
        if (value) field = *value;
    };
    // Computes 2 to the power of factor * (exponent + add): three JPEG components with factor 8
    // give 2^24 = 16777216.
    auto power = [](std::optional<unsigned> exponent, double factor, unsigned add = 0) -> std::optional<double> {
        if (!exponent) return std::nullopt;
        return std::pow(2.0, factor * (*exponent + add));
    };
    // Runs only after a signature has matched, so the file name stays empty for a file of no known
    // kind.
    auto recognised = [&](const char* type) {
        filename_ = path;
        filetype_ = type;
        size_ = static_cast<double>(b.size());
    };

    if (b.size() >= 3 && letter(b[0], 'G') && letter(b[1], 'I') && letter(b[2], 'F')) {
        recognised("GIF");
        set(width_, word(b, 6, false));
        set(height_, word(b, 8, false));
        // The low three bits hold the colour table's bits less one, so a value of 7 means 8 bits
        // and 256 colours.
        auto packed = byteAt(b, 10);
        set(depth_, power(packed ? std::optional<unsigned>(*packed & 7u) : std::nullopt, 1, 1));
    } else if (letter(b[0], 'B') && letter(b[1], 'M')) {
        recognised("BMP");
        set(width_, word(b, 18, false));
        set(height_, word(b, 22, false));
        set(depth_, power(byteAt(b, 28), 1));
    } else if (b.size() >= 3 && b[0] == 137 && letter(b[1], 'P') && letter(b[2], 'N')) {
        // Width and height are four-byte numbers with the high byte first, at 16 and 20; the reads
        // at 18 and 22 take their lower halves.
        recognised("PNG");
        set(width_, word(b, 18, true));
        set(height_, word(b, 22, true));
        auto bits = byteAt(b, 24), colour = byteAt(b, 25);
        if (bits && colour) {
            // The factor is the number of samples per pixel: one for grey or palette, three for
            // RGB, two for grey with alpha, four for RGB with alpha. At 8 bits, colour type 2
            // gives 2^24. An unknown type leaves the depth at 0.
            const int factor = *colour == 0 || *colour == 3 ? 1 : *colour == 2 ? 3 : *colour == 4 ? 2 : *colour == 6 ? 4 : 0;
            depth_ = factor == 0 ? 0 : std::pow(2.0, factor * double(*bits));
        }
    } else if (auto m = jpegFrame(b)) {
        // The frame offset points at the marker code. Two length bytes and one precision byte
        // follow, so the height comes first at +4, then the width at +6 and the component count at
        // +8.
        recognised("JPG");
        set(width_, word(b, *m + 6, true));
        set(height_, word(b, *m + 4, true));
        set(depth_, power(byteAt(b, *m + 8), 8));
    }
}

namespace {

// Built on the first use and shared by all Image objects, so the entries take the object as an
// argument and hold none themselves. Only filename has a setter.
const byname::MemberTable<Image>& members() {
    using Table = byname::MemberTable<Image>;
    auto number = [](double (Image::*read)() const) -> Table::Property {
        return {[read](Image& i) { return Variant((i.*read)()); }};
    };
    static const Table table(
        {}, {
                {"filename",
                 {[](Image& i) { return Variant(i.filename()); }, [](Image& i, const Variant& v) { i.setFilename(vb::TextOf(v)); }}},
                {"filetype", {[](Image& i) { return Variant(i.filetype()); }}},
                {"size", number(&Image::size)},
                {"width", number(&Image::width)},
                {"height", number(&Image::height)},
                {"depth", number(&Image::depth)},
            });
    return table;
}

}  // namespace

Variant Image::get(std::string_view name) { return members().get(*this, name); }
// Putting filename probes the file at once, so the other properties change with it.
void Image::put(std::string_view name, const Variant& value) { members().put(*this, name, value); }
Variant Image::call(std::string_view name, std::vector<Variant>& args) { return members().call(*this, name, args); }

}  // namespace vorpix
