// Times whole processes from their start to their exit, as the start-up figure of `make bench`:
//
//   lustrin-bench-startup OUT.json RUNS NAME PROGRAM [ARG...] [::: NAME PROGRAM [ARG...]]...
//
// Each command runs once untimed (so that every one starts with its files in the page cache),
// then RUNS times, the commands taking turns so that the machine's load falls on all alike. For
// each it writes to OUT.json, in Google Benchmark's format, the median wall time (marked
// "time_kind": "wall"), the median CPU time (user + system) and the median peak resident memory
// of the process (wait4's ru_maxrss) as counters. Standard output of the commands is dropped;
// their standard error is passed on. Any run that fails ends the whole with status 1.
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Command {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> wall_ms, cpu_ms, peak_kb;
};

struct Sample {
    double wall_ms = 0, cpu_ms = 0, peak_kb = 0;
};

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

bool run_once(const Command& command, Sample& sample) {
    std::vector<char*> argv;
    for (const auto& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("lustrin-bench-startup: fork");
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        std::perror(("lustrin-bench-startup: " + command.argv[0]).c_str());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::perror("lustrin-bench-startup: wait4");
        return false;
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status)) {
        std::fprintf(stderr, "lustrin-bench-startup: %s ended by signal %d\n", command.name.c_str(),
                     WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return false;
    }
    if (WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "lustrin-bench-startup: %s failed with exit status %d\n",
                     command.name.c_str(), WEXITSTATUS(status));
        return false;
    }
    sample.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
    sample.cpu_ms = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) * 1e3;
    sample.peak_kb = double(usage.ru_maxrss);  // kilobytes on Linux
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: lustrin-bench-startup OUT.json RUNS NAME PROGRAM [ARG...] "
                     "[::: NAME PROGRAM [ARG...]]...\n");
        return 2;
    }
    const std::string out = argv[1];
    const int runs = std::atoi(argv[2]);
    if (runs < 1) {
        std::fprintf(stderr, "lustrin-bench-startup: RUNS must be at least 1\n");
        return 2;
    }
    std::vector<Command> commands;
    for (int i = 3; i < argc;) {
        Command command;
        command.name = argv[i++];
        while (i < argc && std::string(argv[i]) != ":::") command.argv.push_back(argv[i++]);
        if (i < argc) ++i;  // the separator
        if (command.argv.empty()) {
            std::fprintf(stderr, "lustrin-bench-startup: %s has no program\n",
                         command.name.c_str());
            return 2;
        }
        commands.push_back(std::move(command));
    }

    Sample sample;
    for (const auto& command : commands)
        if (!run_once(command, sample)) return 1;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            // Every other round in the opposite order: neither command always goes first.
            Command& command = commands[run % 2 ? commands.size() - 1 - k : k];
            if (!run_once(command, sample)) return 1;
            command.wall_ms.push_back(sample.wall_ms);
            command.cpu_ms.push_back(sample.cpu_ms);
            command.peak_kb.push_back(sample.peak_kb);
        }
    }

    nlohmann::json benchmarks = nlohmann::json::array();
    for (const auto& command : commands) {
        const double wall = median(command.wall_ms), cpu = median(command.cpu_ms),
                     peak = median(command.peak_kb);
        std::printf("%-20s %8.1f ms wall %8.1f ms CPU %8.0f kB peak (median of %d)\n",
                    command.name.c_str(), wall, cpu, peak, runs);
        benchmarks.push_back({{"name", command.name},
                              {"run_type", "iteration"},
                              {"iterations", runs},
                              {"time_kind", "wall"},
                              {"real_time", wall},
                              {"cpu_time", cpu},
                              {"time_unit", "ms"},
                              {"cpu_ms", cpu},
                              {"peak_rss_kb", peak}});
    }
    std::ofstream file(out);
    file << nlohmann::json{{"benchmarks", benchmarks}}.dump(2) << "\n";
    if (!file) {
        std::fprintf(stderr, "lustrin-bench-startup: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
