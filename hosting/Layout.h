#pragma once

#include <string_view>

#include "Element.h"

namespace lustrin {

// Builds a control's designed children from its layout, a JSON document:
//
//     { "surface": { "scale": "pixels", "back_color": "&H00FFFFFF&", "width": 3945, "height": 390
//     },
//       "children": [ { "kind": "PictureBox", "name": "Picture1", "left": 0, "top": 0,
//                       "width": 259, "height": 19, "scale": "twips", "children": [ ... ] } ] }
//
// Siblings are listed topmost first. Places and sizes are in the container's scale. Colours are
// numbers or texts in the runtime's "&H00BBGGRR&" form. "picture" names an embedded file of the
// same resource id; an element of kind "Control" holds a new object of its "progid", whose
// "properties" are set late-bound by name. Malformed layouts fail with error 380 naming the fault.
void build_layout(Element& root, std::string_view json, std::string_view resource_id);

}  // namespace lustrin
