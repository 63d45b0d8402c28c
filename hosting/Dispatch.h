#pragma once

#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "HostError.h"
#include "TypeInfo.h"
#include "Variant.h"

namespace lustrin {

// How a C++ type travels in a Variant. Members are declared with these types and the table
// below converts at the boundary, so member code only sees typed values.
template <class V>
struct VarTraits;
template <>
struct VarTraits<VBool> {
    static constexpr VarType type = VarType::Boolean;
    static VBool from(const Variant& v) { return v.to_boolean(); }
};
template <>
struct VarTraits<bool> {
    static constexpr VarType type = VarType::Boolean;
    static bool from(const Variant& v) { return bool(v.to_boolean()); }
};
template <>
struct VarTraits<std::int16_t> {
    static constexpr VarType type = VarType::Integer;
    static std::int16_t from(const Variant& v) { return v.to_integer(); }
};
template <>
struct VarTraits<std::int32_t> {
    static constexpr VarType type = VarType::Long;
    static std::int32_t from(const Variant& v) { return v.to_long(); }
};
template <>
struct VarTraits<float> {
    static constexpr VarType type = VarType::Single;
    static float from(const Variant& v) { return v.to_single(); }
};
template <>
struct VarTraits<double> {
    static constexpr VarType type = VarType::Double;
    static double from(const Variant& v) { return v.to_double(); }
};
template <>
struct VarTraits<std::string> {
    static constexpr VarType type = VarType::String;
    static std::string from(const Variant& v) { return v.to_string(); }
};
template <>
struct VarTraits<PictureRef> {
    static constexpr VarType type = VarType::Picture;
    static PictureRef from(const Variant& v) { return v.to_picture(); }
};
template <>
struct VarTraits<ObjectRef> {
    static constexpr VarType type = VarType::Object;
    static ObjectRef from(const Variant& v) { return v.to_object(); }
};
template <>
struct VarTraits<Variant> {
    static constexpr VarType type = VarType::Empty;
    static Variant from(const Variant& v) { return v; }
};

namespace detail {
HostError no_such_call(const std::string& member, Call call);
// Error 438 naming the member.
HostError not_supported(const std::string& member);
HostError wrong_argument_count(const std::string& member);
}  // namespace detail

// The late-bound face of a class T, declared once beside the class and bound to its typed
// members: type information (names, DISPIDs, slot order, events) and the calls by DISPID.
//
//     Dispatch<Progreso>("_Progreso", "__Progreso")
//         .field<&Progreso::MostrarPorcentaje>("MostrarPorcentaje", 1)
//         .property<&Progreso::Max, &Progreso::set_Max>("Max", 2);
//
// Members given as template arguments are called directly, and a small one is inlined into its
// thunk. The same declarations also take the member pointers as arguments,
// `.property("Max", 2, &Progreso::Max, &Progreso::set_Max)`; the thunk then reads the pointer from
// the entry and calls through it, which costs one indirect call more. Callables (property_fn,
// method_fn) stay std::function objects that the table keeps.
//
// Every entry holds, for each kind of call, the plain function that answers it: the member's
// thunk, or the error that the member gives to that call. A call by DISPID is one index and one
// call, and invoke decides nothing.
template <class T>
class Dispatch {
    template <class M>
    struct Stored;
    template <auto M>
    struct Fixed;

public:
    Dispatch(std::string interface_name, std::string event_interface_name = {})
        : m_info(std::move(interface_name), std::move(event_interface_name)) {}

    const TypeInfo& type_info() const { return m_info; }

    // A read-write property. Object and picture properties take both Let and Set.
    template <auto Getter, auto Setter>
    Dispatch&& property(std::string name, DispId id) && {
        return std::move(*this).bind_property(std::move(name), id, Getter, Setter, Fixed<Getter>{},
                                              Fixed<Setter>{});
    }
    template <class V, class S>
    Dispatch&& property(std::string name, DispId id, V (T::*getter)() const,
                        void (T::*setter)(S)) && {
        return std::move(*this).bind_property(std::move(name), id, getter, setter,
                                              Stored<decltype(getter)>{},
                                              Stored<decltype(setter)>{});
    }

