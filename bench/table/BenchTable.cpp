// Makes the table of `make bench` from Google Benchmark's JSON output and the goals file.
//
//   lustrin-bench-table RESULTS.json GOALS.json [OUT.json [MORE_RESULTS.json...]]
//
// A benchmark named Lustrin_<Figure>[/args] is paired with Qt_<Figure>[/args] by name; the row's
// ratio is Lustrin's time over Qt's (per iteration, CPU time: the machines are shared, and the
// time a loaded machine keeps a thread waiting is nobody's cost). A run that says
// "time_kind": "wall" is compared by its real time instead (a whole process timed from outside,
// whose waiting for the disk and the loader is part of what it costs). Limit_<Figure> rows show a
// bound no implementation can beat (a memcpy of the same pixels) and are named by goals. Counters
// a benchmark reports (bytes per instance, paints per change, ...) are shown beside its time.
// Further results files (runs measured outside Google Benchmark, in its format) join the first.
// A benchmark that ran several times (--benchmark_repetitions) counts at the median of its runs.
//
// A goal applies to "<Figure>/<args>" or, failing that, to "<Figure>" with any arguments:
//   {"ratio": 0.1}                      Lustrin at most 0.1 x Qt
//   {"ns": 5}                           Lustrin at most 5 ns per iteration
//   {"limit": "Memcpy800x600", "limit_ratio": 3}   Lustrin within 3 x Limit_Memcpy800x600
//   {"counter": "bytes_per_bar", "ratio": 1}       a counter of Lustrin's over the same of Qt's
//   {"counter": "painted_px", "max_counter": "bar_px"}   a counter of Lustrin's at most another
//   {"counter": "paints_per_change", "at_least": 1}     a counter of Lustrin's at least a value
//   {"counter": "per_bar", "max_growth": 1.5}   a counter of Lustrin's at one argument at most
//                                    1.5 x its smallest value at a smaller argument of the figure
// Several keys in one goal must all hold; a list of goals holds when each of them does. The table
// is printed, written as JSON to OUT.json, and the missed goals are listed after it; the exit
// status is 0 unless an input cannot be read.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Run {
    double ns = 0;                           // CPU time per iteration
    std::map<std::string, double> counters;  // what the benchmark reported beside its time
};

// How much a counter grew over a figure's arguments: its value at this row over its smallest
// value at a smaller argument.
struct Growth {
    std::string counter;
    double lustrin = 0;
    std::optional<double> qt;
};

struct Row {
    std::string figure;
    std::optional<Run> lustrin, qt, limit_run;
    std::string limit;
    std::optional<double> ratio;
    json goal;                        // the goals as given: one object, or a list of them
    std::vector<std::string> missed;  // one text per goal that does not hold
    std::optional<Growth> growth;
    bool has_goal = false;
};

// The goals of a row, one object each.
std::vector<json> goal_list(const json& goal) {
    if (goal.is_array()) return std::vector<json>(goal.begin(), goal.end());
    return {goal};
}

// "TabSwitch/1000" -> ("TabSwitch", 1000); a figure without a numeric argument has none.
std::pair<std::string, std::optional<double>> split_figure(const std::string& figure) {
    const auto slash = figure.find('/');
    if (slash == std::string::npos) return {figure, std::nullopt};
    const std::string arg = figure.substr(slash + 1);
    char* end = nullptr;
    const double value = std::strtod(arg.c_str(), &end);
    if (arg.empty() || *end != '\0') return {figure.substr(0, slash), std::nullopt};
    return {figure.substr(0, slash), value};
}

// Google Benchmark writes a counter that is not a number as a bare NaN or inf (the spread of a
// counter that is 0 in every repetition), which JSON has no word for: such values read as null.
json read_json(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream text;
    text << in.rdbuf();
    static const std::regex not_a_number(R"((:\s*)-?(nan|NaN|inf|Infinity)\b)");
    return json::parse(std::regex_replace(text.str(), not_a_number, "$1null"));
}

