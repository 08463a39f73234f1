// PassedOver.cpp - telling a failure that is passed over.
#include "platform/com/PassedOver.h"

#include <cstdio>
#include <exception>

#include "platform/com/ComError.h"

namespace platform::com {

namespace {

// Turns the exception being handled into text by rethrowing it and catching it by type, so a bare
// throw with no current exception would end in std::terminate. passOver takes its text from
// caughtText and puts both parts through oneLine before writing.
std::string oneLine(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High four bits first, then the low: a line feed, 10, becomes \x0a. Bytes from 0x80
            // up pass unchanged, which keeps UTF-8 intact.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string caughtText() {
    try {
        throw;
    } catch (const ComError& e) {
        return "error " + std::to_string(e.number()) + ": " + e.description();
    } catch (const std::exception& e) {
        return e.what();
    } catch (const ResponseEnd&) {
        return "the end of the response";
    } catch (...) {
        return "an exception of unknown type";
    }
}

void passOver(std::string_view why) {
    try {
        throw;
    } catch (const ResponseEnd&) {
        throw;
    } catch (...) {
        const std::string line = "passed over: " + oneLine(why) + ": " + oneLine(caughtText()) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

}  // namespace platform::com
