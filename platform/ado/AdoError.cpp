// AdoError.cpp - standard texts of the data layer's errors.
#include "platform/ado/AdoError.h"

#include "platform/com/ComError.h"

namespace platform::ado {

namespace {
// A number without a case here, kProviderError among them, falls to the default text; engine
// failures go through raiseEngineError instead, which brings its own message.
std::string adoErrorText(std::int32_t number) {
    switch (number) {
    case adoerr::kInvalidArgument:
        return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
    case adoerr::kStreamOpen: return "File could not be opened.";
    case adoerr::kNoCurrentRecord:
        return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
               "current record.";
    case adoerr::kNotSupported: return "The operation requested is not supported by this recordset.";
    case adoerr::kItemNotFound:
        return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case adoerr::kDataConversion: return "Application uses a value of the wrong type for the current operation.";
    case adoerr::kObjectClosed: return "Operation is not allowed when the object is closed.";
    case adoerr::kObjectOpen: return "Operation is not allowed when the object is open.";
    default: return "Unspecified error";
    }
}
}  // namespace

// Only the end of the message is trimmed: breaks inside it stay, and a message of nothing but
// breaks and spaces leaves just the engine's name and ": ".
void raiseEngineError(std::string_view engine, std::string_view message) {
    // Engines end their messages with line breaks; the description is one clean line.
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // With engine "SQLite" and message "no such table: t\r\n", the source is "SQLite" and the
    // description "SQLite: no such table: t".
    throw com::ComError(adoerr::kProviderError, std::string(engine), std::string(engine) + ": " + text);
}

// The number is thrown unchanged even when it has no text of its own, so callers can still tell
// errors apart by it.
void raiseAdoError(std::int32_t number, std::string_view source, std::string_view detail) {
    std::string text = adoErrorText(number);
    // The view is copied into a string first because a string and a string_view cannot be joined
    // with + before C++26.
    if (!detail.empty()) text += " (" + std::string(detail) + ")";
    throw com::ComError(number, std::string(source), text);
}

}  // namespace platform::ado
