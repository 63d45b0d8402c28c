/*
 * Builds the runtime's errors from a number and a text, and supplies the standard text where the
 * caller gives none. The number and the text are kept apart from the combined message, so a trap
 * can test the one and show the other.
 */
#include "HostError.h"

#include <utility>

namespace lustrin {

// The lookup is static, so it can run before any part of the object exists.
HostError::HostError(int number) : HostError(number, standard_description(number)) {}

// The base class is built first and copies the text, so moving it into the member afterwards loses
// nothing. HostError(6) gives what() as "6: Overflow".
HostError::HostError(int number, std::string description)
    : std::runtime_error(std::to_string(number) + ": " + description),
      m_number(number),
      m_description(std::move(description)) {}

// The base still composes "440: ..." but what() is overridden to return the message without it.
HandlerError::HandlerError(std::string message, std::string handler)
    : HostError(err::Automation, std::move(message)), m_handler(std::move(handler)) {}

std::string HostError::standard_description(int number) {
    switch (number) {
        case err::InvalidCall:
            return "Invalid procedure call or argument";
        case err::Overflow:
            return "Overflow";
        // Numbers written out in this switch have no constant in `err`.
        case 7:
            return "Out of memory";
        case err::SubscriptOutOfRange:
            return "Subscript out of range";
        case err::TypeMismatch:
            return "Type mismatch";
        case err::FileNotFound:
            return "File not found";
        case err::PermissionDenied:
            return "Permission denied";
        case 91:
            return "Object variable or With block variable not set";
        case err::NoSuchElement:
            return "Control array element doesn't exist";
        case err::InvalidPropertyValue:
            return "Invalid property value";
        case 360:
            return "Object already loaded";
        case 362:
            return "Can't unload controls created at design time";
        case err::PathFileAccess:
            return "Path/File access error";
        case 383:
            return "Property is read-only";
        case 394:
            return "Property is write-only";
        case err::ObjectRequired:
            return "Object required";
        case err::CantCreateObject:
            return "Can't create object";
        case err::NotSupported:
            return "Object doesn't support this property or method";
        case err::Automation:
            return "Automation error";
        case 450:
            return "Wrong number of arguments or invalid property assignment";
        case err::InvalidPicture:
            return "Invalid picture";
        default:
            // Unlisted numbers are valid too: the error keeps its own number under this general
            // text.
            return "Application-defined or object-defined error";
    }
}

}  // namespace lustrin
