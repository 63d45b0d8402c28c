#include "PropertyPage.h"

#include "HostError.h"
#include "Registry.h"
#include "Text.h"

namespace lustrin {

void PropertyPage::set_changed(bool b) {
    m_changed = b;
    if (b && m_page_site) m_page_site->page_marked_changed(*this);
}

void PropertyPage::apply() {
    // Cleared before the call, so a mark that on_apply sets survives.
    m_changed = false;
    on_apply();
}

// Changed is handled entirely here, and any call but a plain read or a one-argument Let gives
// error 450. Caption is caught only when read; its other calls go on to UserControl like any other
// name.
Variant PropertyPage::invoke_named(std::string_view name, Call call, std::span<Variant> args) {
    if (equals_ignore_case(name, "Changed")) {
        if (call == Call::Get && args.empty()) return Variant(VBool(m_changed));
        if (call == Call::Let && args.size() == 1) {
            set_changed(bool(args[0].to_boolean()));
            return Variant();
        }
        throw HostError(450, "Wrong number of arguments or invalid property assignment: Changed");
    }
    if (equals_ignore_case(name, "Caption") && call == Call::Get && args.empty())
        return Variant(caption());
    return UserControl::invoke_named(name, call, args);
}

Object& PropertyPage::selected() {
    // A null first entry counts as no selection, even if others follow it.
    if (m_selected.empty() || !m_selected.front())
        throw HostError(91, "Object variable not set: the page has no selected object");
    return *m_selected.front();
}

void PropertyPage::set_selected_property(std::string_view name, Variant value) {
    selected().let(name, std::move(value));
}

void PropertyPage::call_selected_method(std::string_view name, std::vector<Variant> args) {
    // The arguments are this function's own copy, so what the method writes back into them does
    // not reach the caller.
    selected().call(name, args);
}

std::shared_ptr<PropertyPage> create_property_page(const ObjectRef& control, PageSite* site) {
    UserControl* uc = control ? control_of(*control) : nullptr;
    const auto pages = uc ? uc->property_pages() : std::vector<std::string>{};
    if (pages.empty())
        throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                               ": the control has no property page");
    auto page = std::dynamic_pointer_cast<PropertyPage>(create_object(pages.front()));
    if (!page)
        throw HostError(err::CantCreateObject,
                        "Can't create object '" + pages.front() + "': it is not a property page");
    page->set_page_site(site);
    page->set_selected_controls({control});
    page->on_page_create();
    return page;
}

}  // namespace lustrin
