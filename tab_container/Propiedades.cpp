#include "tab_container/Propiedades.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/Text.h"
#include "tab_container/Tirrabel.h"

namespace lustrin {

namespace {

// The text of a stepped field: the shortest decimal text of the number, without blanks
// (3, -1, 2.5).
std::string stepped_text(double value) {
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, r.ptr);
}

// The text of a whole number: its digits, a minus sign when negative, no blanks.
std::string whole_text(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace

// The page's dispatch interface has no members of its own.
Dispatch<Propiedades> Propiedades::make_table() {
    return Dispatch<Propiedades>("_Propiedades");
}

Propiedades::Propiedades() : m_parts(load_parts()) {}

Propiedades::Parts Propiedades::load_parts() {
    load_layout(tirrabel::ResourceId, tirrabel::PropiedadesLayout);
    return Parts{child("Solapas"),       child("Activa"),   child("Text1"),
                 child("Menos"),         child("Command1"), child("MasPestanas"),
                 child("MenosPestanas"), child("RojoT"),    child("VerdeT"),
                 child("AzulT"),         child("Rojo"),     child("Verde"),
                 child("Azul"),          child("Colorde"),  child("MuestraColor"),
                 child("CodigoColor"),   child("Command2")};
}

void Propiedades::on_page_create() {
    m_parts.colorde.add_item("Fondo");
    m_parts.colorde.add_item("Borde");
    // A change of the selector's text like any other: it marks the page from the start.
    m_parts.colorde.set_text(m_parts.colorde.list()[0]);
}

void Propiedades::element_event(Element& e, std::string_view event, std::span<Variant> args) {
    Parts& p = m_parts;
    if (event == "Change") {
        if (&e == &p.solapas) return tab_count_edited();
        if (&e == &p.activa) return active_tab_edited();
        if (&e == &p.text1) return name_edited();
        if (&e == &p.rojo || &e == &p.verde || &e == &p.azul) return bar_changed(e);
        // The selector is read only on apply.
        if (&e == &p.colorde) return set_changed(true);
    } else if (event == "Click") {
        if (&e == &p.mas_pestanas) return step(p.solapas, +1);
        if (&e == &p.menos_pestanas) return step(p.solapas, -1);
        if (&e == &p.command1) return step(p.activa, +1);
        if (&e == &p.menos) return step(p.activa, -1);
        if (&e == &p.command2) return split_colour_code();
    } else if (event == "GotFocus") {
        if (bar_of(e)) return box_got_focus(e);
    } else if (event == "KeyUp") {
        if (bar_of(e)) return box_key_up(e);
    }
}

void Propiedades::tab_count_edited() {
    // The container's refusal of a count (a negative one, a disabled container) does not stop
    // the page.
    try {
        set_selected_property("Solapa", Variant(leading_number(m_parts.solapas.caption())));
    } catch (const HostError&) {
    }
    set_changed(true);
}

void Propiedades::active_tab_edited() {
    const std::string& text = m_parts.activa.caption();
    if (text.empty()) return;
    set_selected_property("SolapaActiva", Variant(leading_number(text)));
    set_changed(true);
}

void Propiedades::name_edited() {
    call_selected_method("NombreSolapa", {Variant(m_parts.text1.caption()),
                                          Variant(leading_number(m_parts.activa.caption()))});
    set_changed(true);
}

void Propiedades::step(Element& field, int by) {
    const double value = leading_number(field.caption());
    if (by < 0 && value == 1) return;
    // The new text is an edit of the field: its Change sends it on.
    field.set_text(stepped_text(value + by));
}

Element* Propiedades::bar_of(const Element& box) {
    if (&box == &m_parts.rojo_t) return &m_parts.rojo;
    if (&box == &m_parts.verde_t) return &m_parts.verde;
    if (&box == &m_parts.azul_t) return &m_parts.azul;
    return nullptr;
}

Element* Propiedades::box_of(const Element& bar) {
    if (&bar == &m_parts.rojo) return &m_parts.rojo_t;
    if (&bar == &m_parts.verde) return &m_parts.verde_t;
    return &m_parts.azul_t;
}

void Propiedades::bar_changed(Element& bar) {
    Parts& p = m_parts;
    box_of(bar)->set_text(whole_text(bar.value()));
    p.muestra_color.set_back_color(p.rojo.value() + 256 * p.verde.value() + 65536 * p.azul.value());
    // The code is the colour as the preview holds it.
    p.codigo_color.set_text(whole_text(p.muestra_color.back_color()));
    m_colour_changed = true;
    set_changed(true);
}

void Propiedades::box_got_focus(Element& box) {
    box.set_sel_start(0);
    // SelLength is a Long: a longer text is selected as far as a Long reaches.
    box.set_sel_length(
        std::int32_t(std::min<std::size_t>(character_count(box.caption()), INT32_MAX)));
}

void Propiedades::box_key_up(Element& box) {
    if (leading_number(box.caption()) > 255) box.set_text("255");
    const double value = leading_number(box.caption());
    // A negative number is one the bar cannot take: the bar stays where it is.
    if (!(value >= 0)) return;
    // Nearest, a tie going to the even one (12.5 gives 12); the bar's own Change rewrites the
    // box with its value (007 becomes 7).
    bar_of(box)->set_scroll_value(round_to_long(value));
}

void Propiedades::split_colour_code() {
    Parts& p = m_parts;
    const double code = leading_number(p.codigo_color.caption());
    // A negative code, or one beyond 32 bits, has no components: nothing moves.
    if (!(code >= 0) || code > 2147483647.0) return;
    std::int32_t n = round_to_long(code);
    // Blue saturates at 255; what is left below 65536 splits into green and red exactly.
    const std::int32_t blue = std::min<std::int32_t>(255, n / 65536);
    n %= 65536;
    const std::int32_t green = n / 256;
    const std::int32_t red = n % 256;
    p.rojo_t.set_text(whole_text(red));
    p.verde_t.set_text(whole_text(green));
    p.azul_t.set_text(whole_text(blue));
    // Each bar whose value really changes runs its Change at once, so the preview passes
    // through the mixes in between.
    p.rojo.set_scroll_value(red);
    p.verde.set_scroll_value(green);
    p.azul.set_scroll_value(blue);
}

void Propiedades::on_apply() {
    if (!m_colour_changed) return;
    const std::int32_t c =
        m_parts.rojo.value() + 256 * m_parts.verde.value() + 65536 * m_parts.azul.value();
    const std::string& target = m_parts.colorde.caption();
    if (target == "Fondo")
        set_selected_property("colorfondo", Variant(c));
    else if (target == "Borde")
        set_selected_property("colorBorde", Variant(c));
    set_changed(true);
}

}  // namespace lustrin