    template <auto Getter>
    Dispatch&& property_get(std::string name, DispId id) && {
        return std::move(*this).bind_get(std::move(name), id, Getter, Fixed<Getter>{});
    }
    template <class V>
    Dispatch&& property_get(std::string name, DispId id, V (T::*getter)() const) && {
        return std::move(*this).bind_get(std::move(name), id, getter, Stored<decltype(getter)>{});
    }

    // A write-only property: it acts at once and stores nothing that can be read back.
    template <auto Setter>
    Dispatch&& property_let(std::string name, DispId id) && {
        return std::move(*this).bind_let(std::move(name), id, Setter, Fixed<Setter>{});
    }
    template <class S>
    Dispatch&& property_let(std::string name, DispId id, void (T::*setter)(S)) && {
        return std::move(*this).bind_let(std::move(name), id, setter, Stored<decltype(setter)>{});
    }

    // A public field, read and written as it is.
    template <auto Member>
    Dispatch&& field(std::string name, DispId id) && {
        return std::move(*this).bind_field(std::move(name), id, Member, Fixed<Member>{});
    }
    template <class V>
    Dispatch&& field(std::string name, DispId id, V T::*member) && {
        return std::move(*this).bind_field(std::move(name), id, member, Stored<decltype(member)>{});
    }

    // A method. Parameters declared as non-const references are by reference: their new values
    // are written back into the caller's arguments.
    template <auto Fn>
    Dispatch&& method(std::string name, DispId id, std::vector<std::string> param_names = {}) && {
        return std::move(*this).bind_method(std::move(name), id, Fn, Fixed<Fn>{},
                                            std::move(param_names));
    }
    template <class R, class... A>
    Dispatch&& method(std::string name, DispId id, R (T::*fn)(A...),
                      std::vector<std::string> param_names = {}) && {
        return std::move(*this).bind_method(std::move(name), id, fn, Stored<decltype(fn)>{},
                                            std::move(param_names));
    }

    // A property bound to callables, for members that have no getter and setter of their own
    // shape. V is the type that the property travels as.
    template <class V>
    Dispatch&& property_fn(std::string name, DispId id, std::function<V(T&)> getter,
                           std::function<void(T&, V)> setter = {}) && {
        using GetSrc = Stored<const std::function<V(T&)>*>;
        using SetSrc = Stored<const std::function<void(T&, V)>*>;
        Bound b;
        b.get = &get_callable<GetSrc>;
        b.first = GetSrc::bytes(keep(std::move(getter)));
        if (setter) {
            b.let = &let_callable<V, SetSrc>;
            b.second = SetSrc::bytes(keep(std::move(setter)));
        }
        return std::move(*this).add(std::move(name), id, MemberKind::Property, VarTraits<V>::type,
                                    b);
    }

    // A method bound to a callable that takes the raw arguments.
    Dispatch&& method_fn(std::string name, DispId id,
                         std::function<Variant(T&, std::span<Variant>)> fn,
                         std::vector<ParamInfo> params = {}) && {
        using Src = Stored<const std::function<Variant(T&, std::span<Variant>)>*>;
        Bound b;
        b.method = &call_callable<Src>;
        b.first = Src::bytes(keep(std::move(fn)));
        return std::move(*this).add(std::move(name), id, MemberKind::Method, VarType::Empty, b,
                                    std::move(params));
    }

    // An event of the event interface; raised by number through Object::raise_event.
    Dispatch&& event(std::string name, DispId id, std::vector<ParamInfo> params = {}) && {
        m_info.add_event(EventInfo{std::move(name), id, std::move(params)});
        return std::move(*this);
    }

