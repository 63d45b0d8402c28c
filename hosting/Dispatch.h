#pragma once

#include <cassert>
#include <functional>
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
//     static const Dispatch<Progreso> table = Dispatch<Progreso>("_Progreso", "__Progreso")
//         .field("MostrarPorcentaje", 1, &Progreso::MostrarPorcentaje)
//         .property("Max", 2, &Progreso::Max, &Progreso::set_Max);
template <class T>
class Dispatch {
public:
    using Thunk = std::function<Variant(T&, std::span<Variant>)>;

    Dispatch(std::string interface_name, std::string event_interface_name = {})
        : m_info(std::move(interface_name), std::move(event_interface_name)) {}

    const TypeInfo& type_info() const { return m_info; }

    // A read-write property. Object and picture properties take both Let and Set.
    template <class V, class S>
    Dispatch&& property(std::string name, DispId id, V (T::*getter)() const, void (T::*setter)(S)) && {
        using Val = std::remove_cvref_t<S>;
        Entry e;
        e.get = [getter](T& self, std::span<Variant>) { return Variant((self.*getter)()); };
        e.let = [setter](T& self, std::span<Variant> a) {
            (self.*setter)(VarTraits<Val>::from(a.back()));
            return Variant();
        };
        return std::move(*this).add(std::move(name), id, MemberKind::Property, VarTraits<Val>::type,
                                    std::move(e));
    }

    // A property bound to callables, for members that have no getter and setter of their own
    // shape. V is the type that the property travels as.
    template <class V>
    Dispatch&& property_fn(std::string name, DispId id, std::function<V(T&)> getter,
                           std::function<void(T&, V)> setter = {}) && {
        Entry e;
        e.get = [getter](T& self, std::span<Variant>) { return Variant(getter(self)); };
        if (setter)
            e.let = [setter](T& self, std::span<Variant> a) {
                setter(self, VarTraits<V>::from(a.back()));
                return Variant();
            };
        return std::move(*this).add(std::move(name), id, MemberKind::Property, VarTraits<V>::type,
                                    std::move(e));
    }

    // A method bound to a callable that takes the raw arguments.
    Dispatch&& method_fn(std::string name, DispId id,
                         std::function<Variant(T&, std::span<Variant>)> fn,
                         std::vector<ParamInfo> params = {}) && {
        Entry e;
        e.method = std::move(fn);
        e.params = std::move(params);
        return std::move(*this).add(std::move(name), id, MemberKind::Method, VarType::Empty,
                                    std::move(e));
    }

    template <class V>
    Dispatch&& property_get(std::string name, DispId id, V (T::*getter)() const) && {
        Entry e;
        e.get = [getter](T& self, std::span<Variant>) { return Variant((self.*getter)()); };
        return std::move(*this).add(std::move(name), id, MemberKind::Property,
                                    VarTraits<std::remove_cvref_t<V>>::type, std::move(e));
    }

    // A write-only property: it acts at once and stores nothing that can be read back.
    template <class S>
    Dispatch&& property_let(std::string name, DispId id, void (T::*setter)(S)) && {
        using Val = std::remove_cvref_t<S>;
        Entry e;
        e.let = [setter](T& self, std::span<Variant> a) {
            (self.*setter)(VarTraits<Val>::from(a.back()));
            return Variant();
        };
        return std::move(*this).add(std::move(name), id, MemberKind::Property, VarTraits<Val>::type,
                                    std::move(e));
    }

    // A public field, read and written as it is.
    template <class V>
    Dispatch&& field(std::string name, DispId id, V T::*member) && {
        Entry e;
        e.get = [member](T& self, std::span<Variant>) { return Variant(self.*member); };
        e.let = [member](T& self, std::span<Variant> a) {
            self.*member = VarTraits<V>::from(a.back());
            return Variant();
        };
        return std::move(*this).add(std::move(name), id, MemberKind::Field, VarTraits<V>::type,
                                    std::move(e));
    }

