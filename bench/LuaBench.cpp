// A property let late-bound from Lua: `strip.ClipX = v` in a script that `lustrin script` runs,
// which the host resolves by name at every assignment (a script has no DISPIDs). Timed per let,
// Lua's loop included, over batches run by one script host.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <string>

#include "apps/lustrin/Log.h"
#include "apps/lustrin/RecordingServices.h"
#include "apps/lustrin/ScriptHost.h"

namespace {

using namespace lustrin;

constexpr std::int64_t kLetsPerRun = 100000;

void Lustrin_LuaLetByName(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string script = folder.filePath("let.lua").toStdString();
    std::ofstream(script) << "local n = tonumber(arg[1])\n"
                             "local strip = lustrin.create(\"PicClip.PictureClip\")\n"
                             "for i = 1, n do strip.ClipX = i & 255 end\n";
    Log log;
    RecordingServices services(log);
    ScopedServices installed(services);
    ScriptHost host(log, services);
    const std::vector<std::string> args = {std::to_string(kLetsPerRun)};
    std::string error;
    while (state.KeepRunningBatch(kLetsPerRun)) {
        if (!host.run_file(script, args, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    // Lets of a picture strip that is on no form log nothing; a log that grew would be measured.
    if (!log.lines().empty()) state.SkipWithError("the script host logged the lets");
}
BENCHMARK(Lustrin_LuaLetByName);

}  // namespace
