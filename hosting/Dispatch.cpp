/*
 * Builds the errors for calls that a bound member does not accept, each naming that member. The
 * functions return the error and leave the throwing to the dispatch table's entries.
 */
#include "Dispatch.h"

namespace lustrin::detail {

HostError no_such_call(const std::string& member, Call call) {
    switch (call) {
        case Call::Get:
            return HostError(394, "Property is write-only: '" + member + "'");
        case Call::Let:
        case Call::Set:
            return HostError(383, "Property is read-only: '" + member + "'");
        case Call::Method:
            break;
    }
    // Get, Let and Set have returned by now, so a Method call ends here.
    return not_supported(member);
}

HostError not_supported(const std::string& member) {
    return HostError(err::NotSupported,
                     HostError::standard_description(err::NotSupported) + ": '" + member + "'");
}

HostError wrong_argument_count(const std::string& member) {
    return HostError(450,
                     "Wrong number of arguments or invalid property assignment: '" + member + "'");
}

}  // namespace lustrin::detail
