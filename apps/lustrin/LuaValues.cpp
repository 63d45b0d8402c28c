/*
 * Moves values across the border between Lua and the host. On the way in, objects and pictures
 * become userdata that hold a reference, and other Variants become plain Lua values; on the way
 * out, the readers check what lies on the Lua stack and throw C++ exceptions for what does not
 * fit. open_boxes has to run before anything is boxed or read back, since it stores the metatables
 * and caches in the registry that push_boxed and test_box rely on. The last functions turn error
 * objects into text and add the place where the error was raised.
 */
#include "LuaValues.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "hosting/HostError.h"
#include "hosting/Picture.h"

namespace lustrin::lua {

namespace {

constexpr const char* kObjectType = "lustrin.Object";
constexpr const char* kPictureType = "lustrin.Picture";
// Their addresses key the registry's tables of userdata by identity.
const char kObjectCache = 0;
const char kPictureCache = 0;
// They also key the two metatables, which are found so without looking up the type names.
const char kObjectMeta = 0;
const char kPictureMeta = 0;

// The userdata at `i` if its metatable is the one at `meta`, else nullptr (luaL_testudata without
// the look-up of the type's name).
void* test_box(lua_State* L, int i, const void* meta) {
    // Null for anything but userdata. Light userdata can pass this test, so the metatable
    // comparison below decides whether the pointer may be cast to a box.
    void* p = lua_touserdata(L, i);
    if (!p || !lua_getmetatable(L, i)) return nullptr;
    lua_rawgetp(L, LUA_REGISTRYINDEX, meta);
    if (!lua_rawequal(L, -1, -2)) p = nullptr;
    // Drops both metatables, so the stack is as it was on either outcome.
    lua_pop(L, 2);
    return p;
}

// What a picture's userdata holds, the counterpart of ObjectBox. The reference keeps the picture
// alive until __gc resets it.
struct PictureHandle {
    PictureRef ref;
};

// One userdata per object (and per picture) while it is reachable from Lua, so that raw equality
// and table keys work by identity as well as __eq does. The cache's values are weak.
template <class Box, class Ref>
void push_boxed(lua_State* L, const void* cache, const void* identity, const char* type,
                const Ref& ref) {
    // Leaves the cache table under the looked-up value. A hit removes the table from beneath the
    // userdata; a miss pops the nil and keeps the table at -2 for the new entry. Either way
    // exactly one value is added to the stack.
    lua_rawgetp(L, LUA_REGISTRYINDEX, cache);
    if (lua_rawgetp(L, -1, identity) == LUA_TUSERDATA) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* memory = lua_newuserdatauv(L, sizeof(Box), 0);
    // The reference is built in the raw memory before the metatable is set, because from then on
    // __gc may run on it and would otherwise reset an unconstructed reference.
    new (memory) Box{ref};
    luaL_setmetatable(L, type);
    lua_pushvalue(L, -1);
    // The key is the bare address of the host's object. The box's reference keeps that address
    // from being reused while the entry exists, and Lua clears a weak value before it runs the
    // value's finalizer, so a new object at an old address cannot find a stale box.
    lua_rawsetp(L, -3, identity);
    lua_remove(L, -2);
}

PictureHandle* picture_handle(lua_State* L, int i) {
    auto* handle = static_cast<PictureHandle*>(test_box(L, i, &kPictureMeta));
    // A handle whose reference was released counts as no picture, so callers may dereference `ref`
    // without a further test.
    return handle && handle->ref ? handle : nullptr;
}

int object_eq(lua_State* L) {
    ObjectBox* a = object_box(L, 1);
    ObjectBox* b = object_box(L, 2);
    // Lua calls __eq when just one operand has this metatable, so the other may be a different
    // kind of userdata; it gives a null box and compares unequal, as does a released one.
    lua_pushboolean(L, a && b && a->ref.get() == b->ref.get());
    return 1;
}

// Releasing leaves an empty reference behind: Lua frees the memory without a destructor.
int object_gc(lua_State* L) {
    if (auto* box = static_cast<ObjectBox*>(luaL_testudata(L, 1, kObjectType))) box->ref.reset();
    return 0;
}

int picture_eq(lua_State* L) {
    PictureHandle* a = picture_handle(L, 1);
    PictureHandle* b = picture_handle(L, 2);
    lua_pushboolean(L, a && b && a->ref.get() == b->ref.get());
    return 1;
}

int picture_tostring(lua_State* L) {
    PictureHandle* handle = picture_handle(L, 1);
    if (!handle) return lua_pushstring(L, "<released picture>"), 1;
    lua_pushfstring(L, "<picture %dx%d>", handle->ref->px_width(), handle->ref->px_height());
    return 1;
}

int picture_gc(lua_State* L) {
    if (auto* handle = static_cast<PictureHandle*>(luaL_testudata(L, 1, kPictureType)))
        handle->ref.reset();
    return 0;
}

}  // namespace

void need_stack(lua_State* L, std::size_t count) {
    // Half of int's range is refused first, so that the cast to int cannot overflow.
    // lua_checkstack reports failure by its result, which lets this throw where luaL_checkstack
    // would jump over C++ frames.
    if (count > std::size_t(std::numeric_limits<int>::max() / 2) || !lua_checkstack(L, int(count)))
        throw ScriptError("too many values for the Lua stack");
}

void open_boxes(lua_State* L, lua_CFunction index, lua_CFunction newindex, lua_CFunction call,
                lua_CFunction tostring) {
    const luaL_Reg object_methods[] = {
        {"__index", index},   {"__newindex", newindex}, {"__call", call},
        {"__eq", &object_eq}, {"__tostring", tostring}, {"__gc", &object_gc},
        {nullptr, nullptr},
    };
    luaL_newmetatable(L, kObjectType);
    luaL_setfuncs(L, object_methods, 0);
    // The same metatable is now in the registry twice: under its type name, where
    // luaL_setmetatable and luaL_testudata look, and under this address, where test_box looks.
    // Replacing one entry without the other would make fresh boxes unrecognizable.
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectMeta);

