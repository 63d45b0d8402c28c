#include "ElementArray.h"

#include <algorithm>

#include "HostError.h"
#include "Registry.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

ElementArray::ElementArray(Element& root, std::string name)
    : m_root(root), m_name(std::move(name)) {}

std::vector<Element*> ElementArray::elements() const {
    std::vector<Element*> out;
    for (Element* e : m_root.descendants())
        if (e->index() >= 0 && equals_ignore_case(e->name(), m_name)) out.push_back(e);
    std::sort(out.begin(), out.end(),
              [](Element* a, Element* b) { return a->index() < b->index(); });
    return out;
}

Element& ElementArray::item(int index) const {
    for (Element* e : elements())
        if (e->index() == index) return *e;
    throw HostError(err::NoSuchElement, "Control array element '" + std::to_string(index) +
                                            "' doesn't exist in '" + m_name + "'");
}

bool ElementArray::contains(int index) const {
    auto all = elements();
    return std::any_of(all.begin(), all.end(), [&](Element* e) { return e->index() == index; });
}

int ElementArray::count() const {
    return int(elements().size());
}

std::vector<int> ElementArray::indexes() const {
    std::vector<int> out;
    for (Element* e : elements()) out.push_back(e->index());
    return out;
}

Element& ElementArray::load(int index) {
    if (index < 0 || index > 32767)
        throw HostError(err::SubscriptOutOfRange,
                        "Subscript out of range: element index " + std::to_string(index));
    const auto all = elements();
    if (all.empty())
        throw HostError(err::NoSuchElement, "There is no element array '" + m_name + "'");
    if (contains(index))
        throw HostError(360,
                        "Object already loaded: '" + m_name + "(" + std::to_string(index) + ")'");
    Element& model = *all.front();
    auto fresh = model.clone_settings(index);
    fresh->set_visible(false);
    fresh->set_loaded_at_run_time(true);
    Element* container = model.parent();
    Element& e = container->add_child(fresh);
    e.zorder(0);
    if (model.kind() == ElementKind::Control && !model.progid().empty()) {
        try {
            host_constituent(e, create_object(model.progid()), model.progid());
        } catch (...) {
            // An element whose control cannot be made or started is not left loaded.
            if (auto* uc = dynamic_cast<UserControl*>(e.object().get())) uc->detach();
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
    e.parent()->remove_child(e);
}

}  // namespace lustrin
