#pragma once

#include <exception>
#include <utility>

#include "hosting/HostError.h"
#include "hosting/Services.h"

namespace lustrin::qt {

// Runs a handler called from Qt's event loop, which cannot carry exceptions: an error that
// escapes it is shown to the user in a critical message box instead. The error of a host's event
// handler that no control trapped names that handler.
template <class F>
void report_handler_errors(F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const HandlerError& e) {
        services().message_box(e.handler().empty()
                                   ? e.description()
                                   : "Error in " + e.handler() + ": " + e.description(),
                               MsgBoxIcon::Critical, {});
    } catch (const HostError& e) {
        services().message_box(e.description(), MsgBoxIcon::Critical, {});
    } catch (const std::exception& e) {
        services().message_box(e.what(), MsgBoxIcon::Critical, {});
    }
}

}  // namespace lustrin::qt
