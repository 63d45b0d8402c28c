#pragma once

#include <memory>
#include <string_view>

#include "Element.h"
#include "Nesting.h"

namespace lustrin {

// A control's designed children, read from its layout, a JSON document:
//
//     { "surface": { "scale": "pixels", "back_color": "&H00FFFFFF&", "width": 3945, "height": 390
//     },
//       "children": [ { "kind": "PictureBox", "name": "Picture1", "left": 0, "top": 0,
//                       "width": 259, "height": 19, "scale": "twips", "children": [ ... ] } ] }
//
// Siblings are listed topmost first. Places and sizes are in the container's scale. Colours are
// numbers or texts in the runtime's "&H00BBGGRR&" form. "picture" names an embedded file of the
// same resource id; scroll bars take "min", "max", "small_change", "large_change" and "value",
// combo boxes "style" (0 or 2) and "list" (their items); an element of kind "Control" holds a new
// object of its "progid", whose
// "properties" are set late-bound by name. The keyboard's settings: "tab_index" (its place among
// its siblings, set once they are all built), "tab_stop", "default" and "cancel" (buttons),
// "password_char" (text boxes), and the surface's "can_get_focus". Malformed layouts fail with error 380 naming the fault:
// a number outside the type of its key, elements nested deeper than `MaxNesting`.
//
// The document is read once into a template, which keeps every setting already converted and
// every picture already decoded (pictures never change, so all instances share them); each
// instance replays the settings on elements of its own.
class LayoutTemplate {
public:
    static constexpr int MaxNesting = max_nesting_depth;

    // `for_process`: the template is never destroyed, so that its instances may share its texts.
    LayoutTemplate(std::string_view json, std::string_view resource_id, bool for_process = false);
    ~LayoutTemplate();
    LayoutTemplate(const LayoutTemplate&) = delete;
    LayoutTemplate& operator=(const LayoutTemplate&) = delete;

    // Applies the surface's settings to `root` and builds the children beneath it.
    void build(Element& root) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    bool m_for_process;
};

// The template of the layout embedded as `path` under `resource_id`, read on first use and kept
// for the life of the process.
const LayoutTemplate& layout_template(std::string_view resource_id, std::string_view path);

// Reads `json` and builds it on `root` at once, for a layout that is used only once.
void build_layout(Element& root, std::string_view json, std::string_view resource_id);

}  // namespace lustrin
