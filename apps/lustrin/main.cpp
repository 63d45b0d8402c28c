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
#include "hosting/qt/FormWindow.h"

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

bool prepare_window(bool wanted);
bool display_reached(bool window, const char* command);

// With `show`, the forms that the script leaves loaded stay on screen, their events and timers
// running the script's handlers, until the last window is closed.
int run_script(const std::string& file, const std::vector<std::string>& args, bool show) {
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
        ok = host.run_file(file, args, error);
        if (ok && show) {
            std::vector<std::unique_ptr<lustrin::qt::FormWindow>> windows;
            for (const auto& form : host.loaded_forms()) {
                windows.push_back(std::make_unique<lustrin::qt::FormWindow>(form));
                windows.back()->show();
            }
            if (!windows.empty()) QApplication::exec();
        }
    }
    if (!ok) {
        std::fprintf(stderr, "lustrin: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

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

int run_gallery(const std::string& png) {
    bool window = prepare_window(png.empty());
    QApplication app(qt_argc, qt_argv);
    window = display_reached(window, "gallery");
    return lustrin::run_gallery(window, png.empty() ? "gallery.png" : png);
}

int run_form_file(const std::string& path, const std::string& png) {
    bool window = prepare_window(png.empty());
    QApplication app(qt_argc, qt_argv);
    window = display_reached(window, "run");
    std::string out = png;
    if (!window && out.empty())
        out = std::filesystem::path(path).filename().replace_extension(".png").string();
    return lustrin::run_form(lustrin::read_form_source(path), out, "run");
}

int run_design(lustrin::DesignOptions options) {
    const bool drawn = !options.png.empty() || !options.page.empty();
    const bool window = prepare_window(!drawn);
    QApplication app(qt_argc, qt_argv);
    // Where nothing can be shown, the designer is drawn as the gallery is.
    if (!display_reached(window, "design") && !drawn) options.png = "designer.png";
    const int status = lustrin::run_designer(options);
    for (const std::string& file : {options.png, options.page})
        if (status == 0 && !file.empty()) std::printf("lustrin design: wrote %s\n", file.c_str());
    return status;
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

    std::string gallery_png;
    auto* gallery = cli.add_subcommand(
        "gallery",
        "Shows a demo form in a window, or writes it to a PNG where there is no display");
    gallery
        ->add_option("--png", gallery_png,
                     "Write the form to FILE (default gallery.png without a display)")
        ->option_text("FILE");

    std::string script_file;
    auto* script =
        cli.add_subcommand("script", "Runs a Lua 5.4 automation script against a headless host");
    script->add_option("file", script_file, "The script")->required()->option_text("FILE.lua");
    // Everything after the script's name is the script's (its arg table), options included.
    script->prefix_command();
    script->footer("Arguments after FILE.lua go to the script as its arg table.");

    bool script_show = false;
    script->add_flag("--show", script_show,
                     "Show the script's forms in windows and run until the last is closed");

    std::string run_form_path, run_png;
    auto* run = cli.add_subcommand(
        "run", "Runs a form file, with the Lua code of the same name beside it, in a window");
    run->add_option("form", run_form_path, "The form file")->required()->option_text("FORM.json");
    run->add_option("--png", run_png, "Write the form to FILE once it has started")
        ->option_text("FILE");

    lustrin::DesignOptions design_options;
    auto* design = cli.add_subcommand(
        "design", "Opens a form file in the designer: select controls, edit them in their "
                  "property pages, save");
    design->add_option("form", design_options.form, "The form file")->required()->option_text(
        "FORM.json");
    design->add_option("--png", design_options.png, "Write the designer to FILE instead of "
                                                    "showing it")
        ->option_text("FILE");
    design->add_option("--select", design_options.select, "Select the control NAME first")
        ->option_text("NAME");
    design->add_option("--page", design_options.page,
                       "Write the selected control's property page dialog to FILE")
        ->option_text("FILE");
    design->add_flag("--trace", design_options.trace,
                     "Write what the designer does to standard output");

    std::string register_library, unregister_library;
    auto* reg =
        cli.add_subcommand("register", "Records the classes of a control library in the registry");
    reg->add_option("library", register_library, "The library's file (libName.so)")->required();
    auto* unreg = cli.add_subcommand("unregister",
                                     "Removes the classes of a control library from the registry");
    unreg->add_option("library", unregister_library, "The library's file (libName.so)")->required();

    // A first word that is no option and no subcommand (a typo such as "galery") is named, with
    // the subcommands there are.
    if (argc > 1 && argv[1][0] != '-') {
        std::string names;
        bool known = false;
        for (const CLI::App* sub : cli.get_subcommands({})) {
            known = known || sub->check_name(argv[1]);
            names += (names.empty() ? "" : ", ") + sub->get_name();
        }
        if (!known) {
            std::fprintf(stderr,
                         "lustrin: unknown subcommand '%s'; the subcommands are: %s\n"
                         "Run with --help for more information.\n",
                         argv[1], names.c_str());
            return static_cast<int>(CLI::ExitCodes::ExtrasError);
        }
    }

    CLI11_PARSE(cli, argc, argv);

    try {
        if (*gallery) return run_gallery(gallery_png);
        if (*script) {
            return run_script(script_file, script->remaining(), script_show);
        }
        if (*run) return run_form_file(run_form_path, run_png);
        if (*design) return run_design(design_options);
        if (*reg) return run_server_entry(register_library, "DllRegisterServer", "registered");
        if (*unreg)
            return run_server_entry(unregister_library, "DllUnregisterServer", "unregistered");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lustrin: %s\n", e.what());
        return 1;
    }
    return 0;
}
