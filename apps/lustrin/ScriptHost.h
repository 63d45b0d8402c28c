#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FormSandbox.h"
#include "Log.h"
#include "RecordingServices.h"
#include "ScriptScreen.h"
#include "hosting/FormFile.h"
#include "hosting/HostForm.h"

struct lua_State;

namespace lustrin {

// Runs Lua 5.4 scripts against a headless host: the `lustrin` table of docs/automation.md, host
// forms with their controls, late binding by member name, event handlers written in Lua and the
// log of what the host saw. One script per host.
//
// Its parts: ScriptApi.h lists the functions that Lua calls; ScriptObjects (the boxes of objects
// and their late binding), ScriptLibrary.cpp (the `lustrin` table), ScriptEvents.cpp (events,
// handlers and the log), ScriptScreen (all that needs the screen, the host's only use of Qt) and
// FormSandbox (what form code may reach, and the time and memory of each call) hold them and
// what they call.
//
// Lua raises errors with longjmp, which would skip C++ destructors; so every function that Lua
// calls catches what the host throws and turns it into a Lua error only once its own C++ objects
// are gone, and every call back into Lua is protected.
class ScriptHost : public FormObserver {
public:
    ScriptHost(Log& log, RecordingServices& services);
    // Closes the Lua state, then unloads the forms without telling the log.
    ~ScriptHost() override;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Runs the script with its arguments (the Lua table `arg`, and the chunk's `...`). On failure
    // returns false and sets `error` to the message, "chunk:line: message", and a traceback.
    bool run_file(const std::string& path, const std::vector<std::string>& args,
                  std::string& error);

    // Form code: what `lustrin run` runs beside a form file. The state is sandboxed (no os, io,
    // package, require, debug, dofile, loadfile; load reads text chunks only, and naming what is
    // gone is an error that says so), handlers run when events arrive from the event loop, and an
    // error in a handler or a timer is shown in a message box with the handler's name and place
    // while the form goes on. Each call into the code has the limits of form code (FormTimeLimit,
    // FormMemoryLimitMiB) unless set_limits says otherwise. Call before anything runs.
    void enter_form_mode();
    // What each call into the code may spend (CallLimits): `seconds` on the clock and `bytes` of
    // Lua's memory, 0 for no limit; a script has none unless it is given some. A call that runs
    // past either ends with an error ("ran longer than 5 s", "not enough memory"). Call before
    // anything runs.
    void set_limits(double seconds, std::size_t bytes);
    // Waits for the user (message boxes on screen) hold the clock of the calls under way through
    // these.
    CallLimits& limits() { return m_limits; }
    // Events and timers that arrive from the event loop run their handlers (scripts shown in
    // windows); form mode implies it.
    void set_event_loop(bool on) { m_event_loop = on; }
    // Builds the form of `doc`, makes `form` and each named control a global of the code, runs
    // `code` (its chunk named `code_name`), binds every global function named
    // `<control>_<Event>` (or `Form_<Event>`) to that event, then calls `Form_Load` if the code
    // has one. Errors of the form or of the code's main chunk are thrown; the form made so far
    // is unloaded.
    std::shared_ptr<HostForm> open_form(const FormFileDocument& doc, std::string_view code,
                                        const std::string& code_name);
    // The forms that the script made and that are still loaded.
    std::vector<std::shared_ptr<HostForm>> loaded_forms() const;
    // What lustrin.choose_file and lustrin.choose_save_file ask in place of the file chooser
    // (tests answer it); an empty one shows the chooser.
    using FileChooser = std::function<std::optional<std::string>(const FileRequest&)>;
    void set_file_chooser(FileChooser chooser) { m_file_chooser = std::move(chooser); }

    // What the forms tell the host, recorded in the log; events run their handlers first.
    void form_unloaded(HostForm& form) override;
    void control_property_changed(HostForm& form, Element& control, std::string_view key) override;
    void form_region_changed(HostForm& form) override;
    void form_caption_pressed(HostForm& form) override;
    void element_event(HostForm& form, Element& element, std::string_view event,
                       std::span<Variant> args) override;

    struct Api;  // the functions that Lua calls (ScriptApi.h)
    friend struct Api;

private:
    // --- events and handlers (ScriptEvents.cpp) --------------------------------------------------

    // The Lua functions that handle the events of one source, by lower-cased event name.
    struct Handlers {
        std::weak_ptr<Object> source;
        std::string log_name;
        int cookie = 0;  // of the connection to a control's events; 0 for an element's events
        std::map<std::string, std::vector<int>> by_event;  // registry references
    };

    // Listens to the events of `source` (once), recording them under `log_name`.
    Handlers& listen(const ObjectRef& source, std::string log_name);
    void forget(Object* source);
    // The handlers of an intrinsic element's own events, kept by the host.
    Handlers& element_handlers(Element& element);
    // nullptr when nobody listens to `source` (or its entry outlived it).
    Handlers* handlers_of(Object& source);
    void object_event(Object& source, const EventInfo& event, std::span<Variant> args);
    // Calls the handlers of `event` in order, each one seeing what the previous ones returned.
    void run_handlers(Handlers* handlers, std::string_view event, const EventInfo* info,
                      std::span<Variant> args);
    void call_handler(int ref, std::string_view event, const EventInfo* info,
                      std::span<Variant> args);
    void record_event(const std::string& name, std::string_view event,
                      std::span<const Variant> args);
    // Adds the handler at registry reference `ref` to `event` of `target`, as lustrin.on does.
    // False, keeping nothing, when `target` lies on a form that has unloaded: no event of it
    // reaches the host any more, and the caller drops the reference.
    bool add_handler(Object& target, std::string_view event, int ref);
    // Releases the handlers' registry references and disconnects from `source` (nullptr: gone).
    void drop_handlers(Handlers& handlers, Object* source);
    // The form that `make` builds, listening to each control's events before it is placed; on
    // failure nothing stays listened to.
    std::shared_ptr<HostForm> build_listening(
        const std::function<std::shared_ptr<HostForm>(const form_file::BeforePlace&)>& make);
    // Binds the code's `<control>_<Event>` functions; returns how many it bound.
    int bind_named_handlers(HostForm& form);
    // The thread that handlers run on: the caller into the host, else, for events from the event
    // loop, the main state.
    lua_State* handler_thread() const;
    // Shows an error of form code that arrived from the event loop; the form goes on.
    void report_handler_error(const std::string& handler, const std::string& message);
    // Calls the function of timer `id`, at registry reference `ref`.
    void timer_tick(int id, int ref);
    // lua_pcall of the function below `nargs` arguments, as one call within the limits. A call
    // that ran out of memory has its garbage collected, and its message says the limit.
    int call_within_limits(lua_State* L, int nargs, int nresults, int handler);

    // --- script objects (ScriptObjects.cpp) ------------------------------------------------------

    void remember_created(const ObjectRef& object, std::string progid);
    // "<PicClip.PictureClip>", "<Form Principal>", "<Faldren.Progreso barra>", "<Label lblTitulo>".
    std::string describe(Object& object) const;
    // The DISPID of the member named by the Lua string at `i` in `type` (error 438 when it has
    // none). Found once per type and string: a script names its members with the same few
    // strings, which Lua keeps one of each (short ones) and which stay put while they live.
    DispId member_id(lua_State* L, int i, const TypeInfo& type);

    // --- the host (ScriptHost.cpp) ---------------------------------------------------------------

    // Observes the form and keeps it while it is loaded.
    ObjectRef keep_form(std::shared_ptr<HostForm> form);
    // The form whose tree holds `o`: a form, an element of its tree or of a control's surface on
    // it, a control placed on it; nullptr for an object on no form.
    static HostForm* form_holding(Object& o);

    // A form that unloads is let go: the host stops observing it, drops its strong reference
    // and the handlers of the form and everything on it (registry references, which would keep
    // alive whatever the functions hold, the form itself included), so that the form goes once
    // Lua holds none of it. Not while a call that reaches the form's C++ code is on the stack
    // (a form unloaded from inside its own handler, or by its control's code that goes on after
    // the event): each such call is entered, and the forms go when the outermost returns.
    class Entered {
    public:
        // `release_at_end`: the caller of the outermost call holds nothing of the forms (Lua, a
        // timer of the event loop); else (an event that a form's code delivers) the forms go
        // once the event loop is back.
        Entered(ScriptHost& host, bool release_at_end);
        ~Entered();
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;

    private:
        ScriptHost& m_host;
        bool m_release_at_end;
    };
    void release_unloaded();
    // lustrin.timer(ms, fn) and lustrin.stop_timer(id).
    int start_timer(int ms, int ref);
    void stop_timer(int id);

    Log& m_log;
    RecordingServices& m_services;
    // The state's allocator: it outlives the state.
    CallLimits m_limits;
    lua_State* m_lua = nullptr;
    // The coroutine (or main thread) that called into the host; handlers run on it.
    lua_State* m_current = nullptr;
    bool m_closing = false;
    bool m_form_mode = false;
    bool m_event_loop = false;
    // The names that form code gave its handlers (by registry reference), for its error messages.
    std::unordered_map<int, std::string> m_handler_names;
    ScreenTimers m_timers;
    FileChooser m_file_chooser;
    // Loaded forms, and those unloaded since the last release.
    std::vector<std::shared_ptr<HostForm>> m_forms;
    int m_forms_made = 0;
    int m_entered = 0;  // calls into the host in progress
    bool m_release_pending = false;
    std::unordered_map<Object*, Handlers> m_handlers;
    // The registered ProgID of each object that lustrin.create made, for its name in tostring.
    struct Created {
        std::weak_ptr<Object> object;
        std::string progid;
    };
    std::unordered_map<const Object*, Created> m_created;
    struct KnownName {
        const TypeInfo* type = nullptr;
        const char* name = nullptr;  // the string's text, kept alive by the anchors' table
        DispId id = 0;
    };
    static constexpr std::size_t kKnownNames = 64;
    std::array<KnownName, kKnownNames> m_known_names{};
    int m_anchored_names = 0;
    // The release asked for by an event that the event loop delivered.
    LaterCall m_release_later;
};

}  // namespace lustrin
