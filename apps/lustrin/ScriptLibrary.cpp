#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LuaValues.h"
#include "ScriptApi.h"
#include "ScriptObjects.h"
#include "ScriptScreen.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/PathPolicy.h"
#include "hosting/Picture.h"
#include "hosting/PropertyBag.h"
#include "hosting/PropertyPage.h"
#include "hosting/Registry.h"
#include "hosting/SystemColor.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"

// The `lustrin` table of docs/automation.md: each function reads its arguments, asks the host and
// pushes what it answers. What needs the screen is done in ScriptScreen.cpp.
namespace lustrin {

using namespace lua;

int ScriptHost::Api::form(lua_State* L, ScriptHost& host) {
    std::optional<Variant> name, width, height, caption, borderless;
    if (has_options(L, 1, "form")) {
        check_options(L, 1, "lustrin.form", {"width", "height", "caption", "borderless", "name"});
        name = option(L, 1, "name");
        width = option(L, 1, "width");
        height = option(L, 1, "height");
        caption = option(L, 1, "caption");
        borderless = option(L, 1, "borderless");
    }
    const std::string form_name =
        name ? name->to_string() : "Form" + std::to_string(host.m_forms_made + 1);
    // Settled before the host keeps it, so that a refused setting leaves no form behind.
    auto f = std::make_shared<HostForm>(form_name);
    if (width) f->set_width(width->to_single());
    if (height) f->set_height(height->to_single());
    if (caption) f->set_caption(caption->to_string());
    if (borderless) f->set_borderless(bool(borderless->to_boolean()));
    push_object(L, host.keep_form(std::move(f)));
    return 1;
}

// form:add(progid_or_kind, name, {left=, top=, width=, height=, tag=, bag={...}})
int ScriptHost::Api::form_add(lua_State* L, ScriptHost& host) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "add"));
    if (!form) bad_argument(L, 1, "add", "form");
    const std::string what = arg_string(L, 2, "add");
    const std::string name = arg_string(L, 3, "add");
    Placement at;
    PropertyBag bag;
    bool has_bag = false;
    if (has_options(L, 4, "add")) {
        check_options(L, 4, "form:add",
                      {"left", "top", "width", "height", "tag", "bag", "container"});
        at.left = single_option(L, 4, "left", "add").value_or(0);
        at.top = single_option(L, 4, "top", "add").value_or(0);
        at.width = single_option(L, 4, "width", "add").value_or(0);
        at.height = single_option(L, 4, "height", "add").value_or(0);
        if (auto tag = option(L, 4, "tag")) at.tag = tag->to_string();
        // A frame or picture box of the form that holds the control; the form refuses any
        // other.
        if (auto container = option(L, 4, "container")) {
            if (container->type() != VarType::Object)
                throw ScriptError("bad option 'container' to 'add' (frame expected)");
            at.container = dynamic_cast<Element*>(container->to_object().get());
            if (!at.container)
                throw HostError(err::InvalidCall,
                                HostError::standard_description(err::InvalidCall) +
                                    ": the container is not a frame or picture box");
        }
        const StackGuard restore(L);
        push_raw_field(L, 4, "bag");
        if (lua_type(L, -1) == LUA_TTABLE) {
            has_bag = true;
            const int table = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, table)) {
                if (lua_type(L, -2) != LUA_TSTRING)
                    throw ScriptError("bad option 'bag' to 'add' (keys are strings)");
                // Values are plain: a bag in a bag is refused at its first level, so
                // that no depth of nesting is ever walked.
                if (lua_type(L, -1) == LUA_TTABLE)
                    throw HostError(err::TypeMismatch,
                                    HostError::standard_description(err::TypeMismatch) +
                                        ": the value of '" + lua_tostring(L, -2) +
                                        "' in option 'bag' is a table; a property bag "
                                        "holds plain values, never nested tables");
                bag.write(lua_tostring(L, -2), to_variant(L, -1));
                lua_pop(L, 1);
            }
        } else if (!lua_isnil(L, -1)) {
            throw ScriptError("bad option 'bag' to 'add' (table expected)");
        }
    }
    Element* placed = nullptr;
    if (is_progid(what)) {
        std::string progid;
        const ObjectRef object = create_object(what, progid);
        // Listening before the control is placed hears what it raises while it starts.
        host.listen(object, name);
        try {
            placed =
                &form->add_control(object, std::move(progid), name, at, has_bag ? &bag : nullptr);
        } catch (...) {
            host.forget(object.get());
            throw;
        }
    } else {
        placed = &form->add_element(intrinsic_control_kind(what), name, at);
    }
    push_object(L, placed->shared_from_this());
    return 1;
}

