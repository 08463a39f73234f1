// ComSupport.cpp - errors, switches and text conversions of the cleaner's objects.
#include "cleaner/com/ComSupport.h"

#include "cleaner/engine/InputStream.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace scrivane::cleaner::com {

using platform::com::Variant;
using platform::com::VarType;

// Turns what the cleaner and its callers hand over into the forms its COM objects share: failures
// become ComError exceptions, loose arguments and switches become definite values, and output
// bytes become UTF-8 text. DocumentText leaves UTF-8 output to ValidText and widens the other
// encodings itself.
void RaiseCleanerError(const std::string& description, const std::string& source) {
    throw platform::com::ComError(kDispException, source, description);
}

const Variant& Argument(const std::vector<Variant>& args, std::size_t i) {
    // Being static, it outlives the call, so the reference returned for a missing argument stays
    // valid.
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

bool OptionSwitch(const Variant& value) {
    switch (value.type()) {
    case VarType::Boolean: return value.asBool();
    case VarType::Integer: return value.asInteger() == -1;
    case VarType::Long: return value.asLong() == -1;
    case VarType::Double: return value.asDouble() == -1.0;
    case VarType::String: return platform::vb::CBool(value);
    default: return false;
    }
}

std::string ValidText(std::string_view bytes) { return platform::vb::utf8::sanitize(bytes); }

std::string DocumentText(std::string_view bytes, CharEncoding encoding) {
    if (encoding == CharEncoding::Utf8) return ValidText(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Going through unsigned char keeps 0xE9 at 233, where a signed char would give a negative
        // number.
        unsigned b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
            continue;
        }
        char32_t c = b;
        if (b <= 0x9F) {
            // The five codes the code page leaves undefined keep their own value.
            if (int mapped = Windows1252Char(static_cast<int>(b))) c = static_cast<char32_t>(mapped);
        }
        // 0xE9 goes out as the two bytes C3 A9, so the text can outgrow the size reserved above.
        platform::vb::utf8::append(out, c);
    }
    return out;
}

}  // namespace scrivane::cleaner::com
