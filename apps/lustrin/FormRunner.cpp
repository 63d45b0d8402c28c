#include "FormRunner.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QApplication>

#include "Log.h"
#include "RecordingServices.h"
#include "ScriptHost.h"
#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/PathPolicy.h"
#include "hosting/RegularFile.h"
#include "hosting/Services.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"
#include "hosting/qt/Render.h"

namespace lustrin {

namespace {

// Where nobody can answer a message box (a form drawn to a PNG), its text goes to standard error
// and the run counts as failed.
class ConsoleServices : public qt::QtServices {
public:
    explicit ConsoleServices(const char* what) : m_what(what) {}
    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override {
        std::fprintf(stderr, "lustrin %s: %.*s\n", m_what, int(text.size()), text.data());
        if (icon == MsgBoxIcon::Critical) m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    const char* m_what;
    bool m_failed = false;
};

// On screen, a message box waits for the user, whose time is not the code's: the calls under way
// do not count it. The box blocks the form's window, and Qt drops a close that reaches a blocked
// window: after code that ran to its time limit, what arrived while it ran (a close, a repaint,
// clicks) is done first, as it would have been had the code returned.
class WindowServices : public qt::QtServices {
public:
    void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) override {
        if (m_limits && m_limits->take_overtime()) QCoreApplication::processEvents();
        std::optional<CallLimits::Wait> waiting;
        if (m_limits) waiting.emplace(*m_limits);
        QtServices::message_box(text, icon, title);
    }
    // nullptr: no code runs.
    void set_limits(CallLimits* limits) { m_limits = limits; }

private:
    CallLimits* m_limits = nullptr;
};

}  // namespace

FormSource read_form_source(const std::string& path) {
    FormSource source;
    source.form_name = path;
    source.form_text = form_file::read_text(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    source.folder = folder.empty() ? "." : folder.string();
    std::filesystem::path code = path;
    code.replace_extension(".lua");
    if (code == std::filesystem::path(path)) return source;
    // Code is optional: only a file that is there is read.
    if (RegularFile::identity_of(code.string(), "the form's code")) {
        source.code_name = code.string();
        source.code_text = form_file::read_text(source.code_name);
    }
    return source;
}

int run_in_windows(const std::vector<std::shared_ptr<HostForm>>& forms) {
    std::vector<std::unique_ptr<qt::FormWindow>> windows;
    for (const auto& form : forms) {
        if (form->unloaded()) continue;
        windows.push_back(std::make_unique<qt::FormWindow>(form));
        windows.back()->show();
    }
    return windows.empty() ? 0 : QApplication::exec();
}

int run_form(const FormSource& source, const std::string& png, const char* what,
             const CodeLimits& limits) {
    const FormFileDocument doc = form_file::parse(source.form_text, source.form_name);
    Log log;
    log.set_recording(false);
    // The host wants the headless services for lustrin.screen, which form code may not call;
    // what a form shows goes through the services installed here.
    RecordingServices unused(log);
    WindowServices on_screen;
    // A message too long for its box is shown cut; the whole text goes where the command's
    // other messages go.
    on_screen.set_message_log([what](std::string_view, std::string_view text) {
        std::fprintf(stderr, "lustrin %s: %.*s\n", what, int(text.size()), text.data());
    });
    ConsoleServices console(what);
    Services& chosen = png.empty() ? static_cast<Services&>(on_screen) : console;
    ScopedServices installed(chosen);
    // Form code is anyone's: it reads only its folder and what the person chooses.
    PathPolicy policy(source.folder);
    ScopedPathPolicy policed(policy);
    int status = 0;
    {
        ScriptHost host(log, unused);
        host.enter_form_mode();
        host.set_limits(limits.seconds, limits.mebibytes << 20);
        // Message boxes hold the host's clocks while it lives.
        struct Waits {
            WindowServices& services;
            ~Waits() { services.set_limits(nullptr); }
        } waits{on_screen};
        on_screen.set_limits(&host.limits());
        const std::shared_ptr<HostForm> form =
            host.open_form(doc, source.code_text, source.code_name);
        if (!png.empty()) {
            // Start-up may have left work for the event loop (a first timer tick is not waited
            // for: the PNG shows the form as its code left it).
            QCoreApplication::processEvents();
            qt::save_png(qt::render_form(*form), png);
            std::printf("lustrin %s: wrote %s\n", what, png.c_str());
            status = console.failed() ? 1 : 0;
        } else {
            status = run_in_windows({form});
        }
    }
    return status;
}

}  // namespace lustrin
