// ComSupport.h - what the cleaner's objects share: their error, argument and text conversions.
//
// The objects report failures as the COM error object did: a fixed English description, the
// raising class's ProgID as the source (or none), and the call's failure code DISP_E_EXCEPTION
// as the error number. Texts handed out are always valid UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/engine/Options.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace scrivane::cleaner::com {

// DISP_E_EXCEPTION, as a signed 32-bit error number.
inline constexpr std::int32_t kDispException = static_cast<std::int32_t>(0x80020009u);

[[noreturn]] void RaiseCleanerError(const std::string& description, const std::string& source = "");

// A missing argument counts as Empty.
const platform::com::Variant& Argument(const std::vector<platform::com::Variant>& args, std::size_t i);

// A COM Boolean written to an option: a Boolean as it is; a number only when it is -1 (True);
// a text as the runtime converts it to a Boolean.
bool OptionSwitch(const platform::com::Variant& value);

// Malformed UTF-8 bytes become U+FFFD.
std::string ValidText(std::string_view bytes);

// The printed document as text: UTF-8 output is read as UTF-8, every other encoding byte by byte
// in the Windows ANSI code page (1252), as the single-byte encodings were meant to be read.
std::string DocumentText(std::string_view bytes, CharEncoding encoding);

}  // namespace scrivane::cleaner::com
