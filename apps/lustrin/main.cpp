// lustrin: the command. Subcommands: gallery, run, script, design, register, unregister.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <QApplication>

#include "Designer.h"
#include "FormRunner.h"
#include "Gallery.h"
#include "Log.h"
#include "RecordingServices.h"
#include "ScriptHost.h"
#include "hosting/Registry.h"
#include "hosting/Server.h"
#include "hosting/Services.h"

namespace {

bool is_set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// A program in a build tree uses that build's registry of classes when none is set, as `make run`
// does: the build writes the file `lustrin.registry` beside the program, holding the registry's
// path relative to the program's folder. An installed program has no such file beside it and
// uses the user's registry.
void use_the_builds_registry_unless_set() {
    if (is_set("LUSTRIN_REGISTRY")) return;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    std::ifstream marker(program.parent_path() / "lustrin.registry");
    std::string relative;
    if (!marker || !std::getline(marker, relative) || relative.empty()) return;
    const auto registry = (program.parent_path() / relative).lexically_normal();
    ::setenv("LUSTRIN_REGISTRY", registry.c_str(), 1);
}

// Qt wants a runtime folder of the user's own and warns on standard error when XDG_RUNTIME_DIR
// names none (a login without a session manager, a container). Then the command uses a folder of
// its own in the temporary folder, made readable by the user alone; a folder of that name that
// belongs to someone else is passed over for a fresh one.
void ensure_a_runtime_folder() {
    struct stat st {};
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR");
        dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode))
        return;
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string folder = base + "/lustrin-runtime-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        std::string fresh = base + "/lustrin-runtime-XXXXXX";
        if (!::mkdtemp(fresh.data())) return;
        folder = fresh;
    } else if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return;
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Qt's own messages repeat in its words what the host reports as its error (libpng's complaints
// about a broken file, the image readers' qt.gui.imageio lines) or are notes for Qt's developers,
// so they are not shown: a failure is told once, by the host. LUSTRIN_QT_MESSAGES=1 shows them
// all; critical and fatal messages are always shown.
void qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg || is_set("LUSTRIN_QT_MESSAGES")) {
        const char* category = context.category && std::strcmp(context.category, "default") != 0
                                   ? context.category
                                   : "qt";
        std::fprintf(stderr, "lustrin: %s: %s\n", category, qPrintable(message));
    }
    if (type == QtFatalMsg) std::abort();
}

// A display is there unless Qt is told to draw off screen or no window system is reachable.
bool has_display() {
    if (is_set("QT_QPA_PLATFORM")) {
        const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
        return platform != "offscreen" && platform != "minimal";
    }
    return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY");
}