    const luaL_Reg picture_methods[] = {
        {"__eq", &picture_eq},
        {"__tostring", &picture_tostring},
        {"__gc", &picture_gc},
        {nullptr, nullptr},
    };
    luaL_newmetatable(L, kPictureType);
    luaL_setfuncs(L, picture_methods, 0);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kPictureMeta);

    for (const void* cache :
         {static_cast<const void*>(&kObjectCache), static_cast<const void*>(&kPictureCache)}) {
        lua_newtable(L);
        lua_newtable(L);
        // Weak values: the cache alone does not keep a userdata alive, so a box that the script
        // has dropped can be collected and its reference released.
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_rawsetp(L, LUA_REGISTRYINDEX, cache);
    }
}

void push_object(lua_State* L, const ObjectRef& ref) {
    if (!ref) return lua_pushnil(L);
    push_boxed<ObjectBox>(L, &kObjectCache, ref.get(), kObjectType, ref);
}

void push_picture(lua_State* L, const PictureRef& ref) {
    if (!ref) return lua_pushnil(L);
    push_boxed<PictureHandle>(L, &kPictureCache, ref.get(), kPictureType, ref);
}

ObjectBox* object_box(lua_State* L, int i) {
    auto* box = static_cast<ObjectBox*>(test_box(L, i, &kObjectMeta));
    return box && box->ref ? box : nullptr;
}

void push_variant(lua_State* L, const Variant& v) {
    const auto& s = v.storage();
    switch (v.type()) {
        case VarType::Empty:
            return lua_pushnil(L);
        case VarType::Boolean:
            return lua_pushboolean(L, bool(std::get<VBool>(s)));
        case VarType::Integer:
            // Integer and Long both become Lua integers, so the width is not kept: a Long 5 comes
            // back from to_variant as an Integer 5. Likewise a Single is widened and comes back as
            // a Double.
            return lua_pushinteger(L, std::get<std::int16_t>(s));
        case VarType::Long:
            return lua_pushinteger(L, std::get<std::int32_t>(s));
        case VarType::Single:
            return lua_pushnumber(L, double(std::get<float>(s)));
        case VarType::Double:
            return lua_pushnumber(L, std::get<double>(s));
        case VarType::String: {
            const auto& text = std::get<std::string>(s);
            lua_pushlstring(L, text.data(), text.size());
            return;
        }
        case VarType::Object:
            return push_object(L, std::get<ObjectRef>(s));
        case VarType::Picture:
            return push_picture(L, std::get<PictureRef>(s));
    }
    lua_pushnil(L);
}

