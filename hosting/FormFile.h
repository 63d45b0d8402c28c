#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Element.h"
#include "HostError.h"
#include "HostForm.h"
#include "Nesting.h"
#include "PropertyBag.h"
#include "Variant.h"

namespace lustrin {

// A form file: a JSON document that describes a host form and what is placed on it.
//
//     { "form": { "name": "Principal", "caption": "Pedidos", "left": 0, "top": 0,
//                 "width": 6000, "height": 4000, "border": "fixed", "scale": "twips" },
//       "controls": [
//         { "progid": "Faldren.Progreso", "name": "barra", "left": 120, "top": 120,
//           "width": 3945, "height": 390, "tag": "", "settings": { "Max": 10 },
//           "bag": { "SolapaBag": 3 } },
//         { "kind": "Frame", "name": "fraDatos", "left": 120, "top": 720,
//           "width": 2400, "height": 900, "settings": { "Caption": "Datos" },
//           "controls": [
//             { "kind": "TextBox", "name": "txtNombre", "left": 120, "top": 300,
//               "width": 2000, "height": 300, "settings": { "Text": "Ana" } } ] } ] }
//
// User controls are named by ProgID and created through the registry only (a form file never
// names a library); intrinsic ones by kind. "settings" are run-time property settings, set by
// name once the control is placed. "bag" is the property bag of a stored instance: a control that
// has one receives ReadProperties when it is loaded, one without is a newly placed instance.
// Places are in the form's scale. Border is "fixed" (the window's own frame) or "none".
// A frame or picture box may hold controls of its own ("controls"), placed in its scale from its
// corner, hidden and moved with it; every control counts towards the form's limit, however deep.
//
// Faults are refused with error 380 and the file's name, line and column ("f.json:3:14: ..."),
// the line and column of the value at fault; a document larger than `MaxBytes` or nested
// deeper than `MaxNesting` is refused before it is parsed.
struct FormFileSetting {
    std::string name;
    Variant value;
    std::string where;  // "file:line:column" of the value, for the errors of applying it
};

struct FormFileControl {
    std::string progid;  // user controls; empty for intrinsic ones
    ElementKind kind = ElementKind::Control;
    std::string name;
    Placement at;
    std::vector<FormFileSetting> settings;
    bool stored = false;  // it has a property bag
    PropertyBag bag;
    std::string where;                      // of the control's ProgID or kind
    std::vector<FormFileControl> controls;  // frames and picture boxes: what they hold
};

struct FormFileDocument {
    std::string name = "Form1";
    std::string caption;
    float left = 0, top = 0, width = 4800, height = 3600;
    bool borderless = false;
    ScaleMode scale = ScaleMode::Twips;
    std::vector<FormFileControl> controls;
};

namespace form_file {

inline constexpr std::size_t MaxBytes = 16u << 20;
// Levels of objects and arrays, as for all nested data the runtime reads; a form file needs four.
inline constexpr int MaxNesting = max_nesting_depth;

// The document in `text`; `file_name` names it in errors.
FormFileDocument parse(std::string_view text, std::string_view file_name);
// The document as JSON text, two blanks to a level, with a final line feed.
std::string text(const FormFileDocument& doc);

// Called with each user control after it is created and before it is placed, so that a host can
// listen to what the control raises while it starts.
using BeforePlace = std::function<void(const ObjectRef& control, const std::string& name)>;

// A new form from the document: each control is created, placed (Initialize, ReadProperties for a
// stored instance, Resize, Show) and given its settings, in the order listed. The first failure
// ends the load with the place in the file it came from; the form made so far is dropped.
// `user_mode` false builds it for a designer: its controls start in design mode.
// With `left_out`, a control whose class cannot be created (429: not registered, its library
// missing or failing to load) is left out instead, its error (with its place) added there, and
// the rest of the form loads.
std::shared_ptr<HostForm> build(const FormFileDocument& doc, const BeforePlace& before = {},
                                bool user_mode = true, std::vector<HostError>* left_out = nullptr);

// The form as a document: every control with its place and tag, the settings it was loaded with
// read again by name where they can be read (a write-only one keeps its loaded value), and for
// every user control the property bag that its WriteProperties fills now.
FormFileDocument capture(HostForm& form);

// The text of the file at `path`, read as a form file is (also for the code beside it). Missing
// file: 53; not a regular file or unreadable: 75; larger than MaxBytes: 380; refused by the
// installed PathPolicy (form code runs): 70, before the file is opened.
std::string read_text(const std::string& path);

// Reads and builds the form file at `path`. Errors as for read_text, then as for parse and
// build. `left_out` as for build.
std::shared_ptr<HostForm> load(const std::string& path, const BeforePlace& before = {},
                               bool user_mode = true, std::vector<HostError>* left_out = nullptr);

// Writes the form to `path` through replace_file (RegularFile.h): a failed save (75, with the
// reason) leaves the old file as it was and no new file behind, and what is there and not a
// regular file (a folder, a FIFO, a device) is refused. A value that a form file cannot hold (a
// picture in a bag): 13, before anything is written.
void save(HostForm& form, const std::string& path);

}  // namespace form_file

}  // namespace lustrin