int ScriptHost::Api::create(lua_State* L, ScriptHost& host) {
    std::string progid;
    const ObjectRef object = create_object(arg_string(L, 1, "create"), progid);
    host.remember_created(object, std::move(progid));
    push_object(L, object);
    return 1;
}

// LoadPicture() with no path gives no picture, as the runtime's does.
int ScriptHost::Api::load_picture(lua_State* L, ScriptHost&) {
    if (lua_isnoneornil(L, 1)) return lua_pushnil(L), 1;
    const PictureRef picture = services().load_picture(arg_string(L, 1, "LoadPicture"));
    push_picture(L, picture);
    return 1;
}

int ScriptHost::Api::picture_size(lua_State* L, ScriptHost&) {
    const PictureRef picture = arg_picture(L, 1, "picture_size");
    lua_pushinteger(L, picture->px_width());
    lua_pushinteger(L, picture->px_height());
    return 2;
}

int ScriptHost::Api::pixel(lua_State* L, ScriptHost&) {
    const PictureRef picture = arg_picture(L, 1, "pixel");
    const lua_Integer x = arg_integer(L, 2, "pixel");
    const lua_Integer y = arg_integer(L, 3, "pixel");
    if (x < 0 || y < 0 || x >= picture->px_width() || y >= picture->px_height())
        throw HostError(err::SubscriptOutOfRange,
                        HostError::standard_description(err::SubscriptOutOfRange) + ": pixel (" +
                            std::to_string(x) + ", " + std::to_string(y) + ") of a " +
                            std::to_string(picture->px_width()) + " x " +
                            std::to_string(picture->px_height()) + " picture");
    lua_pushinteger(L, lua_Integer(picture->pixel(int(x), int(y))));
    return 1;
}

int ScriptHost::Api::child(lua_State* L, ScriptHost&) {
    Element& container = container_of(arg_object(L, 1, "child"));
    const std::string path = arg_string(L, 2, "child");
    Element* found = container.find_path(path);
    if (!found)
        throw HostError(err::NoSuchElement, HostError::standard_description(err::NoSuchElement) +
                                                ": no element '" + path + "' in '" +
                                                container.display_name() + "'");
    push_object(L, found->shared_from_this());
    return 1;
}

int ScriptHost::Api::stack(lua_State* L, ScriptHost&) {
    const std::vector<std::string> names = container_of(arg_object(L, 1, "stack")).stack();
    push_strings(L, names);
    return 1;
}

// A host call to a control, or an element's own event to whoever hears its tree; returns every
// argument as the call left it.
int ScriptHost::Api::notify(lua_State* L, ScriptHost&) {
    Object& target = arg_object(L, 1, "notify");
    const std::string call = arg_string(L, 2, "notify");
    std::vector<Variant> args;
    for (int i = 3; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
    if (UserControl* uc = control_of(target)) {
        uc->deliver(call, args);
    } else {
        Element& element = container_of(target);
        if (ElementEventSink* sink = element.event_sink()) sink->element_event(element, call, args);
    }
    need_stack(L, args.size());
    for (const Variant& a : args) push_variant(L, a);
    return int(args.size());
}

int ScriptHost::Api::on(lua_State* L, ScriptHost& host) {
    Object& target = arg_object(L, 1, "on");
    const std::string event = arg_string(L, 2, "on");
    if (lua_type(L, 3) != LUA_TFUNCTION) bad_argument(L, 3, "on", "function");
    lua_pushvalue(L, 3);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    try {
        // A form that has unloaded raises nothing to the host any more.
        if (!host.add_handler(target, event, ref)) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    } catch (...) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        throw;
    }
    return 0;
}

