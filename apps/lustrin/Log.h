#pragma once

#include <string>
#include <vector>

namespace lustrin {

// The lines that a headless run records, in the order things happened (events, property-changed
// notifications, message boxes, beeps, yields, unloads). A script reads and clears them with
// lustrin.log().
class Log {
public:
    void add(std::string line) {
        if (m_recording) m_lines.push_back(std::move(line));
    }
    // A form that runs for hours would keep every event: its runner records nothing.
    void set_recording(bool on) { m_recording = on; }
    // The lines recorded since the last take, oldest first; the log is empty afterwards.
    std::vector<std::string> take();
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    bool m_recording = true;
};

}  // namespace lustrin
