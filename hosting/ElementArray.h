#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Element.h"

namespace lustrin {

// The elements of one name that carry an index, anywhere in a tree: an element array. Indexes
// keep their designed values (gaps allowed). The array keeps an index of its elements, made
// again from the tree whenever the tree gained or lost an element since (by whatever means), so
// that looking up, counting, loading and unloading cost the same with thousands of elements as
// with a few.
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
    // The tree the array lies in, and how often elements came into it or left it.
    struct Version {
        const Element* root = nullptr;
        std::uint64_t changes = 0;
        bool operator==(const Version&) const = default;
    };
    Version version() const;
    // The elements by index, up to date with the tree.
    const std::map<int, Element*>& elements() const;
    // Whether the index was up to date at `before` and the tree changed once since: the change
    // that the caller just made.
    bool only_change_since(const Version& before) const;

    Element& m_root;
    std::string m_name;
    mutable std::map<int, Element*> m_index;
    mutable Version m_seen;  // what m_index reflects
    mutable bool m_known = false;
};

}  // namespace lustrin
