// Forms loaded and unloaded over and over, by a script and by form code that the event loop
// runs: each goes once it has unloaded and Lua holds none of it, however it unloaded (from
// inside its own handler, or by its window frame's close button, whose code goes on after the
// event) and whatever its handlers hold of it.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Log.h"
#include "RecordingServices.h"
#include "ScriptHost.h"
#include "hosting/FormFile.h"
#include "hosting/HostForm.h"
#include "hosting/Services.h"
#include "testing/Screenshot.h"
#include "testing/Stress.h"

namespace lustrin {
namespace {

namespace fs = std::filesystem;

// One cycle on the login example: loaded, its handlers holding the form through their upvalues,
// clicked, then unloaded one way or the other. `cycle(path, i)` is a global function, so that
// form code calls it as a script does.
constexpr const char* Cycle = R"lua(
function cycle(path, i)
  local f = lustrin.load(path)
  local frame = lustrin.child(f, "marco")
  local enter = lustrin.child(f, "cmdEntrar")
  lustrin.on(enter, "Click", function()
    frame.Titulo = "Hola, " .. lustrin.child(f, "txtUsuario").Text
  end)
  lustrin.on(frame, "BotonCerrarclick", function() f.Caption = "closing " .. i end)
  lustrin.notify(enter, "Click")
  if i % 2 == 0 then
    -- From inside its own handler.
    local cancel = lustrin.child(f, "cmdCancelar")
    lustrin.on(cancel, "Click", function() f:Unload() end)
    lustrin.notify(cancel, "Click")
  else
    -- By the frame, after its BotonCerrarclick.
    frame.BotonCerrar = true
    lustrin.notify(lustrin.child(frame, "Cerrar"), "Click")
  end
  lustrin.log()
end
)lua";

struct Sizes {
    int warm_up, cycles;
};

Sizes sizes() {
    return test::full_stress() ? Sizes{300, 3000} : Sizes{60, 300};
}

// Named so that `make stress` runs them at full size.
class Stress : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_qt_application();
        const fs::path examples = test::reference_folder("examples");
        if (examples.empty()) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
        login = (examples / "login" / "login.json").string();
        folder = fs::temp_directory_path() / ("lustrin-release-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    // Checks that memory stays as it was after the warm-up while `run(n)` does n more cycles.
    template <class Run>
    void expect_bounded(const Run& run) {
        const Sizes size = sizes();
        run(size.warm_up);
        const std::size_t in_use_early = test::bytes_in_use();
        const std::size_t resident_early = test::resident_bytes();
        run(size.cycles - size.warm_up);
        const std::size_t in_use = test::bytes_in_use(), resident = test::resident_bytes();
        std::printf(
            "%d load-and-unload cycles of the login form; in use %zu -> %zu KiB, resident "
            "%zu -> %zu KiB\n",
            size.cycles, in_use_early >> 10, in_use >> 10, resident_early >> 10, resident >> 10);
        // A form with its window frame kept would take about 215 KB: the cycles after the
        // warm-up would hold tens of megabytes.
        EXPECT_LE(in_use, in_use_early + in_use_early / 20 + (std::size_t(4) << 20))
            << "forms stay in memory after they unloaded";
        if (!test::resident_set_lags()) {
            EXPECT_LE(resident, resident_early + resident_early / 10 + (std::size_t(8) << 20))
                << "the resident set grew with the cycles";
        }
    }

    std::string login;
    fs::path folder;
    Log log;
    RecordingServices services{log};
    ScopedServices installed{services};
    ScriptHost host{log, services};
};

TEST_F(Stress, FormsThatAScriptLoadsAndUnloadsThousandsOfTimesAreFreed) {
    const fs::path script = folder / "cycles.lua";
    std::ofstream(script) << Cycle << R"lua(
local path, first, count = arg[1], tonumber(arg[2]), tonumber(arg[3])
for i = first, first + count - 1 do cycle(path, i) end
)lua";
    int done = 0;
    expect_bounded([&](int n) {
        std::string error;
        ASSERT_TRUE(
            host.run_file(script.string(), {login, std::to_string(done), std::to_string(n)}, error))
            << error;
        done += n;
    });
    EXPECT_TRUE(host.loaded_forms().empty());
}

TEST_F(Stress, FormsThatFormCodeOpensAndUnloadsFromTheEventLoopAreFreed) {
    host.enter_form_mode();
    const auto main_form = host.open_form(form_file::parse(R"({
      "form": { "name": "Principal" },
      "controls": [ { "kind": "CommandButton", "name": "cmdAbrir", "width": 1200,
                      "height": 400 } ] })",
                                                           "principal.json"),
                                          std::string(Cycle) + R"lua(
opened = 0
function cmdAbrir_Click()
  opened = opened + 1
  cycle(")lua" + login + R"lua(", opened)
end
)lua",
                                          "principal.lua");
    Element* open = main_form->control("cmdAbrir");
    ASSERT_NE(open, nullptr);
    expect_bounded([&](int n) {
        for (int i = 0; i < n; ++i) {
            // The click as the event loop delivers it, then the loop's next turn.
            std::vector<Variant> none;
            open->event_sink()->element_event(*open, "Click", none);
            QCoreApplication::processEvents();
        }
    });
    for (const std::string& line : log.take())
        EXPECT_EQ(line.rfind("msgbox", 0), std::string::npos) << line;
    const auto loaded = host.loaded_forms();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], main_form);
}

}  // namespace
}  // namespace lustrin