    Variant invoke(T& self, DispId id, Call call, std::span<Variant> args) const {
        assert(std::size_t(call) < kCalls);
        // Negative DISPIDs turn into large ones and miss the direct table too.
        if (std::uint32_t(id) >= m_direct_count) return invoke_far(self, id, call, args);
        const Entry& e = m_direct[std::size_t(id)];
        return e.calls[std::size_t(call)](e, self, args);
    }

private:
    struct Entry;
    using Thunk = Variant (*)(const Entry&, T&, std::span<Variant>);
    // Room for one member pointer of T (every member function pointer of a class has one size,
    // and a data member pointer is no larger), or a pointer to a kept callable.
    using MemberBytes = std::array<unsigned char, sizeof(void (T::*)())>;
    static constexpr std::size_t kCalls = 4;  // Call::Get, Let, Set, Method

    struct Entry {
        std::array<Thunk, kCalls> calls{&unknown_member, &unknown_member, &unknown_member,
                                        &unknown_member};
        MemberBytes first{};   // the getter, the field, the method or its callable
        MemberBytes second{};  // the setter
        std::string name;
    };

    // What a declaration binds, before the calls that the member does not take are filled in.
    struct Bound {
        Thunk get = nullptr, let = nullptr, method = nullptr;
        MemberBytes first{}, second{};
    };

    // Where a thunk finds its member: in the entry's bytes, or in its own template argument.
    template <class M>
    struct Stored {
        static MemberBytes bytes(M member) {
            static_assert(sizeof(M) <= sizeof(MemberBytes) && std::is_trivially_copyable_v<M>);
            MemberBytes b{};
            std::memcpy(b.data(), &member, sizeof member);
            return b;
        }
        static M get(const MemberBytes& b) {
            M member;
            std::memcpy(&member, b.data(), sizeof member);
            return member;
        }
    };
    template <auto M>
    struct Fixed {
        static MemberBytes bytes(decltype(M)) { return {}; }
        static constexpr decltype(M) get(const MemberBytes&) { return M; }
    };

    template <class V, class S, class GetSrc, class SetSrc>
    Dispatch&& bind_property(std::string name, DispId id, V (T::*getter)() const,
                             void (T::*setter)(S), GetSrc, SetSrc) && {
        Bound b;
        b.get = &get_property<GetSrc>;
        b.let = &let_property<S, SetSrc>;
        b.first = GetSrc::bytes(getter);
        b.second = SetSrc::bytes(setter);
        return std::move(*this).add(std::move(name), id, MemberKind::Property,
                                    VarTraits<std::remove_cvref_t<S>>::type, b);
    }
    template <class V, class Src>
    Dispatch&& bind_get(std::string name, DispId id, V (T::*getter)() const, Src) && {
        Bound b;
        b.get = &get_property<Src>;
        b.first = Src::bytes(getter);
        return std::move(*this).add(std::move(name), id, MemberKind::Property,
                                    VarTraits<std::remove_cvref_t<V>>::type, b);
    }
    template <class S, class Src>
    Dispatch&& bind_let(std::string name, DispId id, void (T::*setter)(S), Src) && {
        Bound b;
        b.let = &let_property<S, Src>;
        b.second = Src::bytes(setter);
        return std::move(*this).add(std::move(name), id, MemberKind::Property,
                                    VarTraits<std::remove_cvref_t<S>>::type, b);
    }
    template <class V, class Src>
    Dispatch&& bind_field(std::string name, DispId id, V T::*member, Src) && {
        Bound b;
        b.get = &get_field<Src>;
        b.let = &let_field<V, Src>;
        b.first = Src::bytes(member);
        return std::move(*this).add(std::move(name), id, MemberKind::Field, VarTraits<V>::type, b);
    }
    template <class R, class... A, class Src>
    Dispatch&& bind_method(std::string name, DispId id, R (T::*fn)(A...), Src,
                           std::vector<std::string> param_names) && {
        Bound b;
        b.method = &call_method<Src, R, A...>;
        b.first = Src::bytes(fn);
        std::vector<ParamInfo> params = {
            ParamInfo{{}, VarTraits<std::remove_cvref_t<A>>::type, is_by_ref<A>()}...};
        for (std::size_t i = 0; i < params.size() && i < param_names.size(); ++i)
            params[i].name = param_names[i];
        VarType result = VarType::Empty;
        if constexpr (!std::is_void_v<R>) result = VarTraits<std::remove_cvref_t<R>>::type;
        return std::move(*this).add(std::move(name), id, MemberKind::Method, result, b,
                                    std::move(params));
    }