double to_ns(double value, const std::string& unit) {
    if (unit == "us") return value * 1e3;
    if (unit == "ms") return value * 1e6;
    if (unit == "s") return value * 1e9;
    return value;
}

// The fields every run has; anything else numeric is a counter.
bool is_standard_field(const std::string& key) {
    static const char* const fields[] = {
        "name", "family_index", "per_family_instance_index", "run_name", "run_type",
        "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
        "time_unit", "aggregate_name", "aggregate_unit", "label", "error_occurred",
        "error_message", "time_kind"};
    for (const char* field : fields)
        if (key == field) return true;
    return false;
}

std::string format_time(double ns) {
    char text[32];
    // A unit changes where three digits round up to the next one: 999.7 us is "1 ms".
    if (ns < 999.5) std::snprintf(text, sizeof text, "%.3g ns", ns);
    else if (ns < 999.5e3) std::snprintf(text, sizeof text, "%.3g us", ns / 1e3);
    else if (ns < 999.5e6) std::snprintf(text, sizeof text, "%.3g ms", ns / 1e6);
    else std::snprintf(text, sizeof text, "%.3g s", ns / 1e9);
    return text;
}

std::string format_number(double value) {
    char text[32];
    // Whole kilobytes and pixels in full rather than as 6.4e+04.
    if (std::fabs(value) >= 1e4 && std::fabs(value) < 1e12)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string describe_one_goal(const json& goal) {
    std::vector<std::string> parts;
    if (goal.contains("ratio")) {
        std::string of = goal.contains("counter")
                             ? goal["counter"].get<std::string>() + " <= "
                             : "<= ";
        parts.push_back(of + format_number(goal["ratio"].get<double>()) + "x Qt");
    }
    if (goal.contains("max_counter"))
        parts.push_back(goal.value("counter", "") + " <= " +
                        goal["max_counter"].get<std::string>());
    if (goal.contains("at_least"))
        parts.push_back(goal.value("counter", "") + " >= " +
                        format_number(goal["at_least"].get<double>()));
    if (goal.contains("max_growth"))
        parts.push_back(goal.value("counter", "") + " grows <= " +
                        format_number(goal["max_growth"].get<double>()) + "x");
    if (goal.contains("ns")) parts.push_back("<= " + format_time(goal["ns"].get<double>()));
    if (goal.contains("limit"))
        parts.push_back("<= " + format_number(goal.value("limit_ratio", 1.0)) + "x " +
                        goal["limit"].get<std::string>());
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string describe_goal(const json& goal) {
    std::string text;
    for (const json& one : goal_list(goal))
        text += (text.empty() ? "" : ", ") + describe_one_goal(one);
    return text;
}

// The figure's own goal, "<Figure>/<args>" before "<Figure>".
const json* goal_of(const json& goals, const std::string& figure) {
    if (goals.contains(figure)) return &goals[figure];
    const auto slash = figure.find('/');
    if (slash != std::string::npos && goals.contains(figure.substr(0, slash)))
        return &goals[figure.substr(0, slash)];
    return nullptr;
}

// The smallest value of `counter` on one side at the arguments of `row`'s figure below its own.
std::optional<double> smallest_before(const std::vector<Row>& rows, const Row& row,
                                      const std::string& counter, bool lustrin_side) {
    const auto [family, arg] = split_figure(row.figure);
    if (!arg) return std::nullopt;
    std::optional<double> smallest;
    for (const Row& other : rows) {
        const auto [other_family, other_arg] = split_figure(other.figure);
        if (other_family != family || !other_arg || !(*other_arg < *arg)) continue;
        const std::optional<Run>& run = lustrin_side ? other.lustrin : other.qt;
        if (!run || !run->counters.count(counter)) continue;
        const double value = run->counters.at(counter);
        if (!smallest || value < *smallest) smallest = value;
    }
    return smallest;
}

void judge(Row& row, const json& goal, const std::map<std::string, Run>& limits,
           const std::vector<Row>& rows) {
    auto miss = [&](const std::string& why) { row.missed.push_back(row.figure + ": " + why); };
    if (!row.lustrin) {
        miss("no Lustrin_" + row.figure + " in the results");
        return;
    }
    if (goal.contains("ratio")) {
        const double bound = goal["ratio"].get<double>();
        if (goal.contains("counter")) {
            const std::string counter = goal["counter"];
            const bool both = row.qt && row.lustrin->counters.count(counter) &&
                              row.qt->counters.count(counter);
            if (!both)
                miss("no counter " + counter + " on both sides");
            else {
                const double r = row.lustrin->counters.at(counter) / row.qt->counters.at(counter);
                if (!(r <= bound))
                    miss(counter + " is " + format_number(r) + "x Qt's, goal " +
                         format_number(bound) + "x");
            }
        } else if (!row.ratio) {
            miss("no Qt_" + row.figure + " to compare with");
        } else if (!(*row.ratio <= bound)) {
            miss(format_number(*row.ratio) + "x Qt, goal " + format_number(bound) + "x");
        }
    }
    if (goal.contains("max_counter")) {
        const std::string counter = goal.value("counter", ""), bound = goal["max_counter"];
        const auto& counters = row.lustrin->counters;
        if (!counters.count(counter) || !counters.count(bound))
            miss("no counters " + counter + " and " + bound);
        else if (!(counters.at(counter) <= counters.at(bound)))
            miss(counter + " is " + format_number(counters.at(counter)) + ", goal at most " +
                 bound + " " + format_number(counters.at(bound)));
    }
    if (goal.contains("at_least")) {
        const std::string counter = goal.value("counter", "");
        const double bound = goal["at_least"].get<double>();
        const auto& counters = row.lustrin->counters;
        if (!counters.count(counter))
            miss("no counter " + counter);
        else if (!(counters.at(counter) >= bound))
            miss(counter + " is " + format_number(counters.at(counter)) + ", goal at least " +
                 format_number(bound));
    }
    if (goal.contains("max_growth")) {
        const std::string counter = goal.value("counter", "");
        const double bound = goal["max_growth"].get<double>();
        const auto& counters = row.lustrin->counters;
        if (!counters.count(counter)) {
            miss("no counter " + counter);
        } else if (const auto before = smallest_before(rows, row, counter, true)) {
            Growth growth{counter, counters.at(counter) / *before, std::nullopt};
            if (row.qt && row.qt->counters.count(counter))
                if (const auto qt_before = smallest_before(rows, row, counter, false))
                    growth.qt = row.qt->counters.at(counter) / *qt_before;
            row.growth = growth;
            if (!(growth.lustrin <= bound))
                miss(counter + " grew " + format_number(growth.lustrin) +
                     "x over the smaller arguments, goal " + format_number(bound) + "x");
        }
    }
    if (goal.contains("ns")) {
        const double bound = goal["ns"].get<double>();
        if (!(row.lustrin->ns <= bound))
            miss(format_time(row.lustrin->ns) + ", goal " + format_time(bound));
    }
    if (goal.contains("limit")) {
        const double bound = goal.value("limit_ratio", 1.0);
        const std::string limit = goal["limit"];
        const auto found = limits.find(limit);
        if (found == limits.end())
            miss("no Limit_" + limit + " in the results");
        else {
            row.limit = limit;
            row.limit_run = found->second;
            const double r = row.lustrin->ns / found->second.ns;
            if (!(r <= bound))
                miss(format_number(r) + "x Limit_" + limit + ", goal " + format_number(bound) +
                     "x");
        }
    }
}

std::string counters_text(const char* side, const std::optional<Run>& run) {
    std::string text;
    if (!run) return text;
    for (const auto& [name, value] : run->counters)
        text += std::string(text.empty() ? side : "") + " " + name + "=" + format_number(value);
    return text;
}

std::string growth_text(const std::optional<Growth>& growth) {
    if (!growth) return "";
    std::string text = "  growth of " + growth->counter + ": Lustrin " +
                       format_number(growth->lustrin) + "x";
    if (growth->qt) text += ", Qt " + format_number(*growth->qt) + "x";
    return text;
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each figure's runs as one: the median time, and the median of each counter over the runs
// that report it.
std::map<std::string, Run> medians(const std::map<std::string, std::vector<Run>>& runs) {
    std::map<std::string, Run> out;
    for (const auto& [figure, list] : runs) {
        Run run;
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
        for (const Run& one : list) {
            times.push_back(one.ns);
            for (const auto& [name, value] : one.counters) counters[name].push_back(value);
        }
        run.ns = median_of(times);
        for (const auto& [name, values] : counters) run.counters[name] = median_of(values);
        out[figure] = run;
    }
    return out;
}

json run_json(const std::optional<Run>& run) {
    if (!run) return nullptr;
    return {{"ns", run->ns}, {"counters", run->counters}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lustrin-bench-table RESULTS.json GOALS.json [OUT.json "
                     "[MORE_RESULTS.json...]]\n";
        return 2;
    }
    json results, goals;
    json entries = json::array();
    try {
        results = read_json(argv[1]);
        goals = read_json(argv[2]);
        for (const auto& entry : results.value("benchmarks", json::array()))
            entries.push_back(entry);
        for (int i = 4; i < argc; ++i)
            for (const auto& entry : read_json(argv[i]).value("benchmarks", json::array()))
                entries.push_back(entry);
    } catch (const std::exception& error) {
        std::cerr << "lustrin-bench-table: " << error.what() << "\n";
        return 2;
    }

    // Runs by side and figure, in the order the benchmarks ran; a benchmark repeated
    // (--benchmark_repetitions) is taken at the median of its runs.
    std::map<std::string, std::vector<Run>> lustrin_runs, qt_runs, limit_runs;
    std::vector<std::string> order;
    for (const auto& entry : entries) {
        if (entry.value("run_type", "iteration") != "iteration") continue;
        if (entry.value("error_occurred", false)) continue;
        const std::string name = entry.value("name", "");
        const auto underscore = name.find('_');
        if (underscore == std::string::npos) continue;
        const std::string side = name.substr(0, underscore), figure = name.substr(underscore + 1);
        Run run;
        const bool wall = entry.value("time_kind", "cpu") == "wall";
        run.ns = to_ns(entry.value(wall ? "real_time" : "cpu_time", 0.0),
                       entry.value("time_unit", "ns"));
        for (const auto& [key, value] : entry.items())
            if (!is_standard_field(key) && value.is_number()) run.counters[key] = value;
        std::map<std::string, std::vector<Run>>* into = side == "Lustrin" ? &lustrin_runs
                                                        : side == "Qt"    ? &qt_runs
                                                        : side == "Limit" ? &limit_runs
                                                                          : nullptr;
        if (!into) continue;
        if (side != "Limit" && !lustrin_runs.count(figure) && !qt_runs.count(figure))
            order.push_back(figure);
        (*into)[figure].push_back(run);
    }
    std::map<std::string, Run> lustrin = medians(lustrin_runs), qt = medians(qt_runs),
                               limits = medians(limit_runs);

    // Rows by figure, and a figure's arguments by their value: the benchmarks may have run in
    // any order (--benchmark_enable_random_interleaving).
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        const auto [family_a, arg_a] = split_figure(a);
        const auto [family_b, arg_b] = split_figure(b);
        if (family_a != family_b) return family_a < family_b;
        if (arg_a && arg_b) return *arg_a < *arg_b;
        return a < b;
    });
    std::vector<Row> rows;
    for (const auto& figure : order) {
        Row row;
        row.figure = figure;
        if (lustrin.count(figure)) row.lustrin = lustrin[figure];
        if (qt.count(figure)) row.qt = qt[figure];
        if (row.lustrin && row.qt && row.qt->ns > 0) row.ratio = row.lustrin->ns / row.qt->ns;
        if (const json* goal = goal_of(goals, figure)) {
            row.goal = *goal;
            row.has_goal = true;
        }
        rows.push_back(std::move(row));
    }
    // Judged once every row is there: a growth compares a row with the figure's other arguments.
    for (Row& row : rows)
        if (row.has_goal)
            for (const json& one : goal_list(row.goal)) {
                judge(row, one, limits, rows);
                if (!row.lustrin) break;  // said once, not once per goal
            }
    // Goals naming a figure that did not run at all are missed too.
    std::vector<std::string> absent;
    for (const auto& [figure, goal] : goals.items()) {
        bool seen = false;
        for (const auto& row : rows)
            if (row.figure == figure || row.figure.rfind(figure + "/", 0) == 0) seen = true;
        if (!seen) absent.push_back(figure + ": not in the results");
    }

    // The table.
    std::printf("%-34s %10s %10s %8s  %-44s %s\n", "figure", "Lustrin", "Qt", "ratio", "goal",
                "");
    for (const auto& row : rows) {
        const std::string verdict = !row.has_goal ? "" : row.missed.empty() ? "met" : "MISSED";
        std::printf("%-34s %10s %10s %8s  %-44s %s\n", row.figure.c_str(),
                    row.lustrin ? format_time(row.lustrin->ns).c_str() : "-",
                    row.qt ? format_time(row.qt->ns).c_str() : "-",
                    row.ratio ? format_number(*row.ratio).c_str() : "-",
                    row.has_goal ? describe_goal(row.goal).c_str() : "", verdict.c_str());
        const std::string counters = counters_text("Lustrin:", row.lustrin) +
                                     counters_text("  Qt:", row.qt) + growth_text(row.growth);
        if (!counters.empty()) std::printf("%-34s %s\n", "", counters.c_str());
    }
    for (const auto& [figure, run] : limits)
        std::printf("%-34s %10s %10s\n", ("Limit_" + figure).c_str(), format_time(run.ns).c_str(),
                    "");

    std::vector<std::string> missed;
    for (const auto& row : rows) missed.insert(missed.end(), row.missed.begin(), row.missed.end());
    missed.insert(missed.end(), absent.begin(), absent.end());
    if (missed.empty())
        std::printf("\nEvery goal was met.\n");
    else {
        std::printf("\nGoals missed (%zu):\n", missed.size());
        for (const auto& text : missed) std::printf("  %s\n", text.c_str());
    }

    if (argc >= 4) {
        json table = json::array();
        for (const auto& row : rows) {
            json entry = {{"figure", row.figure},
                          {"lustrin", run_json(row.lustrin)},
                          {"qt", run_json(row.qt)},
                          {"ratio", row.ratio ? json(*row.ratio) : json(nullptr)},
                          {"goal", row.has_goal ? row.goal : json(nullptr)},
                          {"met", row.has_goal ? json(row.missed.empty()) : json(nullptr)}};
            if (row.limit_run) entry["limit"] = {{"name", "Limit_" + row.limit},
                                                 {"ns", row.limit_run->ns}};
            if (row.growth) {
                entry["growth"] = {{"counter", row.growth->counter},
                                   {"lustrin", row.growth->lustrin}};
                if (row.growth->qt) entry["growth"]["qt"] = *row.growth->qt;
            }
            table.push_back(std::move(entry));
        }
        json limit_rows = json::object();
        for (const auto& [figure, run] : limits) limit_rows["Limit_" + figure] = run.ns;
        const json out = {{"date", results.value("context", json::object()).value("date", "")},
                          {"rows", table},
                          {"limits", limit_rows},
                          {"missed", missed}};
        std::ofstream file(argv[3]);
        file << out.dump(2) << "\n";
        if (!file) {
            std::cerr << "lustrin-bench-table: cannot write " << argv[3] << "\n";
            return 2;
        }
    }
    return 0;
}
