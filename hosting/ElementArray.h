#pragma once

#include <string>
#include <vector>

#include "Element.h"

namespace lustrin {

// The elements of one name that carry an index, anywhere in a tree: an element array. Indexes
// keep their designed values (gaps allowed).
class ElementArray {
public:
    ElementArray(Element& root, std::string name);

    // Missing index: error 340.
    Element& item(int index) const;
    bool contains(int index) const;
    int count() const;
    std::vector<int> indexes() const;  // ascending

    // A new element at `index` with the settings of the array's lowest-index element, in the same
    // container, hidden until shown, on top of its layer. A constituent control gets a new object
    // of the same class, which receives Initialize, Resize and Show. An index in use: error 360.
    Element& load(int index);
    // Removes an element that load() made. A designed element: error 362; missing: error 340.
    void unload(int index);

private:
    std::vector<Element*> elements() const;
    Element& m_root;
    std::string m_name;
};

}  // namespace lustrin
