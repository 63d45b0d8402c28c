#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QTimer;

// What the script host does on the screen, and the only part of it that uses Qt: the file
// chooser, forms and elements drawn to PNG files, a form shown in a window until it unloads, and
// timers on the event loop.
namespace lustrin {

class HostForm;
class Object;

// What a file chooser is asked: its title, its filter in Qt's name filters (empty for any file),
// and whether it picks a file to save to (which need not be there yet, and is confirmed when it
// is) rather than one to open.
struct FileRequest {
    std::string title;
    std::string filter;
    bool save = false;
};

// The file that the user picks in a file chooser; nothing when the user cancels or when drawing
// off screen.
std::optional<std::string> file_from_chooser(const FileRequest& request);

// Draws a form, an element or a user control (its extender where it is placed) to a PNG file;
// error 438 for any other object.
void write_png(Object& target, const std::string& path);

// Shows the form in a window of the display and runs the event loop until the form unloads (its
// window closed, or a control unloaded it). Error 5 when drawing off screen.
void show_until_unloaded(HostForm& form);

// Calls a function from the event loop once what the loop is running has returned: requests
// made before then are one call. Nothing is called once the object is gone, nor without an
// application.
class LaterCall {
public:
    explicit LaterCall(std::function<void()> call);
    ~LaterCall();
    LaterCall(const LaterCall&) = delete;
    LaterCall& operator=(const LaterCall&) = delete;

    void request();

private:
    std::function<void()> m_call;
    std::unique_ptr<QTimer> m_timer;
};

// Timers on the event loop, each with its number and the reference that its owner gave, which
// the tick is called with. A timer does not tick again while its own tick is still going (a
// handler that yields lets the event loop run).
class ScreenTimers {
public:
    using Tick = std::function<void(int id, int ref)>;
    explicit ScreenTimers(Tick tick);
    ~ScreenTimers();
    ScreenTimers(const ScreenTimers&) = delete;
    ScreenTimers& operator=(const ScreenTimers&) = delete;

    // Ticks every `ms` milliseconds while the event loop runs; returns the timer's number.
    int start(int ms, int ref);
    // The reference of the timer stopped; nothing when there is no timer of that number. A timer
    // that stops itself from its own tick goes once that tick is over.
    std::optional<int> stop(int id);
    // Stops every timer, leaving their references to whoever holds the state they belong to.
    void clear();

private:
    struct Entry;
    Tick m_tick;
    std::map<int, std::unique_ptr<Entry>> m_entries;
    int m_next_id = 1;
};

}  // namespace lustrin