    // No property or field takes index arguments: a get takes none and a let exactly its value.
    // Any other count is error 450, as it is for a method, rather than arguments dropped.
    static const Variant& let_value(const Entry& e, std::span<Variant> a) {
        if (a.size() != 1) throw detail::wrong_argument_count(e.name);
        return a.front();
    }
    static void no_arguments(const Entry& e, std::span<Variant> a) {
        if (!a.empty()) throw detail::wrong_argument_count(e.name);
    }

    template <class Src>
    static Variant get_property(const Entry& e, T& self, std::span<Variant> a) {
        no_arguments(e, a);
        return Variant((self.*Src::get(e.first))());
    }
    template <class S, class Src>
    static Variant let_property(const Entry& e, T& self, std::span<Variant> a) {
        (self.*Src::get(e.second))(VarTraits<std::remove_cvref_t<S>>::from(let_value(e, a)));
        return Variant();
    }
    template <class Src>
    static Variant get_field(const Entry& e, T& self, std::span<Variant> a) {
        no_arguments(e, a);
        return Variant(self.*Src::get(e.first));
    }
    template <class V, class Src>
    static Variant let_field(const Entry& e, T& self, std::span<Variant> a) {
        self.*Src::get(e.first) = VarTraits<V>::from(let_value(e, a));
        return Variant();
    }
    template <class Src, class R, class... A>
    static Variant call_method(const Entry& e, T& self, std::span<Variant> a) {
        if (a.size() != sizeof...(A)) throw detail::wrong_argument_count(e.name);
        return call_with<R, A...>(self, Src::get(e.first), a, std::index_sequence_for<A...>{});
    }
    template <class Src>
    static Variant get_callable(const Entry& e, T& self, std::span<Variant> a) {
        no_arguments(e, a);
        return Variant((*Src::get(e.first))(self));
    }
    template <class V, class Src>
    static Variant let_callable(const Entry& e, T& self, std::span<Variant> a) {
        (*Src::get(e.second))(self, VarTraits<V>::from(let_value(e, a)));
        return Variant();
    }
    template <class Src>
    static Variant call_callable(const Entry& e, T& self, std::span<Variant> a) {
        return (*Src::get(e.first))(self, a);
    }

    // The calls that a member does not take.
    static Variant unknown_member(const Entry&, T&, std::span<Variant>) {
        throw HostError(err::NotSupported);
    }
    static Variant not_supported(const Entry& e, T&, std::span<Variant>) {
        throw detail::not_supported(e.name);
    }
    static Variant write_only(const Entry& e, T&, std::span<Variant>) {
        throw detail::no_such_call(e.name, Call::Get);
    }
    static Variant read_only(const Entry& e, T&, std::span<Variant>) {
        throw detail::no_such_call(e.name, Call::Let);
    }

    template <class A>
    static constexpr bool is_by_ref() {
        return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    }

    template <class R, class... A, class Fn, std::size_t... I>
    static Variant call_with(T& self, Fn fn, std::span<Variant> a, std::index_sequence<I...>) {
        std::tuple<std::remove_cvref_t<A>...> values{
            VarTraits<std::remove_cvref_t<A>>::from(a[I])...};
        if constexpr (std::is_void_v<R>) {
            (self.*fn)(std::get<I>(values)...);
            ((is_by_ref<A>() ? void(a[I] = Variant(std::get<I>(values))) : void()), ...);
            return Variant();
        } else {
            Variant r((self.*fn)(std::get<I>(values)...));
            ((is_by_ref<A>() ? void(a[I] = Variant(std::get<I>(values))) : void()), ...);
            return r;
        }
    }

    // Keeps a callable for as long as the table lives, at an address that moving the table
    // leaves alone.
    template <class F>
    const F* keep(F callable) {
        auto kept = std::make_shared<const F>(std::move(callable));
        const F* at = kept.get();
        m_callables.push_back(std::move(kept));
        return at;
    }

