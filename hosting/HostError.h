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

}  // namespace lustrin
