#pragma once

#include <stdexcept>
#include <string>

namespace lustrin {

// The runtime's trappable errors, by the numbers that hosts test for.
namespace err {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int NoSuchElement = 340;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ObjectRequired = 424;
inline constexpr int CantCreateObject = 429;
inline constexpr int NotSupported = 438;
inline constexpr int Automation = 440;
inline constexpr int InvalidPicture = 481;
}  // namespace err

// An error that the runtime defines: a number and a description. Everything a member fails with
// at run time travels as one of these; programming errors are assertions instead.
class HostError : public std::runtime_error {
public:
    // Uses the runtime's standard description of `number`.
    explicit HostError(int number);
    HostError(int number, std::string description);

    int number() const { return m_number; }
    const std::string& description() const { return m_description; }

    // The standard description of an error number ("Overflow" for 6), or "Application-defined
    // or object-defined error" for numbers the runtime does not name.
    static std::string standard_description(int number);

private:
    int m_number;
    std::string m_description;
};

// What a host's handler of an event failed with, as the object that raised the event receives
// it: error 440 with the handler's own message as its description, so that a control's trap
// handles it as any other error of the runtime. `handler` names the handler, for whoever shows
// the error when no control traps it (empty when the host has no name for it). what() is the
// message alone: a host that gets the error back from the call that caused the event sees it as
// its handler raised it.
class HandlerError : public HostError {
public:
    explicit HandlerError(std::string message, std::string handler = {});

    const std::string& handler() const { return m_handler; }
    const char* what() const noexcept override { return description().c_str(); }

private:
    std::string m_handler;
};

}  // namespace lustrin