void push_strings(lua_State* L, const std::vector<std::string>& texts) {
    lua_createtable(L, int(texts.size()), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        lua_pushlstring(L, texts[i].data(), texts[i].size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
}

Variant to_variant(lua_State* L, int i) {
    switch (lua_type(L, i)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return {};
        case LUA_TBOOLEAN:
            return Variant(bool(lua_toboolean(L, i)));
        case LUA_TNUMBER:
            // The subtype decides before the size does: 2 becomes an Integer, while 2.0 is a Lua
            // float and stays a Double.
            if (lua_isinteger(L, i)) {
                const lua_Integer n = lua_tointeger(L, i);
                // The narrowest type that holds the number is taken: 32767 is an Integer, 40000 a
                // Long, and 3000000000 exceeds the Long's 2147483647 and becomes a Double. Beyond
                // 2^53 that last conversion may round.
                if (n >= std::numeric_limits<std::int16_t>::min() &&
                    n <= std::numeric_limits<std::int16_t>::max())
                    return Variant(std::int16_t(n));
                if (n >= std::numeric_limits<std::int32_t>::min() &&
                    n <= std::numeric_limits<std::int32_t>::max())
                    return Variant(std::int32_t(n));
                return Variant(double(n));
            }
            return Variant(double(lua_tonumber(L, i)));
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            return Variant(std::string(text, length));
        }
        case LUA_TUSERDATA:
            // Released boxes and foreign userdata match neither test and end in the type mismatch
            // below.
            if (ObjectBox* box = object_box(L, i)) return Variant(box->ref);
            if (PictureHandle* handle = picture_handle(L, i)) return Variant(handle->ref);
            break;
        default:
            break;
    }
    throw HostError(err::TypeMismatch, HostError::standard_description(err::TypeMismatch) +
                                           ": a Lua " + luaL_typename(L, i) +
                                           " is not a value of the host");
}

[[noreturn]] void bad_argument(lua_State* L, int i, const char* function, const char* expected) {
    throw ScriptError(std::string("bad argument #") + std::to_string(i) + " to '" + function +
                      "' (" + expected + " expected, got " + luaL_typename(L, i) + ")");
}

Object& arg_object(lua_State* L, int i, const char* function) {
    ObjectBox* box = object_box(L, i);
    if (!box) bad_argument(L, i, function, "object");
    // The reference is borrowed: it is good as long as something, such as the box at `i`, still
    // holds the object. arg_picture hands out a counted reference instead.
    return *box->ref;
}

PictureRef arg_picture(lua_State* L, int i, const char* function) {
    PictureHandle* handle = picture_handle(L, i);
    if (!handle) bad_argument(L, i, function, "picture");
    return handle->ref;
}

std::string arg_string(lua_State* L, int i, const char* function) {
    // The exact type is asked for because lua_isstring also accepts numbers, which lua_tolstring
    // would then convert in place on the script's stack.
    if (lua_type(L, i) != LUA_TSTRING) bad_argument(L, i, function, "string");
    std::size_t length = 0;
    const char* text = lua_tolstring(L, i, &length);
    return std::string(text, length);
}

lua_Integer arg_integer(lua_State* L, int i, const char* function) {
    int is_number = 0;
    // Follows Lua's own conversion: 3, 3.0 and "3" are all read as 3, while 3.5 is refused.
    const lua_Integer n = lua_tointegerx(L, i, &is_number);
    if (!is_number) bad_argument(L, i, function, "integer");
    return n;
}

bool has_options(lua_State* L, int i, const char* function) {
    if (lua_isnoneornil(L, i)) return false;
    if (lua_type(L, i) != LUA_TTABLE) bad_argument(L, i, function, "table");
    return true;
}

void push_raw_field(lua_State* L, int table, const char* key) {
    // Pushing the key shifts relative indices: a table at -1 would be at -2 afterwards, so the
    // index is made absolute first.
    table = lua_absindex(L, table);
    lua_pushstring(L, key);
    lua_rawget(L, table);
}

std::optional<Variant> option(lua_State* L, int table, const char* key) {
    push_raw_field(L, table, key);
    std::optional<Variant> out;
    if (!lua_isnil(L, -1)) {
        try {
            out = to_variant(L, -1);
        } catch (...) {
            // to_variant throws for a table or a function, for example; the field is popped first
            // so that the caller finds its stack unchanged.
            lua_pop(L, 1);
            throw;
        }
    }
    lua_pop(L, 1);
    return out;
}

std::optional<double> number_option(lua_State* L, int table, const char* key,
                                    const char* function) {
    push_raw_field(L, table, key);
    // Type and value are both read before the pop, so the throw below leaves nothing on the stack.
    // Testing the type refuses the string "12", which lua_tonumber alone would convert.
    const int type = lua_type(L, -1);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (type == LUA_TNIL) return std::nullopt;
    if (type != LUA_TNUMBER)
        throw ScriptError(std::string("bad option '") + key + "' to '" + function +
                          "' (number expected)");
    return value;
}

std::optional<float> single_option(lua_State* L, int table, const char* key, const char* function) {
    const std::optional<double> value = number_option(L, table, key, function);
    if (!value) return std::nullopt;
    return double_to_single(*value);
}

namespace {

// A key of an options table as a script wrote it. Only copies are converted: converting the key
// itself would confuse lua_next, and no metamethod is run.
std::string key_text(lua_State* L, int i) {
    switch (lua_type(L, i)) {
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            return std::string(text, length);
        }
        case LUA_TNUMBER: {
            lua_pushvalue(L, i);
            std::string text = lua_tostring(L, -1);
            lua_pop(L, 1);
            return text;
        }
        case LUA_TBOOLEAN:
            return lua_toboolean(L, i) ? "true" : "false";
        default:
            return std::string("a ") + luaL_typename(L, i);
    }
}

}  // namespace

