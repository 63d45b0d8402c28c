#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UserControl.h"

namespace lustrin {

class PropertyPage;

// What the host that shows a page (a designer's property dialog, a script) hears of it.
class PageSite {
public:
    virtual ~PageSite() = default;
    // The page set its changed mark: the host may now offer to apply it.
    virtual void page_marked_changed(PropertyPage& page) = 0;
};

// A property page: a surface with its designed elements, shown by a designer to edit the objects
// selected there. The host sends two page calls: creation, once and first, before the page is
// shown, and apply, when its user confirms the page (OK or Apply). The host clears the changed
// mark before it applies, and the page sets it again after each edit. The page reaches the
// objects by member name only, and converts nothing itself: the object converts what it is sent
// to its parameter types.
class PropertyPage : public UserControl {
public:
    // The objects selected in the designer, in the designer's order; the extenders of controls
    // on a form answer the control's members too.
    const std::vector<ObjectRef>& selected_controls() const { return m_selected; }
    void set_selected_controls(std::vector<ObjectRef> selected) { m_selected = std::move(selected); }

    bool changed() const { return m_changed; }
    // Setting the mark tells the site each time; clearing it tells nothing.
    void set_changed(bool b);

    PageSite* page_site() const { return m_page_site; }
    void set_page_site(PageSite* s) { m_page_site = s; }

    // The page's caption: the title of the dialog that shows it.
    virtual std::string caption() const = 0;

    // Page calls.
    virtual void on_page_create() {}
    virtual void on_apply() {}

    // The host's apply: the mark cleared, then the page applies (and may mark itself again).
    void apply();

    // "Changed" (read and set) and "Caption" (read) by name, beside the page's own members.
    Variant invoke_named(std::string_view name, Call call, std::span<Variant> args) override;
    bool names_are_type_members() const override { return false; }

protected:
    // The first selected object; error 91 when nothing is selected.
    Object& selected();
    // Late-bound calls on the first selected object.
    void set_selected_property(std::string_view name, Variant value);
    void call_selected_method(std::string_view name, std::vector<Variant> args);

private:
    std::vector<ObjectRef> m_selected;
    PageSite* m_page_site = nullptr;
    bool m_changed = false;
};

// Creates the first property page that `control` (a user control or its extender) names, selects
// the control at index 0 and sends the creation call. No page: error 438.
std::shared_ptr<PropertyPage> create_property_page(const ObjectRef& control,
                                                   PageSite* site = nullptr);

}  // namespace lustrin
