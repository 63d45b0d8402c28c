#pragma once

#include "hosting/Element.h"
#include "hosting/Object.h"
#include "hosting/UserControl.h"

// What an object that a script holds stands for, whatever its box: a form, an element, a
// control's extender or the control itself.
namespace lustrin {

// The element whose subtree holds an object's children: a control's surface, a form's client
// area, or the element itself.
Element& container_of(Object& o);

}  // namespace lustrin
