#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace lustrin {

class Object;
class Picture;
using ObjectRef = std::shared_ptr<Object>;
// Pictures are shared by reference between elements and compared by identity.
using PictureRef = std::shared_ptr<const Picture>;

enum class VarType : std::uint8_t {
    Empty,
    Boolean,
    Integer,  // 16-bit signed
    Long,     // 32-bit signed
    Single,
    Double,
    String,  // UTF-8
    Object,
    Picture,
};

std::string_view var_type_name(VarType type);

// A 16-bit Boolean: True is -1, False 0; any non-zero value counts as True when tested.
struct VBool {
    std::int16_t raw = 0;
    constexpr VBool() = default;
    constexpr explicit VBool(bool b) : raw(b ? -1 : 0) {}
    static constexpr VBool from_raw(std::int16_t r) {
        VBool v;
        v.raw = r;
        return v;
    }
    constexpr explicit operator bool() const { return raw != 0; }
    friend constexpr bool operator==(VBool, VBool) = default;
};
inline constexpr VBool True{true};
inline constexpr VBool False{false};

// The runtime's value. Conversions follow the runtime: numbers go to the nearest integer with
// ties to even, a result that does not fit is error 6 (Overflow), a value of the wrong kind is
// error 13 (Type mismatch). All conversions throw HostError.
class Variant {
public:
    using Storage = std::variant<std::monostate, VBool, std::int16_t, std::int32_t, float, double,
                                 std::string, ObjectRef, PictureRef>;

    // User-provided, so that `Variant()` (every member that returns nothing) writes only the
    // empty tag instead of zeroing the whole value first.
    Variant() noexcept {}
    Variant(VBool b) : m_value(b) {}
    Variant(bool b) : m_value(VBool(b)) {}
    Variant(std::int16_t i) : m_value(i) {}
    Variant(std::int32_t l) : m_value(l) {}
    Variant(float f) : m_value(f) {}
    Variant(double d) : m_value(d) {}
    Variant(std::string s) : m_value(std::move(s)) {}
    Variant(std::string_view s) : m_value(std::string(s)) {}
    Variant(const char* s) : m_value(std::string(s)) {}
    Variant(ObjectRef o) : m_value(std::move(o)) {}
    Variant(PictureRef p) : m_value(std::move(p)) {}
    template <class T>
    requires std::is_base_of_v<Object, T> Variant(std::shared_ptr<T> o)
        : m_value(ObjectRef(std::move(o))) {}

    VarType type() const { return static_cast<VarType>(m_value.index()); }
    bool is_empty() const { return type() == VarType::Empty; }
    bool is_numeric() const;  // Boolean, Integer, Long, Single or Double
    const Storage& storage() const { return m_value; }

    // Conversions as the runtime does them.
    VBool to_boolean() const;  // numbers: non-zero is True; "True"/"False" texts; else 13
    // Integer and Long: ties to even; outside 16 or 32 bits: 6. A value that already has the
    // type is read in place, without a call into the library, as most late-bound lets pass.
    std::int16_t to_integer() const {
        if (const auto* i = std::get_if<std::int16_t>(&m_value)) return *i;
        return integer_from_other_type();
    }
    std::int32_t to_long() const {
        if (const auto* l = std::get_if<std::int32_t>(&m_value)) return *l;
        return long_from_other_type();
    }
    float to_single() const;  // outside float's range: 6
    double to_double() const;
    std::string to_string() const;  // numbers in the runtime's text (no leading blank), True/False
    ObjectRef to_object() const;    // Empty and non-objects: 424 (Object required)
    PictureRef to_picture() const;  // Empty gives no picture; a non-picture is 13

    // The value converted to `type` (the Empty type leaves it as it is).
    Variant converted_to(VarType type) const;

    // Same type and same value; objects and pictures by identity.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    std::int16_t integer_from_other_type() const;
    std::int32_t long_from_other_type() const;

    Storage m_value;
};

// Rounds to the nearest integer, ties to even, as the runtime's conversions do; error 6 when the
// result does not fit. NaN is error 6 too.
std::int16_t round_to_integer(double value);
std::int32_t round_to_long(double value);
// The Single nearest to `value`; error 6 beyond the largest Single (infinities too). NaN stays
// NaN, for the member that takes it to refuse.
float double_to_single(double value);

// The value as a Lua-like literal for logs: 50, -1, 2.5, "text", true/false, nil, <object>.
std::string variant_literal(const Variant& v);

}  // namespace lustrin