void check_options(lua_State* L, int table, const char* function,
                   std::initializer_list<std::string_view> known) {
    table = lua_absindex(L, table);
    need_stack(L, 3);
    std::optional<std::string> unknown;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pop(L, 1);  // the value; the key stays for the next step
        bool is_known = false;
        // Only string keys can be known, so a positional entry such as the "x" in { "x" } is
        // reported by its key, as option '1'.
        if (lua_type(L, -1) == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            const std::string_view key(text, length);
            for (const std::string_view k : known) is_known = is_known || k == key;
        }
        if (!is_known) {
            std::string key = key_text(L, -1);
            // The walk goes on to the end and keeps the smallest name: with 'widht' and 'hight'
            // both unknown, 'hight' is reported whichever comes first.
            if (!unknown || key < *unknown) unknown = std::move(key);
        }
    }
    if (!unknown) return;
    std::string message = "unknown option '" + *unknown + "' of " + function + "; known: ";
    bool first = true;
    for (const std::string_view k : known) {
        if (!first) message += ", ";
        message += k;
        first = false;
    }
    throw HostError(err::InvalidCall, message);
}

std::string error_text(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) return lua_tostring(L, i);
    if (luaL_callmeta(L, i, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    return std::string("(error object is a ") + luaL_typename(L, i) + " value)";
}

int with_position(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            // Slot 1 is overwritten with the text, which keeps the string alive while `message`
            // points into it.
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    const char* message = lua_tostring(L, 1);
    lua_Debug ar;
    // Level 0 is the message handler itself, so the search starts at its caller and moves outward
    // to the first function with a line; C functions report -1 and are passed over.
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline <= 0) continue;
        const std::size_t n = std::strlen(ar.short_src);
        // A message that already begins with this chunk's name and a colon, such as "form.lua:12:
        // ...", is kept, so the place is not added twice. message[n] is read only when the first n
        // characters match, hence within the string.
        if (std::strncmp(message, ar.short_src, n) != 0 || message[n] != ':')
            lua_pushfstring(L, "%s:%d: %s", ar.short_src, ar.currentline, message);
        else
            lua_pushvalue(L, 1);
        return 1;
    }
    // No Lua code is on the call stack, so the message goes out without a place.
    lua_pushvalue(L, 1);
    return 1;
}

int with_position_and_traceback(lua_State* L) {
    with_position(L);
    // with_position was called as a plain C++ function and has no Lua frame of its own, so level 1
    // skips just this handler. The traceback starts with the placed message on top of the stack.
    luaL_traceback(L, L, lua_tostring(L, -1), 1);
    return 1;
}

}  // namespace lustrin::lua
