// ScanPictures.cpp - the scanning frames, drawn into 24-bit bitmaps in memory.
#include "editor/foundation/ScanPictures.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scrivane {

namespace {

constexpr int kWidth = 52, kHeight = 54;

struct Rgb {
    std::uint8_t r, g, b;
};

class Canvas {
public:
    Canvas() : pixels_(static_cast<std::size_t>(kWidth * kHeight), Rgb{212, 208, 200}) {}
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) pixels_[static_cast<std::size_t>(y * kWidth + x)] = c;
    }
    // Rows bottom-up, each padded to four bytes, as the bitmap format wants them.
    std::string bmp() const {
        const int row = (kWidth * 3 + 3) & ~3;
        const std::uint32_t imageSize = static_cast<std::uint32_t>(row * kHeight);
        std::string out;
        auto u16 = [&](std::uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
        auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
        out += "BM";
        u32(54 + imageSize); u16(0); u16(0); u32(54);
        u32(40); u32(kWidth); u32(kHeight); u16(1); u16(24); u32(0); u32(imageSize); u32(2835); u32(2835); u32(0); u32(0);
        for (int y = kHeight - 1; y >= 0; --y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb& p = pixels_[static_cast<std::size_t>(y * kWidth + x)];
                out += static_cast<char>(p.b);
                out += static_cast<char>(p.g);
                out += static_cast<char>(p.r);
            }
            out.append(static_cast<std::size_t>(row - kWidth * 3), '\0');
        }
        return out;
    }

private:
    std::vector<Rgb> pixels_;
};

}  // namespace

std::shared_ptr<const platform::ui::Picture> ScanFramePicture(int frame) {
    Canvas c;
    // The page with a folded look: a dark outline, white paper, grey lines of text.
    c.fill(9, 3, 43, 51, Rgb{64, 64, 64});
    c.fill(10, 4, 42, 50, Rgb{255, 255, 255});
    for (int line = 0; line < 9; ++line) {
        const int y = 9 + line * 4;
        const int width = (line % 3 == 2) ? 16 : 26;
        c.fill(14, y, 14 + width, y + 2, Rgb{150, 150, 150});
    }
    // The beam and the part of the page it has read.
    const int beam = 6 + (frame % kScanFrameCount) * 9;
    c.fill(10, 4, 42, beam, Rgb{220, 235, 255});
    for (int line = 0; line < 9; ++line) {
        const int y = 9 + line * 4;
        const int width = (line % 3 == 2) ? 16 : 26;
        if (y + 2 <= beam) c.fill(14, y, 14 + width, y + 2, Rgb{40, 80, 160});
    }
    c.fill(6, beam, 46, beam + 3, Rgb{0, 170, 60});
    auto picture = std::make_shared<platform::ui::Picture>();
    picture->data = c.bmp();
    return picture;
}

}  // namespace scrivane
