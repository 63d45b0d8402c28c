/*
 * Finds the elements of one name that carry an index below a given root and keeps them in a map,
 * so that lookups need not walk the tree. Each lookup goes through elements(), which compares the
 * tree's root and change count with those last seen and rebuilds the map when either differs.
 * load() and unload() patch the map themselves when their own change is the only one, and
 * otherwise leave it stale for the next lookup to rebuild.
 */
#include "ElementArray.h"

#include "HostError.h"
#include "Registry.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

ElementArray::ElementArray(Element& root, std::string name)
    : m_root(root), m_name(std::move(name)) {}

// The topmost root is asked for anew each time, so moving m_root into another tree shows even if
// both trees have the same count.
ElementArray::Version ElementArray::version() const {
    const Element& root = m_root.root();
    return {&root, root.structure_changes()};
}

const std::map<int, Element*>& ElementArray::elements() const {
    const Version now = version();
    if (m_known && m_seen == now) return m_index;
    m_index.clear();
    // If two elements share an index, emplace keeps the one met first.
    for (Element* e : m_root.descendants())
        if (e->index() >= 0 && equals_ignore_case(e->name(), m_name)) m_index.emplace(e->index(), e);
    m_seen = now;
    m_known = true;
    return m_index;
}

// With the map read at count 7, a count of 8 after the change lets the caller patch it; 9 means
// something else changed too, and m_seen stays at 7 to force a rebuild.
bool ElementArray::only_change_since(const Version& before) const {
    const Version now = version();
    return m_known && m_seen == before && now.root == before.root &&
           now.changes == before.changes + 1;
}

Element& ElementArray::item(int index) const {
    const auto& all = elements();
    const auto it = all.find(index);
    if (it == all.end())
        throw HostError(err::NoSuchElement, "Control array element '" + std::to_string(index) +
                                                "' doesn't exist in '" + m_name + "'");
    return *it->second;
}

bool ElementArray::contains(int index) const {
    return elements().contains(index);
}

int ElementArray::count() const {
    return int(elements().size());
}

std::vector<int> ElementArray::indexes() const {
    std::vector<int> out;
    for (const auto& [index, e] : elements()) out.push_back(index);
    return out;
}

Element& ElementArray::load(int index) {
    if (index < 0 || index > 32767)
        throw HostError(err::SubscriptOutOfRange,
                        "Subscript out of range: element index " + std::to_string(index));
    const auto& all = elements();
    if (all.empty())
        throw HostError(err::NoSuchElement, "There is no element array '" + m_name + "'");
    if (all.contains(index))
        throw HostError(360,
                        "Object already loaded: '" + m_name + "(" + std::to_string(index) + ")'");
    Element& model = *all.begin()->second;
    auto fresh = model.clone_settings(index);
    fresh->set_visible(false);
    fresh->set_loaded_at_run_time(true);
    Element* container = model.parent();
    const Version before = version();
    Element& e = container->add_child(fresh);
    // Only this element came in: the index takes it without reading the tree again. (Should
    // anything else change the tree from here on, the count tells the next look.)
    if (only_change_since(before)) {
        m_index.emplace(index, &e);
        m_seen = version();
    }
    e.zorder(0);
    if (model.kind() == ElementKind::Control && !model.progid().empty()) {
        try {
            host_constituent(e, create_object(model.progid()), model.progid());
        } catch (...) {
            // An element whose control cannot be made or started is not left loaded.
            if (auto* uc = dynamic_cast<UserControl*>(e.object().get())) uc->detach();
            // The map may still point to this element; the removal moves the count on, so the next
            // lookup rebuilds before using it.
            container->remove_child(e);
            throw;
        }
    }
    return e;
}

void ElementArray::unload(int index) {
    Element& e = item(index);
    if (!e.loaded_at_run_time())
        throw HostError(362,
                        "Can't unload controls created at design time: '" + e.display_name() + "'");
    if (auto* uc = dynamic_cast<UserControl*>(e.object().get())) uc->detach();
    // Taken after detach(), so that a tree change made there differs from m_seen and rules out the
    // patch.
    const Version before = version();
    e.parent()->remove_child(e);
    if (only_change_since(before)) {
        m_index.erase(index);
        m_seen = version();
    }
}

}  // namespace lustrin
