#include "ScriptObjects.h"

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "LuaValues.h"
#include "ScriptApi.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"

// The boxes of objects as a script sees them: members read, written and called by name, the
// default member called, the box's name in tostring.
namespace lustrin {

using namespace lua;

Element& container_of(Object& o) {
    if (auto* form = dynamic_cast<HostForm*>(&o)) return form->client();
    if (UserControl* uc = control_of(o)) return uc->surface();
    if (auto* e = dynamic_cast<Element*>(&o)) return *e;
    throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) + ": a " +
                                           o.type_info().name() + " has no elements");
}

namespace {

// True when `name` calls a method rather than reads a property. A constituent control's extender
// answers its own members and hands the rest to the control inside, so both are asked.
bool is_method(Object& o, std::string_view name) {
    const MemberInfo* m = o.type_info().find(name);
    if (m && m->kind == MemberKind::Method) return true;
    if (auto* e = dynamic_cast<Element*>(&o); e && e->kind() == ElementKind::Control && e->object())
        return is_method(*e->object(), name);
    return false;
}

}  // namespace

int ScriptHost::Api::object_index(lua_State* L, ScriptHost&) {
    Object& self = arg_object(L, 1, "__index");
    if (lua_type(L, 2) != LUA_TSTRING)
        throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                               ": member names are strings");
    const std::string name = lua_tostring(L, 2);
    if (name == "add" && dynamic_cast<HostForm*>(&self)) {
        lua_pushcfunction(L, &guarded<form_add>);
        return 1;
    }
    if (is_method(self, name)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, &guarded<method_call>, 2);
        return 1;
    }
    const Variant value = self.invoke(name, Call::Get, {});
    push_variant(L, value);
    return 1;
}

int ScriptHost::Api::object_newindex(lua_State* L, ScriptHost& host) {
    Object& self = arg_object(L, 1, "__newindex");
    if (lua_type(L, 2) != LUA_TSTRING) bad_argument(L, 2, "__newindex", "string");
    Variant value = to_variant(L, 3);
    const Call call =
        value.type() == VarType::Object || value.type() == VarType::Picture ? Call::Set : Call::Let;
    const std::span<Variant> args(&value, 1);
    if (self.names_are_type_members()) {
        self.invoke(host.member_id(L, 2, self.type_info()), call, args);
    } else {
        std::size_t length = 0;
        const char* name = lua_tolstring(L, 2, &length);
        self.invoke(std::string_view(name, length), call, args);
    }
    return 0;
}

// obj:Method(a, b) and obj.Method(a, b) both work: a first argument that is the object
// itself is the `self` of the colon call, not an argument of the method.
int ScriptHost::Api::method_call(lua_State* L, ScriptHost&) {
    Object& self = arg_object(L, lua_upvalueindex(1), "method");
    const std::string name = lua_tostring(L, lua_upvalueindex(2));
    int first = 1;
    if (ObjectBox* box = object_box(L, 1); box && box->ref.get() == &self) first = 2;
    std::vector<Variant> args;
    for (int i = first; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
    const Variant result = self.invoke(name, Call::Method, args);
    push_variant(L, result);
    return 1;
}

// obj(args): the object's default member, as collections take their items.
int ScriptHost::Api::object_call(lua_State* L, ScriptHost&) {
    Object& self = arg_object(L, 1, "__call");
    std::vector<Variant> args;
    for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
    const Variant result = self.invoke(DispIdValue, Call::Method, args);
    push_variant(L, result);
    return 1;
}

int ScriptHost::Api::object_tostring(lua_State* L, ScriptHost& host) {
    ObjectBox* box = object_box(L, 1);
    const std::string text = box ? host.describe(*box->ref) : std::string("<released object>");
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

DispId ScriptHost::member_id(lua_State* L, int i, const TypeInfo& type) {
    std::size_t length = 0;
    const char* name = lua_tolstring(L, i, &length);
    const auto slot = ((reinterpret_cast<std::uintptr_t>(name) >> 4) ^
                       (reinterpret_cast<std::uintptr_t>(&type) >> 3)) %
                      kKnownNames;
    KnownName& known = m_known_names[slot];
    if (known.name == name && known.type == &type) return known.id;
    const DispId id = type.dispid_of(std::string_view(name, length));
    // The string is kept in a table of the registry while its address is known: a string that
    // Lua collected could leave its address to another. The table is dropped, and everything
    // known with it, once it holds a few times as many strings as can be known at once.
    static const char anchors_key = 0;
    if (m_anchored_names >= int(4 * kKnownNames)) {
        m_known_names.fill(KnownName{});
        m_anchored_names = 0;
        lua_pushnil(L);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &anchors_key);
    }
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &anchors_key) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &anchors_key);
    }
    lua_pushvalue(L, i);
    if (lua_rawget(L, -2) == LUA_TNIL) {
        lua_pushvalue(L, i);
        lua_pushboolean(L, 1);
        lua_rawset(L, -4);
        ++m_anchored_names;
    }
    lua_pop(L, 2);
    m_known_names[slot] = KnownName{&type, name, id};
    return id;
}

void ScriptHost::remember_created(const ObjectRef& object, std::string progid) {
    // Entries of objects that are gone go first: their addresses may be handed out again.
    std::erase_if(m_created, [](const auto& entry) { return entry.second.object.expired(); });
    m_created.insert_or_assign(object.get(), Created{object, std::move(progid)});
}

std::string ScriptHost::describe(Object& o) const {
    if (auto* form = dynamic_cast<HostForm*>(&o)) return "<Form " + form->name() + ">";
    if (auto* e = dynamic_cast<Element*>(&o)) {
        std::string kind(element_kind_name(e->kind()));
        if (e->kind() == ElementKind::Control && !e->progid().empty()) kind = e->progid();
        return "<" + kind + " " + e->display_name() + ">";
    }
    if (auto it = m_created.find(&o); it != m_created.end() && it->second.object.lock().get() == &o)
        return "<" + it->second.progid + ">";
    // A user control reached without its extender names its class through its site.
    if (UserControl* uc = control_of(o); uc && uc->site() && uc->site()->extender())
        return describe(*uc->site()->extender());
    return "<" + o.type_info().name() + ">";
}

}  // namespace lustrin