// Must happen before the application is made: Qt picks its platform once.
void draw_off_screen_unless_told() {
    if (!is_set("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Qt keeps a reference to argc for the application's lifetime; the command's own arguments are
// not Qt's to read.
int qt_argc = 1;
char qt_program[] = "lustrin";
char* qt_argv[] = {qt_program, nullptr};

// A subcommand that draws shows a window where a display is named, else draws a PNG. Qt picks
// its platform once, so this runs before the application is made.
bool prepare_window(bool wanted) {
    if (!wanted || !has_display()) {
        draw_off_screen_unless_told();
        return false;
    }
    if (!is_set("QT_QPA_PLATFORM")) {
        // A display that is named but cannot be reached (a stale DISPLAY over ssh) falls back to
        // drawing off screen instead of ending the program.
        ::setenv("QT_QPA_PLATFORM",
                 is_set("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    }
    return true;
}

// After the application is made: false, with a word on standard error, when the display named
// could not be reached.
bool display_reached(bool window, const char* command) {
    if (!window || QGuiApplication::platformName() != "offscreen") return window;
    std::fprintf(stderr, "lustrin %s: the display cannot be reached; drawing a PNG instead\n",
                 command);
    return false;
}

// Calls DllRegisterServer or DllUnregisterServer of a control library. The library stays loaded
// until the program ends: its static objects may be referred to by the runtime's.
int run_server_entry(const std::string& library, const char* entry, const char* done) {
    // dlopen searches the system's folders for a bare name; a file here is meant as it is named.
    std::string path = library;
    if (path.find('/') == std::string::npos && std::filesystem::exists(path)) path = "./" + path;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "lustrin: cannot load '%s': %s\n", library.c_str(), ::dlerror());
        return 1;
    }
    auto* fn = reinterpret_cast<int (*)()>(::dlsym(handle, entry));
    if (!fn) {
        std::fprintf(stderr, "lustrin: '%s' is not a class server (it has no %s)\n",
                     library.c_str(), entry);
        return 1;
    }
    const int result = fn();
    if (result != lustrin::S_OK_) {
        std::fprintf(stderr, "lustrin: %s of '%s' failed (0x%08X)\n", entry, library.c_str(),
                     unsigned(result));
        return 1;
    }
    std::printf("%s '%s' in %s\n", done, library.c_str(),
                lustrin::Registry::default_path().c_str());
    return 0;
}

// --time-limit and --memory-limit of a subcommand that runs Lua code, into `limits`, whose values
// are the defaults; `what` names what they limit in the help.
void add_code_limits(CLI::App& app, lustrin::CodeLimits& limits, const char* what) {
    const auto given = [](double value, const char* unit) {
        char text[48];
        std::snprintf(text, sizeof text, "%.10g %s", value, unit);
        return value == 0 ? std::string("no limit") : std::string(text);
    };
    app.add_option("--time-limit", limits.seconds,
                   std::string("End a call into ") + what +
                       " that runs longer than SECONDS with an error; 0: no limit (default: " +
                       given(limits.seconds, "s") + ")")
        ->option_text("SECONDS")
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--memory-limit", limits.mebibytes,
                   std::string("Let ") + what +
                       " take at most MIB mebibytes; past them a call ends with \"not enough "
                       "memory\"; 0: no limit (default: " +
                       given(double(limits.mebibytes), "MiB") + ")")
        ->option_text("MIB")
        ->check(CLI::Range(std::size_t(0), std::size_t(1) << 20));
}

// A subcommand declares itself and its options beside what it runs: `add` puts it on the command
// line, `run` does its work once the line is parsed and names it.
class Subcommand {
public:
    virtual ~Subcommand() = default;
    virtual void add(CLI::App& cli) = 0;
    virtual int run() = 0;
    bool chosen() const { return m_app && m_app->parsed(); }

protected:
    CLI::App* m_app = nullptr;
};

class GallerySubcommand final : public Subcommand {
public:
    void add(CLI::App& cli) override {
        m_app = cli.add_subcommand(
            "gallery",
            "Shows a demo form in a window, or writes it to a PNG where there is no display");
        m_app
            ->add_option("--png", m_png,
                         "Write the form to FILE (default gallery.png without a display)")
            ->option_text("FILE");
    }
    int run() override {
        bool window = prepare_window(m_png.empty());
        QApplication app(qt_argc, qt_argv);
        window = display_reached(window, "gallery");
        return lustrin::run_gallery(window, m_png.empty() ? "gallery.png" : m_png);
    }

private:
    std::string m_png;
};

class ScriptSubcommand final : public Subcommand {
public:
    void add(CLI::App& cli) override {
        m_app = cli.add_subcommand("script",
                                   "Runs a Lua 5.4 automation script against a headless host");
        m_app->add_option("file", m_file, "The script")->required()->option_text("FILE.lua");
        // Everything after the script's name is the script's (its arg table), options included.
        m_app->prefix_command();
        m_app->footer("Arguments after FILE.lua go to the script as its arg table.");
        m_app->add_flag("--show", m_show,
                        "Show the script's forms in windows and run until the last is closed");
        // A script is the user's own program: it runs unlimited unless asked. The script's
        // run is one call; with --show, so is each handler that the event loop runs.
        add_code_limits(*m_app, m_limits, "the script");
    }
    // With `--show`, the forms that the script leaves loaded stay on screen, their events and
    // timers running the script's handlers, until the last window is closed.
    int run() override {
        const std::vector<std::string> args = m_app->remaining();
        bool show = m_show;
        if (show)
            prepare_window(true);
        else
            draw_off_screen_unless_told();
        QApplication app(qt_argc, qt_argv);
        show = display_reached(show, "script");
        lustrin::Log log;
        lustrin::RecordingServices services(log);
        lustrin::ScopedServices installed(services);
        std::string error;
        bool ok = false;
        {
            // The host and everything the script made go before the application does.
            lustrin::ScriptHost host(log, services);
            host.set_event_loop(show);
            host.set_limits(m_limits.seconds, m_limits.mebibytes << 20);
            ok = host.run_file(m_file, args, error);
            if (ok && show) lustrin::run_in_windows(host.loaded_forms());
        }
        if (!ok) {
            std::fprintf(stderr, "lustrin: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

private:
    std::string m_file;
    bool m_show = false;
    lustrin::CodeLimits m_limits{0, 0};
};

class RunSubcommand final : public Subcommand {
public:
    void add(CLI::App& cli) override {
        m_app = cli.add_subcommand(
            "run", "Runs a form file, with the Lua code of the same name beside it, in a window");
        m_app->add_option("form", m_form, "The form file")->required()->option_text("FORM.json");
        m_app->add_option("--png", m_png, "Write the form to FILE once it has started")
            ->option_text("FILE");
        add_code_limits(*m_app, m_limits, "the form's code");
    }
    int run() override {
        bool window = prepare_window(m_png.empty());
        QApplication app(qt_argc, qt_argv);
        window = display_reached(window, "run");
        std::string out = m_png;
        if (!window && out.empty())
            out = std::filesystem::path(m_form).filename().replace_extension(".png").string();
        return lustrin::run_form(lustrin::read_form_source(m_form), out, "run", m_limits);
    }

private:
    std::string m_form;
    std::string m_png;
    lustrin::CodeLimits m_limits;
};

class DesignSubcommand final : public Subcommand {
public:
    void add(CLI::App& cli) override {
        m_app = cli.add_subcommand(
            "design",
            "Opens a form file in the designer: select controls, edit them in their property "
            "pages, save");
        m_app->add_option("form", m_options.form, "The form file")
            ->required()
            ->option_text("FORM.json");
        m_app
            ->add_option("--png", m_options.png, "Write the designer to FILE instead of showing it")
            ->option_text("FILE");
        m_app->add_option("--select", m_options.select, "Select the control NAME first")
            ->option_text("NAME");
        m_app
            ->add_option("--page", m_options.page,
                         "Write the selected control's property page dialog to FILE")
            ->option_text("FILE");
        m_app->add_flag("--trace", m_options.trace,
                        "Write what the designer does to standard output");
    }
    int run() override {
        lustrin::DesignOptions options = m_options;
        const bool drawn = !options.png.empty() || !options.page.empty();
        const bool window = prepare_window(!drawn);
        QApplication app(qt_argc, qt_argv);
        // Where nothing can be shown, the designer is drawn as the gallery is.
        if (!display_reached(window, "design") && !drawn) options.png = "designer.png";
        const int status = lustrin::run_designer(options);
        for (const std::string& file : {options.png, options.page})
            if (status == 0 && !file.empty())
                std::printf("lustrin design: wrote %s\n", file.c_str());
        return status;
    }

private:
    lustrin::DesignOptions m_options;
};

// `register` and `unregister`: one of a control library's server entries.
class ServerSubcommand final : public Subcommand {
public:
    ServerSubcommand(const char* name, const char* description, const char* entry, const char* done)
        : m_name(name), m_description(description), m_entry(entry), m_done(done) {}
    void add(CLI::App& cli) override {
        m_app = cli.add_subcommand(m_name, m_description);
        m_app->add_option("library", m_library, "The library's file (libName.so)")->required();
    }
    int run() override { return run_server_entry(m_library, m_entry, m_done); }

private:
    const char* m_name;
    const char* m_description;
    const char* m_entry;
    const char* m_done;
    std::string m_library;
};

// A first word that is no option and no subcommand (a typo such as "galery") is named, with the
// subcommands there are; false then.
bool names_a_subcommand(const CLI::App& cli, int argc, char** argv) {
    if (argc <= 1 || argv[1][0] == '-') return true;
    std::string names;
    bool known = false;
    for (const CLI::App* sub : cli.get_subcommands({})) {
        known = known || sub->check_name(argv[1]);
        names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known)
        std::fprintf(stderr,
                     "lustrin: unknown subcommand '%s'; the subcommands are: %s\n"
                     "Run with --help for more information.\n",
                     argv[1], names.c_str());
    return known;
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(&qt_message);
    ensure_a_runtime_folder();
    use_the_builds_registry_unless_set();

    CLI::App cli{
        "Glossy bitmap-skinned desktop controls: the gallery, automation scripts and the "
        "registry of classes.",
        "lustrin"};
    cli.require_subcommand(1);
    cli.set_version_flag("--version", "lustrin " LUSTRIN_VERSION);

    GallerySubcommand gallery;
    ScriptSubcommand script;
    RunSubcommand run;
    DesignSubcommand design;
    ServerSubcommand reg("register", "Records the classes of a control library in the registry",
                         "DllRegisterServer", "registered");
    ServerSubcommand unreg("unregister",
                           "Removes the classes of a control library from the registry",
                           "DllUnregisterServer", "unregistered");
    Subcommand* const subcommands[] = {&gallery, &script, &run, &design, &reg, &unreg};
    for (Subcommand* s : subcommands) s->add(cli);

    if (!names_a_subcommand(cli, argc, argv)) return static_cast<int>(CLI::ExitCodes::ExtrasError);
    CLI11_PARSE(cli, argc, argv);

    try {
        for (Subcommand* s : subcommands)
            if (s->chosen()) return s->run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lustrin: %s\n", e.what());
        return 1;
    }
    return 0;
}
