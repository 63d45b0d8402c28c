#pragma once

// Helpers that the tests of the runtime and of the controls share: what a call fails with.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "hosting/HostError.h"

namespace lustrin::test {

// The HostError that `f` throws, or nothing when it returns. Other exceptions pass through.
template <class F>
std::optional<HostError> error_of(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const HostError& e) {
        return e;
    }
    return std::nullopt;
}

// The number of the HostError that `f` throws, or nothing when it returns: compared with an
// error number, a call that throws nothing fails the comparison.
template <class F>
std::optional<int> error_number_of(F&& f) {
    if (const auto e = error_of(std::forward<F>(f))) return e->number();
    return std::nullopt;
}

// The HostError that `f` must throw, for checking its description as well as its number. When it
// throws none the test fails and goes on with an error numbered 0, so that a table of cases
// still checks the rest.
template <class F>
HostError thrown_error(F&& f) {
    if (auto e = error_of(std::forward<F>(f))) return *std::move(e);
    ADD_FAILURE() << "no HostError was thrown";
    return HostError(0, "none");
}

// The result of `f` run while the process may write no file larger than `bytes`, SIGXFSZ ignored:
// writes past the limit fail with EFBIG, for root too, which makes a write that fails half-way.
template <class F>
auto with_file_size_limit(rlim_t bytes, F&& f) {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    struct Restore {
        struct rlimit limit;
        decltype(old_handler) handler;
        ~Restore() {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, handler);
        }
    } restore{old, old_handler};
    return std::forward<F>(f)();
}

// Sets an environment variable for the life of the object and puts back what was there. The
// build's tests run with LUSTRIN_REGISTRY pointing at the build's own registry, which a test must
// neither write nor leave pointing elsewhere.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace lustrin::test