// lustrin.timer(ms, fn): calls fn every ms milliseconds while the event loop runs; returns
// the timer's number for lustrin.stop_timer.
int ScriptHost::Api::timer(lua_State* L, ScriptHost& host) {
    const lua_Integer ms = arg_integer(L, 1, "timer");
    if (ms < 1 || ms > 86'400'000)
        throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                              ": a timer's interval is 1 to 86400000 ms");
    if (lua_type(L, 2) != LUA_TFUNCTION) bad_argument(L, 2, "timer", "function");
    lua_pushvalue(L, 2);
    lua_pushinteger(L, host.start_timer(int(ms), luaL_ref(L, LUA_REGISTRYINDEX)));
    return 1;
}

// lustrin.classes(): the classes of the registry, each as {progid=, library=} with the
// library's file name, sorted by ProgID.
int ScriptHost::Api::classes(lua_State* L, ScriptHost&) {
    std::vector<ClassRecord> records = Registry(Registry::default_path()).classes();
    if (const std::string installed = Registry::installation_path(); !installed.empty())
        for (ClassRecord& r : Registry(installed).classes())
            if (std::none_of(records.begin(), records.end(),
                             [&](const ClassRecord& k) { return k.progid == r.progid; }))
                records.push_back(std::move(r));
    std::sort(records.begin(), records.end(),
              [](const ClassRecord& a, const ClassRecord& b) { return a.progid < b.progid; });
    lua_createtable(L, int(records.size()), 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        lua_createtable(L, 0, 2);
        lua_pushstring(L, records[i].progid.c_str());
        lua_setfield(L, -2, "progid");
        const std::string file = std::filesystem::path(records[i].library).filename().string();
        lua_pushstring(L, file.c_str());
        lua_setfield(L, -2, "library");
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    return 1;
}

// lustrin.choose_file(title[, filter]) and lustrin.choose_save_file(title[, filter]): the file
// that the user picks in a file chooser, or nil when the user cancels or nothing can be shown.
// Form code may then read the file (and write it, when it was picked to save to).
int ScriptHost::Api::choose_file(lua_State* L, ScriptHost& host) {
    return choose(L, host, false);
}

int ScriptHost::Api::choose_save_file(lua_State* L, ScriptHost& host) {
    return choose(L, host, true);
}

int ScriptHost::Api::choose(lua_State* L, ScriptHost& host, bool save) {
    const char* name = save ? "choose_save_file" : "choose_file";
    FileRequest request;
    request.title = arg_string(L, 1, name);
    if (!lua_isnoneornil(L, 2)) request.filter = arg_string(L, 2, name);
    request.save = save;
    std::optional<std::string> file;
    {
        // The time that the user takes to choose is not the code's.
        const CallLimits::Wait waiting(host.m_limits);
        file = host.m_file_chooser ? host.m_file_chooser(request) : file_from_chooser(request);
    }
    if (!file) return lua_pushnil(L), 1;
    if (PathPolicy* policy = path_policy()) {
        if (save)
            policy->chose_to_write(*file);
        else
            policy->chose_to_read(*file);
    }
    lua_pushstring(L, file->c_str());
    return 1;
}

int ScriptHost::Api::stop_timer(lua_State* L, ScriptHost& host) {
    host.stop_timer(int(arg_integer(L, 1, "stop_timer")));
    return 0;
}

int ScriptHost::Api::log(lua_State* L, ScriptHost& host) {
    const std::vector<std::string> lines = host.m_log.take();
    push_strings(L, lines);
    return 1;
}

int ScriptHost::Api::save(lua_State* L, ScriptHost& host) {
    Object& target = arg_object(L, 1, "save");
    UserControl* uc = control_of(target);
    if (!uc)
        throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                               ": only a user control saves its properties");
    auto* extender = dynamic_cast<Element*>(&target);
    if (!extender && uc->site()) extender = uc->site()->extender();
    PropertyBag bag;
    HostForm* form = extender ? form_holding(*extender) : nullptr;
    if (form)
        form->save_control(*extender, bag);
    else
        uc->on_write_properties(bag);
    lua_createtable(L, 0, int(bag.entries().size()));
    for (const auto& [key, value] : bag.entries()) {
        push_variant(L, value);
        lua_setfield(L, -2, key.c_str());
    }
    return 1;
}

