// DesktopKeys.cpp - the display's key codes named through its keyboard map.
#include "platform/ui/qt/DesktopKeys.h"

#ifdef VORPIX_XCB
#include <xcb/xcb.h>
#endif

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::ui::qt {

#ifdef VORPIX_XCB

namespace {

// The display's keyboard map: the key symbols of each key code, read once and again after the
// display says it changed.
class KeyboardMap {
public:
    // Built on first use and kept for the program's life, so DesktopKeyOf and
    // ReadDesktopKeyboardAgain work on the same map.
    static KeyboardMap& instance() {
        static KeyboardMap map;
        return map;
    }
    // Only marks the map stale: the display is asked at the next symbol(), so several changes in a
    // row cost one read.
    void changed() { read_ = false; }
    // The symbol of `code` on its unshifted (0) or shifted (1) level; 0 for none.
    std::uint32_t symbol(xcb_keycode_t code, int level) {
        if (!read_) read();
        // A code below min_ would make the index below wrap to a huge value; perCode_ is 0 after a
        // read that got no map.
        if (code < min_ || perCode_ == 0) return 0;
        // Each key code has perCode_ symbols in a row: with min_ 8 and perCode_ 7, code 38 starts
        // at (38 - 8) * 7 = 210.
        const std::size_t at = static_cast<std::size_t>(code - min_) * perCode_;
        if (at + perCode_ > symbols_.size()) return 0;
        // A key with nothing on its shifted level falls back to its unshifted symbol, so Shift
        // does not make it nameless.
        const std::uint32_t shifted = level == 1 && perCode_ > 1 ? symbols_[at + 1] : 0;
        return shifted ? shifted : symbols_[at];
    }

private:
    void read() {
        // Set before anything can fail: a failed read is not repeated at every key, and symbol()
        // gives 0 until changed() is called.
        read_ = true;
        symbols_.clear();
        perCode_ = 0;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        min_ = setup->min_keycode;
        // The usual range 8 to 255 gives 248, which fits the request's 8-bit count.
        const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        // Waits for the display's answer; with no place given for an error, a failure shows only
        // as a null reply.
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, min_, count), nullptr);
        if (!reply) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        // Copied because syms points into the reply, which is freed below.
        symbols_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        perCode_ = reply->keysyms_per_keycode;
        std::free(reply);
    }
    bool read_ = false;
    xcb_keycode_t min_ = 8;
    std::size_t perCode_ = 0;
    // One flat run of perCode_ symbols for each key code, starting at min_.
    std::vector<std::uint32_t> symbols_;
};

// The keys that type no character, by their X key symbol.
struct NamedKey {
    std::uint32_t symbol;
    int key;
    const char* text;
};
// Left and right modifier keys share one Qt key. Shift+Tab is Backtab where the map has 0xfe20 on
// Tab's shifted level, else Tab with the Shift modifier.
constexpr NamedKey kNamed[] = {
    {0xff0d, Qt::Key_Return, "\r"},    {0xff8d, Qt::Key_Enter, "\r"},   {0xff08, Qt::Key_Backspace, "\b"},
    {0xff09, Qt::Key_Tab, "\t"},       {0xfe20, Qt::Key_Backtab, ""},  {0xff1b, Qt::Key_Escape, "\x1b"},
    {0xffff, Qt::Key_Delete, "\x7f"},  {0xff63, Qt::Key_Insert, ""},   {0xff50, Qt::Key_Home, ""},
    {0xff57, Qt::Key_End, ""},         {0xff51, Qt::Key_Left, ""},     {0xff52, Qt::Key_Up, ""},
    {0xff53, Qt::Key_Right, ""},       {0xff54, Qt::Key_Down, ""},     {0xff55, Qt::Key_PageUp, ""},
    {0xff56, Qt::Key_PageDown, ""},    {0xffe1, Qt::Key_Shift, ""},    {0xffe2, Qt::Key_Shift, ""},
    {0xffe3, Qt::Key_Control, ""},     {0xffe4, Qt::Key_Control, ""},  {0xffe9, Qt::Key_Alt, ""},
    {0xffea, Qt::Key_Alt, ""},         {0xffeb, Qt::Key_Meta, ""},     {0xffec, Qt::Key_Meta, ""},
    {0xffe5, Qt::Key_CapsLock, ""},
};