    // A method. Parameters declared as non-const references are by reference: their new values
    // are written back into the caller's arguments.
    template <class R, class... A>
    Dispatch&& method(std::string name, DispId id, R (T::*fn)(A...),
                      std::vector<std::string> param_names = {}) && {
        Entry e;
        e.method = [fn, n = name](T& self, std::span<Variant> a) -> Variant {
            if (a.size() != sizeof...(A)) throw detail::wrong_argument_count(n);
            return call_with(self, fn, a, std::index_sequence_for<A...>{});
        };
        e.params = {ParamInfo{{}, VarTraits<std::remove_cvref_t<A>>::type, is_by_ref<A>()}...};
        for (std::size_t i = 0; i < e.params.size() && i < param_names.size(); ++i)
            e.params[i].name = param_names[i];
        VarType result = VarType::Empty;
        if constexpr (!std::is_void_v<R>) result = VarTraits<std::remove_cvref_t<R>>::type;
        return std::move(*this).add(std::move(name), id, MemberKind::Method, result, std::move(e));
    }

    // An event of the event interface; raised by number through Object::raise_event.
    Dispatch&& event(std::string name, DispId id, std::vector<ParamInfo> params = {}) && {
        m_info.add_event(EventInfo{std::move(name), id, std::move(params)});
        return std::move(*this);
    }

    Variant invoke(T& self, DispId id, Call call, std::span<Variant> args) const {
        const Entry* e = find(id);
        if (!e) throw HostError(err::NotSupported);
        switch (call) {
            case Call::Get:
                if (e->get) return e->get(self, args);
                if (e->method) return e->method(self, args);
                break;
            case Call::Let:
            case Call::Set:
                // A method is not assigned to; a member without a setter is read-only.
                if (!e->let) {
                    if (e->method) throw detail::not_supported(e->name);
                    break;
                }
                // Set assigns a reference: object and picture members only (and Variant ones).
                if (call == Call::Set && e->type != VarType::Object && e->type != VarType::Picture &&
                    e->type != VarType::Empty)
                    throw detail::not_supported(e->name);
                if (args.empty()) throw detail::wrong_argument_count(e->name);
                return e->let(self, args);
            case Call::Method:
                if (e->method) return e->method(self, args);
                if (e->get) return e->get(self, args);
                break;
        }
        throw detail::no_such_call(e->name, call);
    }

private:
    struct Entry {
        std::string name;
        VarType type = VarType::Empty;
        Thunk get, let, method;
        std::vector<ParamInfo> params;
    };

    template <class A>
    static constexpr bool is_by_ref() {
        return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    }

    template <class R, class... A, std::size_t... I>
    static Variant call_with(T& self, R (T::*fn)(A...), std::span<Variant> a,
                             std::index_sequence<I...>) {
        std::tuple<std::remove_cvref_t<A>...> values{VarTraits<std::remove_cvref_t<A>>::from(a[I])...};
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

    Dispatch&& add(std::string name, DispId id, MemberKind kind, VarType type, Entry e) && {
        MemberInfo m;
        m.name = name;
        m.dispid = id;
        m.kind = kind;
        m.type = type;
        m.can_get = bool(e.get) || kind == MemberKind::Method;
        m.can_let = bool(e.let);
        m.can_set = bool(e.let) && (type == VarType::Object || type == VarType::Picture);
        m.params = e.params;
        m_info.add_member(std::move(m));
        e.name = std::move(name);
        e.type = type;
        assert(!find(id) && "duplicate DISPID");
        if (id >= 0 && id < kDirect) {
            if (m_direct.size() <= std::size_t(id)) m_direct.resize(std::size_t(id) + 1, -1);
            m_direct[std::size_t(id)] = int(m_entries.size());
        } else {
            m_sparse.emplace(id, m_entries.size());
        }
        m_entries.push_back(std::move(e));
        return std::move(*this);
    }

    const Entry* find(DispId id) const {
        if (id >= 0 && std::size_t(id) < m_direct.size()) {
            const int i = m_direct[std::size_t(id)];
            return i < 0 ? nullptr : &m_entries[std::size_t(i)];
        }
        auto it = m_sparse.find(id);
        return it == m_sparse.end() ? nullptr : &m_entries[it->second];
    }

    static constexpr DispId kDirect = 1024;
    TypeInfo m_info;
    std::vector<Entry> m_entries;
    std::vector<int> m_direct;  // DISPID -> entry, for the small DISPIDs that most members use
    std::unordered_map<DispId, std::size_t> m_sparse;
};

}  // namespace lustrin
