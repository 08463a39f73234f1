// AdoError.h - the error numbers the data layer raises, as the database access library numbers them.
//
// Every failure of the layer is a ComError. Errors of the engine itself (a statement it refuses,
// a connection it cannot make) carry kProviderError, the engine's name as source and the engine's
// own message as description; errors of the layer's objects carry the access library's numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ado {

namespace adoerr {
// The engine refused: its own message is the description.
inline constexpr std::int32_t kProviderError = -2147467259;      // 0x80004005
inline constexpr std::int32_t kInvalidArgument = -2146825287;    // 3001
inline constexpr std::int32_t kStreamOpen = -2146825286;         // 3002: file could not be opened
inline constexpr std::int32_t kNoCurrentRecord = -2146825267;    // 3021: BOF or EOF
inline constexpr std::int32_t kNotSupported = -2146825037;       // 3251: operation not allowed here
inline constexpr std::int32_t kItemNotFound = -2146825023;       // 3265: no field of that name
inline constexpr std::int32_t kDataConversion = -2146824867;     // 3421: value of the wrong type
inline constexpr std::int32_t kObjectClosed = -2146824584;       // 3704: object is closed
inline constexpr std::int32_t kObjectOpen = -2146824583;         // 3705: object is already open
}  // namespace adoerr

// Raises kProviderError with "<engine>: <message>".
[[noreturn]] void raiseEngineError(std::string_view engine, std::string_view message);
// Raises one of the layer's own errors with its standard text, followed by " (detail)" when given.
[[noreturn]] void raiseAdoError(std::int32_t number, std::string_view source, std::string_view detail = {});

}  // namespace platform::ado