// lustrin.load(path): the form of a form file, its controls placed and started.
// lustrin.load(path[, {leave_out = true}])
int ScriptHost::Api::load(lua_State* L, ScriptHost& host) {
    const std::string path = arg_string(L, 1, "load");
    bool leave_out = false;
    if (!lua_isnoneornil(L, 2)) {
        if (lua_type(L, 2) != LUA_TTABLE) bad_argument(L, 2, "load", "table");
        lua_pushnil(L);
        while (lua_next(L, 2) != 0) {
            lua_pop(L, 1);
            if (lua_type(L, -1) != LUA_TSTRING || std::string(lua_tostring(L, -1)) != "leave_out")
                throw ScriptError("bad option to 'load' (known: leave_out)");
        }
        push_raw_field(L, 2, "leave_out");
        leave_out = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    std::vector<HostError> left_out;
    std::shared_ptr<HostForm> form =
        host.build_listening([&](const form_file::BeforePlace& before) {
            return form_file::load(path, before, true, leave_out ? &left_out : nullptr);
        });
    push_object(L, host.keep_form(std::move(form)));
    if (!leave_out) return 1;
    // The controls left out, each as its error: "429: file:line:column: Can't create ...".
    lua_createtable(L, int(left_out.size()), 0);
    for (std::size_t i = 0; i < left_out.size(); ++i) {
        lua_pushstring(L, left_out[i].what());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    return 2;
}

// lustrin.save_form(form, path)
int ScriptHost::Api::save_form(lua_State* L, ScriptHost&) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "save_form"));
    if (!form) bad_argument(L, 1, "save_form", "form");
    const std::string path = arg_string(L, 2, "save_form");
    check_document_writing(path);
    form_file::save(*form, path);
    return 0;
}

// lustrin.page(control): the control's property page, created on it (selected at index 0).
int ScriptHost::Api::page(lua_State* L, ScriptHost&) {
    Object& target = arg_object(L, 1, "page");
    push_object(L, create_property_page(target.shared_from_this()));
    return 1;
}

// lustrin.apply(page): as the designer's Apply.
int ScriptHost::Api::apply(lua_State* L, ScriptHost&) {
    auto* page = dynamic_cast<PropertyPage*>(&arg_object(L, 1, "apply"));
    if (!page) bad_argument(L, 1, "apply", "property page");
    page->apply();
    return 0;
}

int ScriptHost::Api::png(lua_State* L, ScriptHost&) {
    Object& target = arg_object(L, 1, "png");
    const std::string path = arg_string(L, 2, "png");
    check_document_writing(path);
    write_png(target, path);
    return 0;
}

// The form's window region as a picture of the form's size in pixels: opaque black where
// the window is, transparent where it is cut away; nil when the form has none.
int ScriptHost::Api::region(lua_State* L, ScriptHost& host) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "region"));
    if (!form) bad_argument(L, 1, "region", "form");
    const auto& region = form->window_region();
    if (!region) {
        lua_pushnil(L);
        return 1;
    }
    const RecordingServices& s = host.m_services;
    const int w = round_to_long(double(form->width()) / s.twips_per_pixel_x());
    const int h = round_to_long(double(form->height()) / s.twips_per_pixel_y());
    if (w <= 0 || h <= 0)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: the form has no pixels to hold a region");
    std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h), 0);
    for (const Region::Row& row : region->rows()) {
        if (row.y < 0 || row.y >= h) continue;
        for (const Region::Span& span : row.spans)
            for (int x = std::max(span.x0, 0); x < std::min(span.x1, w); ++x)
                argb[std::size_t(row.y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u;
    }
    push_picture(L, std::make_shared<Picture>(w, h, std::move(argb)));
    return 1;
}

// Shows the form in a window of the display and runs the event loop until the form unloads
// (its window closed, or a control unloaded it). Handlers run as the user acts.
int ScriptHost::Api::show(lua_State* L, ScriptHost& host) {
    auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "show"));
    if (!form) bad_argument(L, 1, "show", "form");
    // The window is the user's until it closes; the handlers that run meanwhile have limits of
    // their own.
    const CallLimits::Wait waiting(host.m_limits);
    show_until_unloaded(*form);
    return 0;
}