    Dispatch&& add(std::string name, DispId id, MemberKind kind, VarType type, const Bound& b,
                   std::vector<ParamInfo> params = {}) && {
        assert(!m_info.find(id) && "duplicate DISPID");
        MemberInfo m;
        m.name = name;
        m.dispid = id;
        m.kind = kind;
        m.type = type;
        m.can_get = b.get || kind == MemberKind::Method;
        m.can_let = b.let;
        m.can_set = b.let &&
                    (type == VarType::Object || type == VarType::Picture || type == VarType::Empty);
        m.params = std::move(params);
        m_info.add_member(std::move(m));

        Entry e;
        e.name = std::move(name);
        e.first = b.first;
        e.second = b.second;
        // Get of a member that is not read runs its method; a method is not assigned to; a
        // member without a setter is read-only; Set assigns a reference, so it is only for
        // object and picture members (and Variant ones).
        e.calls[std::size_t(Call::Get)] = b.get ? b.get : b.method ? b.method : &write_only;
        const Thunk no_let = b.method ? &not_supported : &read_only;
        e.calls[std::size_t(Call::Let)] = b.let ? b.let : no_let;
        const bool takes_set =
            type == VarType::Object || type == VarType::Picture || type == VarType::Empty;
        e.calls[std::size_t(Call::Set)] = !b.let ? no_let : takes_set ? b.let : &not_supported;
        e.calls[std::size_t(Call::Method)] = b.method ? b.method : b.get ? b.get : &not_supported;

        if (id >= 0 && id < kDirect) {
            if (m_direct.size() <= std::size_t(id)) m_direct.resize(std::size_t(id) + 1);
            m_direct[std::size_t(id)] = std::move(e);
            m_direct_count = std::uint32_t(m_direct.size());
        } else {
            m_sparse.emplace(id, std::move(e));
        }
        return std::move(*this);
    }

    // DISPIDs past the direct table; those that no member has answer every call with error 438,
    // as the holes of the direct table do.
    // Kept out of line, so that invoke's own path saves no registers and ends in a jump.
    [[gnu::noinline, gnu::cold]] Variant invoke_far(T& self, DispId id, Call call,
                                                    std::span<Variant> args) const {
        auto it = m_sparse.find(id);
        const Entry& e = it == m_sparse.end() ? m_unknown : it->second;
        return e.calls[std::size_t(call)](e, self, args);
    }

    // DISPIDs below this index their entries directly; members use small ones.
    static constexpr DispId kDirect = 256;
    TypeInfo m_info;
    std::vector<Entry> m_direct;
    // m_direct.size(), kept apart because computing it takes a division by the entry's size.
    std::uint32_t m_direct_count = 0;
    std::unordered_map<DispId, Entry> m_sparse;
    Entry m_unknown;
    std::vector<std::shared_ptr<const void>> m_callables;
};

// The late-bound face of a class T that derives from Base (a UserControl, a PropertyPage)
// through this: the type information and the calls by DISPID of every object of T come from one
// table, which T builds in its source file,
//
//     class Progreso : public Dispatched<Progreso, UserControl> {
//     public:
//         static Dispatch<Progreso> make_table();
//         ...
//
//     Dispatch<Progreso> Progreso::make_table() {
//         return Dispatch<Progreso>("_Progreso", "__Progreso").field<...>(...) ... ;
//     }
//
// The table is built when the library loads, before any object of T can exist, so that a call
// tests no guard.
template <class T, class Base>
class Dispatched : public Base {
public:
    using Base::Base;

    static const TypeInfo& static_type_info() { return s_table.type_info(); }
    const TypeInfo& type_info() const override { return s_table.type_info(); }
    // A call's whole path up to the member's thunk is some 60 bytes: aligned to a cache line, it
    // never straddles two, which would cost a repeated progress value some 7% of its time.
    [[gnu::aligned(64)]] Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return s_table.invoke(static_cast<T&>(*this), id, call, args);
    }
    using Base::invoke;

private:
    static inline const Dispatch<T> s_table = T::make_table();
};

}  // namespace lustrin
