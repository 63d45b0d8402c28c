#include "ScriptHost.h"

#include <lua.hpp>

#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include "LuaValues.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/PropertyBag.h"
#include "hosting/PropertyPage.h"
#include "hosting/Registry.h"
#include "hosting/SystemColor.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/Render.h"

namespace lustrin {

using namespace lua;

namespace {

ScriptHost* host_pointer(lua_State* L) {
    return *static_cast<ScriptHost**>(lua_getextraspace(L));
}

// The user control that an object stands for: the control itself, or the extender that holds it.
UserControl* control_of(Object& o) {
    if (auto* uc = dynamic_cast<UserControl*>(&o)) return uc;
    if (auto* e = dynamic_cast<Element*>(&o); e && e->kind() == ElementKind::Control)
        return dynamic_cast<UserControl*>(e->object().get());
    return nullptr;
}

// The element whose subtree holds an object's children: a control's surface, a form's client
// area, or the element itself.
Element& container_of(Object& o) {
    if (auto* form = dynamic_cast<HostForm*>(&o)) return form->client();
    if (UserControl* uc = control_of(o)) return uc->surface();
    if (auto* e = dynamic_cast<Element*>(&o)) return *e;
    throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) + ": a " +
                                           o.type_info().name() + " has no elements");
}

// True when `name` calls a method rather than reads a property. A constituent control's extender
// answers its own members and hands the rest to the control inside, so both are asked.
bool is_method(Object& o, std::string_view name) {
    const MemberInfo* m = o.type_info().find(name);
    if (m && m->kind == MemberKind::Method) return true;
    if (auto* e = dynamic_cast<Element*>(&o); e && e->kind() == ElementKind::Control && e->object())
        return is_method(*e->object(), name);
    return false;
}

bool is_value_type(VarType t) {
    return t != VarType::Empty && t != VarType::Object && t != VarType::Picture;
}

}  // namespace

// The functions that Lua calls. Each runs inside `guarded`, which turns whatever the host throws
// into a Lua error once the function's C++ objects are gone.
struct ScriptHost::Api {
    using Function = int (*)(lua_State*, ScriptHost&);

    template <Function F>
    static int guarded(lua_State* L) {
        ScriptHost& host = *host_pointer(L);
        int results = -1;
        {
            // Handlers that the call causes run on the thread that made it.
            struct CurrentThread {
                ScriptHost& host;
                lua_State* const previous;
                ~CurrentThread() { host.m_current = previous; }
            } current{host, host.m_current};
            host.m_current = L;
            try {
                results = F(L, host);
            } catch (const std::bad_alloc&) {
                lua_pushstring(L, HostError(7).what());
            } catch (const std::exception& e) {
                lua_pushstring(L, e.what());
            } catch (...) {
                lua_pushstring(L, "unknown error in the host");
            }
        }
        if (results >= 0) return results;
        return lua_error(L);
    }

    // --- objects -------------------------------------------------------------------------------

