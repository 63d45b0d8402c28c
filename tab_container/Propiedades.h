#pragma once

#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/PropertyPage.h"

namespace lustrin {

// The property page of Solapa: it sets the number of tabs, the active tab and a tab's name of the
// first selected container at once, on every edit of their fields, and composes a colour from
// three bars that it sends as the background or the border colour only when the page is applied,
// and only once a bar has moved. It reads nothing back from the container: each page starts from
// its own fields' designed values.
class Propiedades : public Dispatched<Propiedades, PropertyPage> {
public:
    Propiedades();

    // The interface _Propiedades, bound to the members below; Dispatched builds it once.
    static Dispatch<Propiedades> make_table();

    std::string caption() const override { return surface().caption(); }
    void on_page_create() override;
    void on_apply() override;
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override;

    // Set once a colour bar has changed value; never cleared.
    bool colour_changed() const { return m_colour_changed; }

private:
    // The elements that the behaviour touches, found once by name.
    struct Parts {
        Element& solapas;         // tab count
        Element& activa;          // active tab
        Element& text1;           // tab name
        Element& menos;           // "<"
        Element& command1;        // ">"
        Element& mas_pestanas;    // "+"
        Element& menos_pestanas;  // "-"
        Element& rojo_t;
        Element& verde_t;
        Element& azul_t;
        Element& rojo;
        Element& verde;
        Element& azul;
        Element& colorde;
        Element& muestra_color;
        Element& codigo_color;
        Element& command2;  // "RGB"
    };
    Parts load_parts();

    void tab_count_edited();
    void active_tab_edited();
    void name_edited();
    void bar_changed(Element& bar);
    void box_got_focus(Element& box);
    void box_key_up(Element& box);
    void split_colour_code();
    // "+", ">": the field's value plus one; "-", "<": minus one, except at exactly 1.
    static void step(Element& field, int by);
    Element* bar_of(const Element& box);
    Element* box_of(const Element& bar);

    Parts m_parts;
    bool m_colour_changed = false;
};

}  // namespace lustrin
