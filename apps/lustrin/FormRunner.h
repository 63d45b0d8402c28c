#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "FormSandbox.h"

namespace lustrin {

class HostForm;

// A form file and the Lua code that goes with it, as texts; each name is used in errors.
struct FormSource {
    std::string form_text;
    std::string form_name;
    std::string code_text;  // empty: a form without code
    std::string code_name;
    // The folder whose files the code may read (the form file's); empty for none (the gallery,
    // which is compiled into the command).
    std::string folder;
};

// Reads the form file at `path` and, when a file of the same name ending in ".lua" lies beside
// it, its code. Throws HostError when the form file cannot be read.
FormSource read_form_source(const std::string& path);

// Shows each form that is still loaded in a window of its own and runs the event loop until the
// last window is closed. Returns the loop's status; 0 when there is nothing to show.
int run_in_windows(const std::vector<std::shared_ptr<HostForm>>& forms);

// What each call into a form's code may spend (CallLimits); 0 for no limit.
struct CodeLimits {
    double seconds = FormTimeLimit;
    std::size_t mebibytes = FormMemoryLimitMiB;
};

// Runs a form with its code: in a window until it closes (`png` empty), else written to `png`
// once its start-up is over. Needs a QApplication. While the form runs, the files that its code
// (and its controls' properties) may read and write are those of a PathPolicy of the source's
// folder. Errors of the form's code are shown in message
// boxes while the form goes on; drawn to a PNG, they are written to standard error instead and
// make the exit status 1. Returns the program's exit status; `what` names the command in what it
// prints ("run", "gallery").
int run_form(const FormSource& source, const std::string& png, const char* what,
             const CodeLimits& limits = {});

}  // namespace lustrin