// Sets what the table gives and returns the metrics as they now are.
int ScriptHost::Api::screen(lua_State* L, ScriptHost& host) {
    if (host.m_form_mode)
        throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                               ": lustrin.screen is for headless scripts; "
                                               "form code runs on the real screen");
    RecordingServices& s = host.m_services;
    if (has_options(L, 1, "screen")) {
        check_options(L, 1, "lustrin.screen", {"height", "twips_per_pixel_x", "twips_per_pixel_y"});
        const auto height = number_option(L, 1, "height", "screen");
        const auto x = single_option(L, 1, "twips_per_pixel_x", "screen");
        const auto y = single_option(L, 1, "twips_per_pixel_y", "screen");
        if (height) s.set_screen_height_twips(round_to_long(*height));
        if (x || y)
            s.set_twips_per_pixel(x.value_or(s.twips_per_pixel_x()),
                                  y.value_or(s.twips_per_pixel_y()));
    }
    lua_createtable(L, 0, 3);
    lua_pushinteger(L, s.screen_height_twips());
    lua_setfield(L, -2, "height");
    lua_pushnumber(L, s.twips_per_pixel_x());
    lua_setfield(L, -2, "twips_per_pixel_x");
    lua_pushnumber(L, s.twips_per_pixel_y());
    lua_setfield(L, -2, "twips_per_pixel_y");
    return 1;
}

void ScriptHost::Api::open(lua_State* L) {
    open_boxes(L, &guarded<object_index>, &guarded<object_newindex>, &guarded<object_call>,
               &guarded<object_tostring>);

    const luaL_Reg functions[] = {
        {"form", &guarded<form>},
        {"create", &guarded<create>},
        {"LoadPicture", &guarded<load_picture>},
        {"picture_size", &guarded<picture_size>},
        {"pixel", &guarded<pixel>},
        {"child", &guarded<child>},
        {"stack", &guarded<stack>},
        {"notify", &guarded<notify>},
        {"on", &guarded<on>},
        {"timer", &guarded<timer>},
        {"stop_timer", &guarded<stop_timer>},
        {"classes", &guarded<classes>},
        {"choose_file", &guarded<choose_file>},
        {"choose_save_file", &guarded<choose_save_file>},
        {"log", &guarded<log>},
        {"save", &guarded<save>},
        {"load", &guarded<load>},
        {"save_form", &guarded<save_form>},
        {"page", &guarded<page>},
        {"apply", &guarded<apply>},
        {"png", &guarded<png>},
        {"screen", &guarded<screen>},
        {"region", &guarded<region>},
        {"show", &guarded<show>},
        {"accessible", &guarded<accessible>},
        {"key", &guarded<key>},
        {"focused", &guarded<focused>},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    // lustrin.SystemColor.WindowBackground: the system colours as the Longs they are.
    lua_createtable(L, 0, int(SystemColorNames.size()));
    for (std::size_t i = 0; i < SystemColorNames.size(); ++i) {
        const std::string_view name = SystemColorNames[i];
        lua_pushlstring(L, name.data(), name.size());
        lua_pushinteger(L, system_color(int(i)));
        lua_rawset(L, -3);
    }
    lua_setfield(L, -2, "SystemColor");
    lua_pushstring(L, LUSTRIN_VERSION);
    lua_setfield(L, -2, "version");
    lua_pushvalue(L, -1);
    lua_setglobal(L, "lustrin");
    // require "lustrin" gives the same table.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_insert(L, -2);
    lua_setfield(L, -2, "lustrin");
    lua_pop(L, 1);
}

}  // namespace lustrin