    static int object_index(lua_State* L, ScriptHost&) {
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

    static int object_newindex(lua_State* L, ScriptHost& host) {
        Object& self = arg_object(L, 1, "__newindex");
        if (lua_type(L, 2) != LUA_TSTRING) bad_argument(L, 2, "__newindex", "string");
        Variant value = to_variant(L, 3);
        const Call call = value.type() == VarType::Object || value.type() == VarType::Picture
                              ? Call::Set
                              : Call::Let;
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
    static int method_call(lua_State* L, ScriptHost&) {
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
    static int object_call(lua_State* L, ScriptHost&) {
        Object& self = arg_object(L, 1, "__call");
        std::vector<Variant> args;
        for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
        const Variant result = self.invoke(DispIdValue, Call::Method, args);
        push_variant(L, result);
        return 1;
    }

    static int object_tostring(lua_State* L, ScriptHost& host) {
        ObjectBox* box = object_box(L, 1);
        const std::string text = box ? host.describe(*box->ref) : std::string("<released object>");
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }

    // --- the lustrin table ---------------------------------------------------------------------

    static int form(lua_State* L, ScriptHost& host) {
        std::optional<Variant> name, width, height, caption, borderless;
        if (has_options(L, 1, "form")) {
            check_options(L, 1, "lustrin.form",
                          {"width", "height", "caption", "borderless", "name"});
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
    static int form_add(lua_State* L, ScriptHost& host) {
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
                placed = &form->add_control(object, std::move(progid), name, at,
                                            has_bag ? &bag : nullptr);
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

    static int create(lua_State* L, ScriptHost& host) {
        std::string progid;
        const ObjectRef object = create_object(arg_string(L, 1, "create"), progid);
        host.remember_created(object, std::move(progid));
        push_object(L, object);
        return 1;
    }

    // LoadPicture() with no path gives no picture, as the runtime's does.
    static int load_picture(lua_State* L, ScriptHost&) {
        if (lua_isnoneornil(L, 1)) return lua_pushnil(L), 1;
        const PictureRef picture = services().load_picture(arg_string(L, 1, "LoadPicture"));
        push_picture(L, picture);
        return 1;
    }

    static int picture_size(lua_State* L, ScriptHost&) {
        const PictureRef picture = arg_picture(L, 1, "picture_size");
        lua_pushinteger(L, picture->px_width());
        lua_pushinteger(L, picture->px_height());
        return 2;
    }

    static int pixel(lua_State* L, ScriptHost&) {
        const PictureRef picture = arg_picture(L, 1, "pixel");
        const lua_Integer x = arg_integer(L, 2, "pixel");
        const lua_Integer y = arg_integer(L, 3, "pixel");
        if (x < 0 || y < 0 || x >= picture->px_width() || y >= picture->px_height())
            throw HostError(err::SubscriptOutOfRange,
                            HostError::standard_description(err::SubscriptOutOfRange) +
                                ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") of a " + std::to_string(picture->px_width()) + " x " +
                                std::to_string(picture->px_height()) + " picture");
        lua_pushinteger(L, lua_Integer(picture->pixel(int(x), int(y))));
        return 1;
    }

    static int child(lua_State* L, ScriptHost&) {
        Element& container = container_of(arg_object(L, 1, "child"));
        const std::string path = arg_string(L, 2, "child");
        Element* found = container.find_path(path);
        if (!found)
            throw HostError(err::NoSuchElement,
                            HostError::standard_description(err::NoSuchElement) + ": no element '" +
                                path + "' in '" + container.display_name() + "'");
        push_object(L, found->shared_from_this());
        return 1;
    }

    static int stack(lua_State* L, ScriptHost&) {
        const std::vector<std::string> names = container_of(arg_object(L, 1, "stack")).stack();
        lua_createtable(L, int(names.size()), 0);
        for (std::size_t i = 0; i < names.size(); ++i) {
            lua_pushlstring(L, names[i].data(), names[i].size());
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        return 1;
    }

    // A host call to a control, or an element's own event to whoever hears its tree; returns every
    // argument as the call left it.
    static int notify(lua_State* L, ScriptHost&) {
        Object& target = arg_object(L, 1, "notify");
        const std::string call = arg_string(L, 2, "notify");
        std::vector<Variant> args;
        for (int i = 3; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
        if (UserControl* uc = control_of(target)) {
            uc->deliver(call, args);
        } else {
            Element& element = container_of(target);
            if (ElementEventSink* sink = element.event_sink())
                sink->element_event(element, call, args);
        }
        need_stack(L, args.size());
        for (const Variant& a : args) push_variant(L, a);
        return int(args.size());
    }

    static int on(lua_State* L, ScriptHost& host) {
        Object& target = arg_object(L, 1, "on");
        const std::string event = arg_string(L, 2, "on");
        if (lua_type(L, 3) != LUA_TFUNCTION) bad_argument(L, 3, "on", "function");
        lua_pushvalue(L, 3);
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        try {
            host.add_handler(target, event, ref);
        } catch (...) {
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            throw;
        }
        return 0;
    }

    // lustrin.timer(ms, fn): calls fn every ms milliseconds while the event loop runs; returns
    // the timer's number for lustrin.stop_timer.
    static int timer(lua_State* L, ScriptHost& host) {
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
    static int classes(lua_State* L, ScriptHost&) {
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

    // lustrin.choose_file(title[, filter]): the file that the user picks in a file chooser, or
    // nil when the user cancels or nothing can be shown.
    static int choose_file(lua_State* L, ScriptHost&) {
        const std::string title = arg_string(L, 1, "choose_file");
        const std::string filter =
            lua_isnoneornil(L, 2) ? std::string() : arg_string(L, 2, "choose_file");
        if (QGuiApplication::platformName() == "offscreen") return lua_pushnil(L), 1;
        const QString file = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title),
                                                          {}, QString::fromStdString(filter));
        if (file.isEmpty()) return lua_pushnil(L), 1;
        lua_pushstring(L, file.toStdString().c_str());
        return 1;
    }

    static int stop_timer(lua_State* L, ScriptHost& host) {
        host.stop_timer(int(arg_integer(L, 1, "stop_timer")));
        return 0;
    }

    static int log(lua_State* L, ScriptHost& host) {
        const std::vector<std::string> lines = host.m_log.take();
        lua_createtable(L, int(lines.size()), 0);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lua_pushlstring(L, lines[i].data(), lines[i].size());
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        return 1;
    }

    static int save(lua_State* L, ScriptHost& host) {
        Object& target = arg_object(L, 1, "save");
        UserControl* uc = control_of(target);
        if (!uc)
            throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                                   ": only a user control saves its properties");
        auto* extender = dynamic_cast<Element*>(&target);
        if (!extender && uc->site()) extender = uc->site()->extender();
        PropertyBag bag;
        HostForm* form = extender ? host.form_of(*extender) : nullptr;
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
    static int load(lua_State* L, ScriptHost& host) {
        const std::string path = arg_string(L, 1, "load");
        bool leave_out = false;
        if (!lua_isnoneornil(L, 2)) {
            if (lua_type(L, 2) != LUA_TTABLE) bad_argument(L, 2, "load", "table");
            lua_pushnil(L);
            while (lua_next(L, 2) != 0) {
                lua_pop(L, 1);
                if (lua_type(L, -1) != LUA_TSTRING ||
                    std::string(lua_tostring(L, -1)) != "leave_out")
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
    static int save_form(lua_State* L, ScriptHost&) {
        auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "save_form"));
        if (!form) bad_argument(L, 1, "save_form", "form");
        form_file::save(*form, arg_string(L, 2, "save_form"));
        return 0;
    }

    // lustrin.page(control): the control's property page, created on it (selected at index 0).
    static int page(lua_State* L, ScriptHost&) {
        Object& target = arg_object(L, 1, "page");
        push_object(L, create_property_page(target.shared_from_this()));
        return 1;
    }

    // lustrin.apply(page): as the designer's Apply.
    static int apply(lua_State* L, ScriptHost&) {
        auto* page = dynamic_cast<PropertyPage*>(&arg_object(L, 1, "apply"));
        if (!page) bad_argument(L, 1, "apply", "property page");
        page->apply();
        return 0;
    }

    static int png(lua_State* L, ScriptHost&) {
        Object& target = arg_object(L, 1, "png");
        const std::string path = arg_string(L, 2, "png");
        QImage image;
        if (auto* form = dynamic_cast<HostForm*>(&target)) {
            image = qt::render_form(*form);
        } else if (auto* element = dynamic_cast<Element*>(&target)) {
            image = qt::render_element(*element);
        } else if (UserControl* uc = control_of(target)) {
            Element* extender = uc->site() ? uc->site()->extender() : nullptr;
            image = qt::render_element(extender ? *extender : uc->surface());
        } else {
            throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                                   ": a " + target.type_info().name() +
                                                   " is not drawn");
        }
        qt::save_png(image, path);
        return 0;
    }

    // The form's window region as a picture of the form's size in pixels: opaque black where
    // the window is, transparent where it is cut away; nil when the form has none.
    static int region(lua_State* L, ScriptHost& host) {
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
    static int show(lua_State* L, ScriptHost&) {
        auto* form = dynamic_cast<HostForm*>(&arg_object(L, 1, "show"));
        if (!form) bad_argument(L, 1, "show", "form");
        if (QGuiApplication::platformName() == "offscreen")
            throw HostError(err::InvalidCall,
                            "Invalid procedure call or argument: lustrin.show needs a display; "
                            "scripts draw off screen unless QT_QPA_PLATFORM names a platform "
                            "(xcb, wayland)");
        if (form->unloaded()) return 0;
        const auto keep = std::static_pointer_cast<HostForm>(form->shared_from_this());
        {
            qt::FormWindow window(keep);
            QEventLoop loop;
            struct Quit : FormObserver {
                QEventLoop& loop;
                explicit Quit(QEventLoop& l) : loop(l) {}
                void form_unloaded(HostForm&) override { loop.quit(); }
            } quit(loop);
            keep->add_observer(&quit);
            window.show();
            loop.exec();
            keep->remove_observer(&quit);
        }
        return 0;
    }

    // Sets what the table gives and returns the metrics as they now are.
    static int screen(lua_State* L, ScriptHost& host) {
        if (host.m_form_mode)
            throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                                   ": lustrin.screen is for headless scripts; "
                                                   "form code runs on the real screen");
        RecordingServices& s = host.m_services;
        if (has_options(L, 1, "screen")) {
            check_options(L, 1, "lustrin.screen",
                          {"height", "twips_per_pixel_x", "twips_per_pixel_y"});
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

    static void open(lua_State* L) {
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
};

// The timers of lustrin.timer, each with the Lua function it calls. A timer does not run again
// while its own call is still going (a handler that yields lets the event loop run).
struct ScriptHost::Timers {
    struct Entry {
        std::unique_ptr<QTimer> timer;
        int ref = 0;
        bool running = false;
    };
    std::map<int, Entry> by_id;
    int next_id = 1;
};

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

ScriptHost::ScriptHost(Log& log, RecordingServices& services)
    : m_log(log), m_services(services), m_timers(std::make_unique<Timers>()) {
    m_lua = luaL_newstate();
    if (!m_lua) throw std::bad_alloc();
    *static_cast<ScriptHost**>(lua_getextraspace(m_lua)) = this;
    luaL_openlibs(m_lua);
    Api::open(m_lua);
}

ScriptHost::~ScriptHost() {
    // Nothing may call into Lua from here on: controls that raise events while they go find no
    // handler, and the forms no longer tell the log.
    m_closing = true;
    m_timers->by_id.clear();
    for (auto& [source, handlers] : m_handlers)
        if (handlers.cookie)
            if (const auto alive = handlers.source.lock()) alive->disconnect(handlers.cookie);
    m_handlers.clear();
    for (const auto& f : m_forms) f->remove_observer(this);
    // Closing the state releases every object and picture that the script still held.
    lua_close(m_lua);
    m_lua = nullptr;
    for (const auto& f : m_forms) f->unload();
    m_forms.clear();
}

bool ScriptHost::run_file(const std::string& path, const std::vector<std::string>& args,
                          std::string& error) {
    lua_State* L = m_lua;
    StackGuard guard(L);
    need_stack(L, args.size() + 4);
    lua_createtable(L, int(args.size()), 1);
    lua_pushlstring(L, path.data(), path.size());
    lua_rawseti(L, -2, 0);
    for (std::size_t i = 0; i < args.size(); ++i) {
        lua_pushlstring(L, args[i].data(), args[i].size());
        lua_rawseti(L, -2, lua_Integer(i + 1));
    }
    lua_setglobal(L, "arg");

    lua_pushcfunction(L, &with_position_and_traceback);
    const int handler = lua_gettop(L);
    if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
        error = error_text(L, -1);
        return false;
    }
    for (const auto& a : args) lua_pushlstring(L, a.data(), a.size());
    m_current = L;
    const int status = lua_pcall(L, int(args.size()), 0, handler);
    m_current = nullptr;
    if (status != LUA_OK) {
        error = error_text(L, -1);
        return false;
    }
    return true;
}

ObjectRef ScriptHost::keep_form(std::shared_ptr<HostForm> form) {
    form->add_observer(this);
    m_forms.push_back(form);
    ++m_forms_made;
    return form;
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

HostForm* ScriptHost::form_of(Element& element) {
    Element& root = element.root();
    for (const auto& f : m_forms)
        if (&f->client() == &root) return f.get();
    return nullptr;
}

ScriptHost::Handlers& ScriptHost::listen(const ObjectRef& source, std::string log_name) {
    auto it = m_handlers.find(source.get());
    if (it != m_handlers.end() && it->second.source.lock() == source) return it->second;
    Handlers h;
    h.source = source;
    h.log_name = std::move(log_name);
    h.cookie =
        source->connect([this](Object& raiser, const EventInfo& event, std::span<Variant> args) {
            object_event(raiser, event, args);
        });
    // A stale entry belongs to an object that is gone and left its address to this one.
    return m_handlers.insert_or_assign(source.get(), std::move(h)).first->second;
}

void ScriptHost::forget(Object* source) {
    m_handlers.erase(source);
}

ScriptHost::Handlers& ScriptHost::element_handlers(Element& element) {
    const ObjectRef self = element.shared_from_this();
    auto it = m_handlers.find(&element);
    if (it != m_handlers.end() && it->second.source.lock() == self) return it->second;
    Handlers h;
    h.source = self;
    h.log_name = element.display_name();
    return m_handlers.insert_or_assign(&element, std::move(h)).first->second;
}

ScriptHost::Handlers* ScriptHost::handlers_of(Object& source) {
    auto it = m_handlers.find(&source);
    if (it == m_handlers.end() || it->second.source.lock().get() != &source) return nullptr;
    return &it->second;
}

void ScriptHost::object_event(Object& source, const EventInfo& event, std::span<Variant> args) {
    if (m_closing) return;
    Handlers* handlers = handlers_of(source);
    if (!handlers) return;
    // Entries of an unordered_map keep their address while others are added by the handlers.
    const std::string name = handlers->log_name;
    run_handlers(handlers, event.name, &event, args);
    record_event(name, event.name, args);
}

void ScriptHost::element_event(HostForm&, Element& element, std::string_view event,
                               std::span<Variant> args) {
    if (m_closing) return;
    const std::string name = element.display_name();
    run_handlers(handlers_of(element), event, nullptr, args);
    record_event(name, event, args);
}

void ScriptHost::form_unloaded(HostForm& form) {
    if (!m_closing) m_log.add("unload " + form.name());
}

void ScriptHost::form_region_changed(HostForm& form) {
    if (!m_closing) m_log.add("region " + form.name());
}

void ScriptHost::form_caption_pressed(HostForm& form) {
    if (!m_closing) m_log.add("move " + form.name());
}

void ScriptHost::control_property_changed(HostForm&, Element& control, std::string_view key) {
    if (!m_closing) m_log.add("changed " + control.display_name() + "." + std::string(key));
}

void ScriptHost::run_handlers(Handlers* handlers, std::string_view event, const EventInfo* info,
                              std::span<Variant> args) {
    if (!handlers || !handler_thread()) return;
    auto it = handlers->by_event.find(ascii_lower(event));
    if (it == handlers->by_event.end()) return;
    // A handler may add handlers; those hear the next event, not this one.
    const std::vector<int> refs = it->second;
    for (const int ref : refs) call_handler(ref, event, info, args);
}

void ScriptHost::call_handler(int ref, std::string_view event, const EventInfo* info,
                              std::span<Variant> args) {
    lua_State* L = handler_thread();
    StackGuard guard(L);
    need_stack(L, args.size() + 3);
    lua_pushcfunction(L, &with_position);
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    for (const Variant& a : args) push_variant(L, a);
    if (lua_pcall(L, int(args.size()), LUA_MULTRET, handler) != LUA_OK) {
        std::string message = error_text(L, -1);
        // Called from the event loop, nobody is there to take the error: it is shown, and the
        // event goes on as if the handler had returned nothing.
        if (!m_current && m_event_loop) {
            const auto name = m_handler_names.find(ref);
            report_handler_error(
                name != m_handler_names.end() ? name->second : std::string(event) + " handler",
                message);
            return;
        }
        throw ScriptError(std::move(message));
    }

    // Values returned go to the by-reference arguments in order. An event that declares its
    // parameters says which those are; an element's event passes every argument by reference.
    const bool declared = info && info->params.size() == args.size();
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!declared || info->params[i].by_ref) targets.push_back(i);
    const int returned = lua_gettop(L) - handler;
    for (int r = 0; r < returned; ++r) {
        const int slot = handler + 1 + r;
        // nil leaves the argument as it is, so that a handler can set a later one alone.
        if (lua_isnil(L, slot)) continue;
        if (std::size_t(r) >= targets.size())
            throw HostError(err::InvalidCall, HostError::standard_description(err::InvalidCall) +
                                                  ": the handler of " + std::string(event) +
                                                  " returned " + std::to_string(returned) +
                                                  " values for " + std::to_string(targets.size()) +
                                                  " by-reference arguments");
        const std::size_t i = targets[std::size_t(r)];
        const VarType declared_type = declared ? info->params[i].type : VarType::Empty;
        // An argument keeps its type, as an assignment to a typed by-reference parameter does.
        const VarType type = declared_type != VarType::Empty ? declared_type
                             : is_value_type(args[i].type()) ? args[i].type()
                                                             : VarType::Empty;
        args[i] = to_variant(L, slot).converted_to(type);
    }
}

void ScriptHost::record_event(const std::string& name, std::string_view event,
                              std::span<const Variant> args) {
    std::string line = "event " + name + "." + std::string(event) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        line += variant_literal(args[i]);
    }
    m_log.add(line + ")");
}

}  // namespace lustrin

namespace lustrin {

namespace {

// What form code may not reach, and what it is told when it tries.
constexpr const char* Forbidden[] = {"os",    "io",     "package", "require",
                                     "debug", "dofile", "loadfile"};

bool is_forbidden(std::string_view name) {
    for (const char* f : Forbidden)
        if (name == f) return true;
    return false;
}

// The globals' __index: a name that the sandbox took away is an error that says so.
int sandbox_index(lua_State* L) {
    if (lua_type(L, 2) == LUA_TSTRING && is_forbidden(lua_tostring(L, 2)))
        return luaL_error(L,
                          "form code may not use '%s': it runs without access to files, "
                          "commands, modules or the debugger",
                          lua_tostring(L, 2));
    lua_pushnil(L);
    return 1;
}

// load, for text chunks only: a binary chunk can break the interpreter's own checks. The
// library's load is the upvalue.
int sandbox_load(lua_State* L) {
    if (!lua_isnoneornil(L, 3)) {
        const char* mode = luaL_checkstring(L, 3);
        if (std::string_view(mode) != "t")
            return luaL_error(L, "form code may not load binary chunks (mode '%s')", mode);
    }
    const int given = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (given >= 2)
        lua_pushvalue(L, 2);
    else
        lua_pushnil(L);
    lua_pushliteral(L, "t");
    int nargs = 3;
    // An environment given, even nil, is the chunk's; none given leaves the globals.
    if (given >= 4) {
        lua_pushvalue(L, 4);
        nargs = 4;
    }
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L) - given;
}

bool is_identifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

}  // namespace

void ScriptHost::enter_form_mode() {
    m_form_mode = true;
    m_event_loop = true;
    lua_State* L = m_lua;
    StackGuard guard(L);
    for (const char* name : Forbidden) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // The libraries stay reachable through package.loaded unless they are taken out there too.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    for (const char* name : {"os", "io", "package", "debug"}) {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &sandbox_load, 1);
    lua_setglobal(L, "load");
    lua_pushglobaltable(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &sandbox_index);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
}

lua_State* ScriptHost::handler_thread() const {
    if (m_current) return m_current;
    return m_event_loop ? m_lua : nullptr;
}

void ScriptHost::report_handler_error(const std::string& handler, const std::string& message) {
    services().message_box("Error in " + handler + ": " + message, MsgBoxIcon::Critical, "Lustrin");
}

void ScriptHost::add_handler(Object& target, std::string_view event, int ref) {
    Handlers* handlers = nullptr;
    std::string key;
    auto* element = dynamic_cast<Element*>(&target);
    if (auto* f = dynamic_cast<HostForm*>(&target)) element = &f->client();
    if (element && !(element->kind() == ElementKind::Control && element->object())) {
        // Intrinsic elements have no event interface: any name their raisers use is heard.
        handlers = &element_handlers(*element);
        key = ascii_lower(event);
    } else {
        const ObjectRef source = element ? element->object() : target.shared_from_this();
        const EventInfo* info = source->type_info().find_event(event);
        if (!info && element && is_extender_event(event)) {
            // An event that the extender raises for every control, whatever its class.
            handlers = &element_handlers(*element);
            key = ascii_lower(event);
        } else {
            if (!info)
                throw HostError(err::NotSupported,
                                HostError::standard_description(err::NotSupported) +
                                    ": no event '" + std::string(event) + "'");
            handlers =
                &listen(source, element ? element->display_name() : source->type_info().name());
            key = ascii_lower(info->name);
        }
    }
    handlers->by_event[key].push_back(ref);
}

std::shared_ptr<HostForm> ScriptHost::build_listening(
    const std::function<std::shared_ptr<HostForm>(const form_file::BeforePlace&)>& make) {
    std::vector<Object*> listened;
    try {
        // Listening before each control is placed hears what it raises while it starts.
        return make([&](const ObjectRef& control, const std::string& name) {
            listen(control, name);
            listened.push_back(control.get());
        });
    } catch (...) {
        for (Object* o : listened) forget(o);
        throw;
    }
}

int ScriptHost::bind_named_handlers(HostForm& form) {
    lua_State* L = m_lua;
    StackGuard guard(L);
    std::vector<std::string> names;
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION)
            names.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    int bound = 0;
    for (const std::string& name : names) {
        const std::size_t cut = name.rfind('_');
        if (cut == std::string::npos || cut == 0 || cut + 1 == name.size()) continue;
        const std::string owner = name.substr(0, cut);
        const std::string event = name.substr(cut + 1);
        Object* target = nullptr;
        if (ascii_lower(owner) == "form")
            target = &form;
        else if (Element* control = form.control(owner))
            target = control;
        if (!target) continue;
        lua_getfield(L, -1, name.c_str());
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        try {
            add_handler(*target, event, ref);
        } catch (const HostError&) {
            // A function that only looks like a handler (a helper named after its control).
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            continue;
        }
        m_handler_names[ref] = name;
        ++bound;
    }
    return bound;
}

std::shared_ptr<HostForm> ScriptHost::open_form(const FormFileDocument& doc, std::string_view code,
                                                const std::string& code_name) {
    std::shared_ptr<HostForm> form = build_listening(
        [&](const form_file::BeforePlace& before) { return form_file::build(doc, before); });
    keep_form(form);
    lua_State* L = m_lua;
    StackGuard guard(L);
    // The form and its controls by name, set raw so that the sandbox's guard is not asked.
    lua_pushglobaltable(L);
    push_object(L, form);
    lua_setfield(L, -2, "form");
    for (Element* control : form->controls()) {
        const std::string name = control->display_name();
        if (!is_identifier(name)) continue;
        lua_getfield(L, -1, name.c_str());
        const bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (taken) continue;
        push_object(L, control->shared_from_this());
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
    auto run_protected = [&](const std::string& what, int nargs) {
        // The function and its arguments are on the stack.
        lua_pushcfunction(L, &with_position);
        lua_insert(L, -(nargs + 2));
        const int handler = lua_gettop(L) - nargs - 1;
        m_current = L;
        const int status = lua_pcall(L, nargs, 0, handler);
        m_current = nullptr;
        if (status != LUA_OK) {
            std::string message = error_text(L, -1);
            lua_settop(L, handler - 1);
            if (!m_form_mode) throw ScriptError(std::move(message));
            report_handler_error(what, message);
        } else {
            lua_settop(L, handler - 1);
        }
    };
    if (!code.empty()) {
        if (luaL_loadbufferx(L, code.data(), code.size(), ("@" + code_name).c_str(), "t") !=
            LUA_OK) {
            std::string message = error_text(L, -1);
            form->unload();
            throw ScriptError(std::move(message));
        }
        run_protected("the form's code", 0);
    }
    bind_named_handlers(*form);
    lua_getglobal(L, "Form_Load");
    if (lua_type(L, -1) == LUA_TFUNCTION)
        run_protected("Form_Load", 0);
    else
        lua_pop(L, 1);
    return form;
}

std::vector<std::shared_ptr<HostForm>> ScriptHost::loaded_forms() const {
    std::vector<std::shared_ptr<HostForm>> loaded;
    for (const auto& f : m_forms)
        if (!f->unloaded()) loaded.push_back(f);
    return loaded;
}

int ScriptHost::start_timer(int ms, int ref) {
    const int id = m_timers->next_id++;
    Timers::Entry& entry = m_timers->by_id[id];
    entry.ref = ref;
    entry.timer = std::make_unique<QTimer>();
    QObject::connect(entry.timer.get(), &QTimer::timeout, [this, id] {
        auto it = m_timers->by_id.find(id);
        if (m_closing || it == m_timers->by_id.end() || it->second.running) return;
        lua_State* L = handler_thread();
        if (!L) return;
        it->second.running = true;
        const int fn = it->second.ref;
        {
            StackGuard guard(L);
            lua_pushcfunction(L, &with_position);
            const int handler = lua_gettop(L);
            lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
            if (lua_pcall(L, 0, 0, handler) != LUA_OK) {
                const std::string message = error_text(L, -1);
                report_handler_error("timer " + std::to_string(id), message);
            }
        }
        // The function may have stopped its own timer.
        if (auto again = m_timers->by_id.find(id); again != m_timers->by_id.end())
            again->second.running = false;
    });
    entry.timer->start(ms);
    return id;
}

void ScriptHost::stop_timer(int id) {
    auto it = m_timers->by_id.find(id);
    if (it == m_timers->by_id.end()) return;
    // A timer that stops itself from its own call goes once that call is over.
    it->second.timer->stop();
    if (it->second.running) {
        QTimer* timer = it->second.timer.release();
        timer->deleteLater();
    }
    luaL_unref(m_lua, LUA_REGISTRYINDEX, it->second.ref);
    m_timers->by_id.erase(it);
}

}  // namespace lustrin
