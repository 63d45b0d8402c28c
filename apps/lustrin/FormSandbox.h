#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct lua_State;

// The sandbox of form code, the code that `lustrin run` runs beside a form file: what of Lua's
// libraries it may reach, what it is told when it reaches for the rest, and how long and how
// much memory each call into it may take.
namespace lustrin {

// Closes the state to files, commands, modules and the debugger: os, io, package, require, debug,
// dofile and loadfile are gone, from the globals and from the loaded modules, and naming one of
// them is an error that says so; load reads text chunks only; setmetatable refuses a metatable
// with a finalizer (__gc), since Lua runs finalizers with hooks off, where no time limit can end
// them. Call before any code runs in it.
void enter_form_sandbox(lua_State* L);

// The limits of each call into form code unless the command is told otherwise.
constexpr double FormTimeLimit = 5;              // seconds
constexpr std::size_t FormMemoryLimitMiB = 512;  // mebibytes

// What each call into a Lua state may spend: time on the clock and memory from Lua's allocator.
// A call is what the host starts (a chunk, a handler, a timer's function) until it returns to the
// host; a call made while another runs (a handler of an event that the code caused, a timer that
// ticks while a control yields) shares the deadline of the call around it, so that the event loop
// is never held longer than one limit. Time spent waiting for the user (a message box, a file
// chooser, a window shown until it closes) does not count.
//
// Past the deadline the code is ended with an error, "ran longer than 5 s", raised from a count
// hook in whatever Lua code runs (a coroutine's included) and raised again by pcall, xpcall,
// coroutine.resume and coroutine.close, so that no Lua code can catch it and go on. A single call
// of a C function is not cut short: the host's functions and Lua's own run to their end (a
// string pattern that backtracks over a long subject may take long).
//
// Past the memory limit the allocator refuses what Lua asks for, and Lua's "not enough memory"
// ends the call once a full collection has not found room. What the host's C++ functions push
// while Lua calls them is never refused (Lua's error would jump over their frames), nor what the
// host pushes before a call; the host code's own memory (texts given to controls, pictures) is
// not Lua's and not counted.
//
// It becomes the state's allocator, so it must outlive the state.
class CallLimits {
public:
    using Clock = std::chrono::steady_clock;

    CallLimits() = default;
    CallLimits(const CallLimits&) = delete;
    CallLimits& operator=(const CallLimits&) = delete;

    // Takes over the allocation of `L`, a state made by luaL_newstate (whose allocator is the C
    // library's), counting what it holds already.
    void attach(lua_State* L);

    // 0 for none. Set before any code runs in the state: coroutines take the hook that ends the
    // code from the thread that makes them.
    void set_time_limit(double seconds);
    double time_limit() const { return m_seconds; }
    // "ran longer than 5 s", with the limit as it was given.
    std::string overtime_message() const;
    // In bytes; 0 for none. A limit below what the state holds already refuses every allocation
    // of the code.
    void set_memory_limit(std::size_t bytes);
    std::size_t memory_limit() const { return m_memory_limit; }
    std::size_t memory_in_use() const { return m_in_use; }
    // Whether the limit refused an allocation since the last ask (and forgets it).
    bool take_memory_refused();

    // True when the innermost call under way has run past its deadline, which take_overtime
    // then tells.
    bool overdue();
    // Whether a call ran past its deadline since the last ask or since the outermost call began
    // (and forgets it).
    bool take_overtime();

    // A call into the state's code, for its lifetime: the time limit runs and the memory limit
    // holds until it ends.
    class Call {
    public:
        explicit Call(CallLimits& limits);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        CallLimits& m_limits;
        int m_host_frames;
    };

    // A C++ function of the host that Lua called, for its lifetime: what it pushes is not
    // refused.
    class HostCode {
    public:
        explicit HostCode(CallLimits& limits) : m_limits(limits) { ++m_limits.m_host_frames; }
        ~HostCode() { --m_limits.m_host_frames; }
        HostCode(const HostCode&) = delete;
        HostCode& operator=(const HostCode&) = delete;

    private:
        CallLimits& m_limits;
    };

    // Waiting for the user, for its lifetime: the deadlines of the calls under way move on by as
    // long as it lasts, and a call made meanwhile (a timer that ticks while a message box is
    // open) has a whole limit of its own.
    class Wait {
    public:
        explicit Wait(CallLimits& limits);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

    private:
        CallLimits& m_limits;
        std::size_t m_calls;
        std::size_t m_floor;
        Clock::time_point m_start;
    };

private:
    static void* allocate(void* self, void* block, std::size_t old_size, std::size_t new_size);
    void install_hook();

    lua_State* m_lua = nullptr;
    double m_seconds = 0;
    Clock::duration m_limit{};
    bool m_hooked = false;
    bool m_catchers_wrapped = false;
    // The deadline of each call under way, the innermost last; time_point::max() without a limit.
    std::vector<Clock::time_point> m_deadlines;
    // How many of m_deadlines were there when the innermost wait began: those stand still.
    std::size_t m_floor = 0;
    int m_host_frames = 0;
    std::size_t m_memory_limit = 0;
    std::size_t m_in_use = 0;
    bool m_refused = false;
    bool m_overtime = false;
};

}  // namespace lustrin
