// ComError.cpp - standard runtime error texts and the member error wrapper.
#include "platform/com/ComError.h"

#include <exception>

namespace platform::com {

// Turns error numbers into the runtime's texts and failures into ComErrors. An error raised in a
// guarded body reaches rethrowAs, which keeps only its text: error 9 under the prefix "P" becomes
// 40000 with "P", a line break and "Subscript out of range". Nested wrappers therefore stack their
// prefixes, outermost first.
std::string standardText(std::int32_t number) {
    switch (number) {
    case err::InvalidProcedureCall: return "Invalid procedure call or argument";
    case err::Overflow: return "Overflow";
    case err::SubscriptOutOfRange: return "Subscript out of range";
    case err::TypeMismatch: return "Type mismatch";
    case err::FileNotFound: return "File not found";
    case err::PathNotFound: return "Path not found";
    case err::ObjectNotSet: return "Object variable or With block variable not set";
    case err::InvalidUseOfNull: return "Invalid use of Null";
    case err::CannotCreateObject: return "ActiveX component can't create object";
    case err::NotSupported: return "Object doesn't support this property or method";
    case err::DuplicateKey: return "This key is already associated with an element of this collection";
    default: return "Application-defined or object-defined error";
    }
}

void raise(std::int32_t number) { throw ComError(number, standardText(number)); }

void rethrowAs(const std::string& prefix) {
    std::string inner;
    try {
        // Throws the exception being handled once more, to sort it by type; with none being
        // handled this ends the program.
        throw;
    } catch (const ResponseEnd&) {
        throw;
    } catch (const ComError& e) {
        inner = e.description();
    } catch (const std::exception& e) {
        inner = e.what();
    } catch (...) {
        // Exceptions not derived from std::exception carry no text to read.
        inner = "Unknown error";
    }
    throw ComError(err::Application, prefix + "\r\n" + inner);
}

}  // namespace platform::com