// The character a key symbol types; 0 for none.
char32_t CharacterOf(std::uint32_t symbol) {
    // Latin-1 symbols equal their character codes; the gap leaves out control characters.
    if ((symbol >= 0x20 && symbol <= 0x7e) || (symbol >= 0xa0 && symbol <= 0xff)) return symbol;
    // Other Unicode characters are offset by 0x1000000: 0x10020ac is U+20AC, the euro sign.
    if (symbol >= 0x1000100 && symbol <= 0x110ffff) return symbol - 0x1000000;
    return 0;
}

}  // namespace

std::optional<DesktopKey> DesktopKeyOf(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event another client sent; without it both sorts compare alike.
    const std::uint8_t kind = event->response_type & ~0x80;
    // Not a key itself: it makes the map stale, and the next line returns none.
    if (kind == XCB_MAPPING_NOTIFY) KeyboardMap::instance().changed();
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return std::nullopt;
    // Press and release events have the same layout, so one type reads both.
    const auto* x = static_cast<const xcb_key_press_event_t*>(message);
    DesktopKey k;
    k.type = kind == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease;
    k.window = x->event;
    // The state is the one just before this event, so a modifier's own press does not show in it
    // yet; the named keys below correct that.
    if (x->state & XCB_MOD_MASK_SHIFT) k.modifiers |= Qt::ShiftModifier;
    if (x->state & XCB_MOD_MASK_CONTROL) k.modifiers |= Qt::ControlModifier;
    if (x->state & XCB_MOD_MASK_1) k.modifiers |= Qt::AltModifier;
    if (x->state & XCB_MOD_MASK_4) k.modifiers |= Qt::MetaModifier;
    KeyboardMap& map = KeyboardMap::instance();
    const std::uint32_t plain = map.symbol(x->detail, 0);
    const char32_t plainChar = CharacterOf(plain);
    const bool letter = plainChar && QChar::isLetter(plainChar);
    const bool shift = (x->state & XCB_MOD_MASK_SHIFT) != 0;
    // Caps Lock counts for letters alone: with it on, "1" stays "1". The unshifted symbol decides
    // what is a letter.
    const bool caps = letter && (x->state & XCB_MOD_MASK_LOCK);
    // Shift and Caps Lock cancel out on a letter: either alone picks level 1 ("A"), both together
    // level 0 ("a").
    const std::uint32_t symbol = map.symbol(x->detail, shift != caps ? 1 : 0);
    for (const NamedKey& n : kNamed)
        if (n.symbol == symbol) {
            k.key = n.key;
            k.text = QString::fromLatin1(n.text);
            // The modifier's own key holds it while pressed, as Qt reports it.
            const Qt::KeyboardModifier own = n.key == Qt::Key_Shift     ? Qt::ShiftModifier
                                             : n.key == Qt::Key_Control ? Qt::ControlModifier
                                             : n.key == Qt::Key_Alt     ? Qt::AltModifier
                                             : n.key == Qt::Key_Meta    ? Qt::MetaModifier
                                                                        : Qt::NoModifier;
            // Pressing Shift arrives without Shift in the state and gets it here; releasing it
            // arrives with Shift and loses it.
            if (own != Qt::NoModifier) k.modifiers.setFlag(own, k.type == QEvent::KeyPress);
            return k;
        }
    if (symbol >= 0xffbe && symbol <= 0xffc9) {  // F1 to F12
        // The symbols run in sequence as Qt's keys do: 0xffc0 - 0xffbe = 2 gives F3. The text
        // stays empty.
        k.key = Qt::Key_F1 + static_cast<int>(symbol - 0xffbe);
        return k;
    }
    const char32_t c = CharacterOf(symbol);
    // Ends here for a key without a symbol and for symbols outside the table and the character
    // ranges, dead keys among them.
    if (!c) return std::nullopt;
    const QString typed = QString::fromUcs4(&c, 1);
    // Qt names a letter's key by its capital: "c" gives 0x43, Qt::Key_C. With Ctrl its text
    // becomes 0x43 - 0x41 + 1 = 3.
    k.key = static_cast<int>(QChar::toUpper(c));
    // Ctrl with a letter types its control character, as the display's own keys do.
    if ((k.modifiers & Qt::ControlModifier) && c < 0x80 && QChar::isLetter(c))
        k.text = QString(QChar(static_cast<char16_t>(QChar::toUpper(c) - U'A' + 1)));
    else
        k.text = typed;
    return k;
}

void ReadDesktopKeyboardAgain() { KeyboardMap::instance().changed(); }

#else

// Built without xcb, both functions keep their signatures, so callers need no condition of their
// own.
std::optional<DesktopKey> DesktopKeyOf(const void*) { return std::nullopt; }
void ReadDesktopKeyboardAgain() {}

#endif

}  // namespace platform::ui::qt
