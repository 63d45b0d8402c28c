#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Variant.h"

namespace lustrin {

enum class MsgBoxIcon : std::uint8_t { None, Critical };

// What the host runtime offers every control: screen metrics, dialogs, the beep, yielding to
// pending events and pictures from files. One implementation is installed per process (the Qt
// realisation in programs, a recording one in headless runs).
class Services {
public:
    virtual ~Services() = default;

    virtual std::int32_t screen_height_twips() const = 0;
    virtual float twips_per_pixel_x() const = 0;
    virtual float twips_per_pixel_y() const = 0;

    // Modal; returns when the user closes it. An empty title means the application's name.
    virtual void message_box(std::string_view text, MsgBoxIcon icon, std::string_view title) = 0;
    virtual void beep() = 0;
    // Lets the host process its pending events (repaints, input) and returns.
    virtual void yield() = 0;

    // A picture from an image file, by the path as given (never completed or changed).
    // Nothing there: error 53; not to be read: 70; not a regular file (a folder, a FIFO, a
    // device) or a path that cannot be followed: 75; not a readable image or too large: 481.
    // While a PathPolicy is installed (form code runs), the path is opened as it allows, and a
    // path that it refuses is 70 (PathPolicy.h): a control's property that takes a file reads
    // what the code may read, no more.
    virtual PictureRef load_picture(const std::string& path) = 0;
    // A picture from image bytes in memory (embedded skins). Not an image: error 481.
    virtual PictureRef decode_picture(std::span<const std::uint8_t> bytes) = 0;
};

// The process's services. Asserts that some have been installed.
Services& services();
// The process's services, or nullptr when none are installed.
Services* installed_services();
// Installs `s` (not owned) and returns the previous one; nullptr uninstalls.
Services* install_services(Services* s);

// Installs services for the lifetime of a scope and restores the previous ones after.
class ScopedServices {
public:
    explicit ScopedServices(Services& s) : m_previous(install_services(&s)) {}
    ~ScopedServices() { install_services(m_previous); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services* m_previous;
};

}  // namespace lustrin
