#include "tab_container/Solapa.h"

#include <algorithm>

#include "hosting/Accessible.h"
#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/PropertyBag.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "tab_container/Tirrabel.h"

namespace lustrin {

namespace {

// The stored name of a tab added through the count and never named, and the name that a new
// container gives its first tab (and a bag without a name restores).
constexpr std::string_view AddedTabName = " Zandor Fellamir  ";
constexpr std::string_view DefaultTabName = "  Zandor Fellamir  ";

// The gap between two headers of the row, in twips.
constexpr float HeaderGap = 5;

// Defaults of the property bag, the same on both sides.
constexpr std::int16_t BagTabs = 2;
constexpr std::int16_t BagActive = 1;
constexpr std::int32_t White = 0xFFFFFF;
constexpr std::int32_t Grey = 0x808080;

std::string name_key(std::int16_t tab) {
    return "NombreSolapa" + std::to_string(tab);
}

// Tab numbers are 16-bit; arithmetic on them overflows with error 6.
std::int16_t tab_plus(std::int16_t tab, int delta) {
    const int sum = tab + delta;
    if (sum < INT16_MIN || sum > INT16_MAX) throw HostError(err::Overflow);
    return std::int16_t(sum);
}

// Runs one step of the switch, which goes on whatever the step fails with.
template <class Step>
void skipping_failure(Step step) {
    try {
        step();
    } catch (const HostError&) {
    }
}

void let_member(Object& object, std::string_view name, Variant value) {
    object.let(name, std::move(value));
}

}  // namespace

Dispatch<Solapa> Solapa::make_table() {
    using S = Solapa;
    auto tab = [](const char* name) { return ParamInfo{name, VarType::Integer, true}; };
    return Dispatch<Solapa>("_Solapa", "__Solapa")
        .method<&S::PestanaVisible>("PestanaVisible", S::kPestanaVisible, {"index", "Valor"})
        .method<&S::PestanaEsvisible>("PestanaEsvisible", S::kPestanaEsvisible, {"index"})
        .property<&S::VerPelicula, &S::set_VerPelicula>("VerPelicula", S::kVerPelicula)
        .property<&S::PeliculaFondo, &S::set_PeliculaFondo>("PeliculaFondo", S::kPeliculaFondo)
        .property<&S::SolapaActiva, &S::set_SolapaActiva>("SolapaActiva", S::kSolapaActiva)
        .method<&S::NombreSolapa>("NombreSolapa", S::kNombreSolapa, {"Nombre", "Numero"})
        .property<&S::Enabled, &S::set_Enabled>("Enabled", S::kEnabled)
        .property_let<&S::set_Solapa>("Solapa", S::kSolapa)
        .property_let<&S::set_NombreMarco>("NombreMarco", S::kNombreMarco)
        .property_let<&S::set_colorfondo>("colorfondo", S::kcolorfondo)
        .property_let<&S::set_colorBorde>("colorBorde", S::kcolorBorde)
        .event("MostrarFrameSolapa", S::kMostrarFrameSolapa, {tab("Numero")})
        .event("OcultarFrameSolapa", S::kOcultarFrameSolapa, {tab("Numero")})
        .event("Click", S::kClick, {tab("PreviousTab")})
        .event("Inicializado", S::kInicializado);
}

Solapa::Solapa() : m_parts(load_parts()), m_headers(surface(), "Pestana") {}

Solapa::~Solapa() = default;

Solapa::Parts Solapa::load_parts() {
    load_layout(tirrabel::ResourceId, tirrabel::SolapaLayout);
    return Parts{child("SuperiorFrame"), child("InicioBarra"),   child("FinalBarra"),
                 child("Superior"),      child("Contenedor(0)"), child("Contenedor(1)"),
                 child("Recuadro")};
}

void Solapa::on_initialize() {
    set_Enabled(True);
    m_count = 1;
    m_active = 1;
    m_back_colour = White;
    m_border_colour = Grey;
    Object& first = header(1);
    let_member(first, "Leyenda", std::string(DefaultTabName));
    let_member(first, "Activa", True);
    m_parts.back.zorder(0);
}

// --- Switching --------------------------------------------------------------------------------

void Solapa::set_SolapaActiva(std::int16_t n) {
    activate(n);
}

// `n` is the caller's variable: a handler of MostrarFrameSolapa that changes it changes the tab
// entered. Click and OcultarFrameSolapa get the container's own active tab, so their handlers
// change the tab that is left.
void Solapa::activate(std::int16_t& n) {
    if (n == m_active) return;
    if (!m_enabled) {
        skipping_failure([&] { m_parts.back.zorder(0); });
        services().beep();
        return;
    }
    if (n < 1 || n > m_count) return;
    if (m_active == 0) {
        m_active = n;
    } else {
        skipping_failure([&] { raise_tab_event(kClick, m_active); });
        skipping_failure([&] { raise_tab_event(kOcultarFrameSolapa, m_active); });
    }
    skipping_failure([&] { raise_tab_event(kMostrarFrameSolapa, n); });
    skipping_failure([&] { let_member(header(m_active), "Activa", False); });
    skipping_failure([&] { header(m_active).zorder(1); });
    m_active = n;
    skipping_failure([&] { let_member(header(n), "Activa", True); });
    skipping_failure([&] { header(n).zorder(0); });
    skipping_failure([&] { m_parts.panel.zorder(0); });
    skipping_failure([&] { m_parts.back.zorder(0); });
    skipping_failure([&] { bring_tagged_controls_to_front(); });
}

// The argument travels by reference: what a handler writes into it comes back as a tab number
// (a value that is none fails the step, and the tab stays as it was).
void Solapa::raise_tab_event(DispId event, std::int16_t& tab) {
    Variant argument(tab);
    raise_event(event, std::span<Variant>(&argument, 1));
    tab = argument.to_integer();
}

// The host's controls, in the order they were placed, the container among them. The host
// processes its pending events before each one, so a click may run a whole switch in between:
// each control is compared with the active tab as it is then. A control whose Tag cannot be read
// comes to the front; one without a z-order keeps its place.
void Solapa::bring_tagged_controls_to_front() {
    const ObjectRef form = parent_form();
    if (!form) return;
    const ObjectRef controls = form->get("Controls").to_object();
    if (!controls) return;
    const std::int32_t count = controls->get("Count").to_long();
    if (count == 0) return;
    const DispId item = controls->type_info().dispid_of("Item");
    for (std::int32_t i = 0; i < count; ++i) {
        services().yield();
        Variant index(i);
        ObjectRef control;
        try {
            control =
                controls->invoke(item, Call::Method, std::span<Variant>(&index, 1)).to_object();
        } catch (const HostError&) {
            return;  // removed while the host ran its events: nothing more to walk
        }
        if (!control) continue;
        double tab = 0;
        try {
            tab = leading_number(control->get("Tag").to_string());
        } catch (const HostError&) {
        }
        if (tab != m_active && tab != 0) continue;
        skipping_failure([&] {
            Variant front(std::int16_t(0));
            control->invoke("ZOrder", Call::Method, std::span<Variant>(&front, 1));
        });
    }
}

void Solapa::on_show() {
    skipping_failure([&] {
        const ObjectRef form = parent_form();
        if (!form) return;
        const ObjectRef controls = form->get("Controls").to_object();
        if (controls && controls->get("Count").to_long() != 0) set_SolapaActiva(m_active);
    });
}

bool Solapa::step_page(int delta) {
    if (m_count < 1) return true;
    int n = m_active;
    for (int i = 0; i < m_count; ++i) {
        n = ((n - 1 + delta) % m_count + m_count) % m_count + 1;
        if (m_headers.contains(n) && header(std::int16_t(n)).visible()) break;
    }
    set_SolapaActiva(std::int16_t(n));
    return true;
}

// Headers report their focus and their arrow keys as events of their elements.
void Solapa::element_event(Element& element, std::string_view event, std::span<Variant> args) {
    if (!equals_ignore_case(element.name(), "Pestana") || element.index() < 0) return;
    if (equals_ignore_case(event, ExtenderGotFocus))
        set_SolapaActiva(std::int16_t(element.index()));
    else if (equals_ignore_case(event, "TeclaPulsada") && args.size() == 1)
        key_pressed(args[0].to_string());
}

void Solapa::describe_accessible(AccessibleNode& node, const AccessibleView& view) {
    node.role = AccessibleRole::PageTabList;
    node.children.clear();
    for (const int i : m_headers.indexes()) {
        auto tab = describe_element(m_headers.item(i), view);
        if (!tab) continue;
        if (i == m_active)
            tab->states |= AccessibleSelected;
        else
            tab->states &= std::uint16_t(~AccessibleSelected);
        tab->press = [self = weak_from_this(), i] {
            if (const ObjectRef solapa = self.lock()) solapa->let("SolapaActiva", std::int16_t(i));
        };
        node.children.push_back(std::move(*tab));
    }
}

// Keys that arrive while a keyboard switch runs (its walk lets the host process them) are
// dropped. The move is from the active tab, whichever header raised the key.
void Solapa::key_pressed(const std::string& direction) {
    if (m_busy) return;
    m_busy = true;
    struct Clear {
        bool& busy;
        ~Clear() { busy = false; }
    } clear{m_busy};
    if (direction == "Derecha" && m_active < m_count) set_SolapaActiva(tab_plus(m_active, 1));
    if (direction == "Izquierda" && m_active != 1) set_SolapaActiva(tab_plus(m_active, -1));
}

// --- Tabs -------------------------------------------------------------------------------------

void Solapa::set_Solapa(std::int16_t n) {
    if (n == 0) return;
    if (!m_enabled) {
        services().beep();
        return;
    }
    if (n > m_count) {
        for (int made = m_count; made < n; ++made) {
            const auto k = std::int16_t(m_headers.count());
            Element& fresh = m_headers.load(tab_plus(k, 1));
            fresh.set_visible(true);
            let_member(fresh, "LeyendaInt", std::string(AddedTabName));
            const Element& previous = header(k);
            fresh.set_left(previous.left() + previous.width() + HeaderGap);
        }
    } else {
        // A negative count fails here, on header n + 1, before anything is destroyed.
        for (int i = n + 1; i <= m_count; ++i) m_headers.unload(i);
    }
    m_count = n;
    property_changed("SolapaBag");
}

void Solapa::NombreSolapa(std::string& Nombre, std::int16_t& Numero) {
    name_tab(Nombre, Numero);
    close_up(Numero + 1, m_count);
}

void Solapa::name_tab(const std::string& name, std::int16_t tab) {
    let_member(header(tab), "Leyenda", name);
    property_changed("NombreSolapa" + number_text(std::int32_t(tab)));
}

// Counted in int: the last tab of the Integer range has no tab after it, and naming it must not
// overflow on the way to finding that out.
void Solapa::close_up(int first, int last) {
    for (int i = std::max(first, 2); i <= last; ++i) {
        Element& h = header(std::int16_t(i));
        h.set_visible(true);
        const Element& previous = header(std::int16_t(i - 1));
        h.set_left(previous.left() + previous.width() + HeaderGap);
    }
}

void Solapa::PestanaVisible(std::int16_t& index, VBool& Valor) {
    try {
        header(index).set_visible(bool(Valor));
    } catch (const HostError&) {
    }
}

VBool Solapa::PestanaEsvisible(std::int16_t& index) {
    try {
        return VBool(header(index).visible());
    } catch (const HostError&) {
        return False;
    }
}

// --- State ------------------------------------------------------------------------------------

void Solapa::set_Enabled(VBool v) {
    if (v == m_enabled) return;
    m_enabled = v;
    // The panels lie under the header row and cover nothing of the container's but each other,
    // and the host's controls are never inside it: the order decides only which panel shows.
    // Disabled, the coloured one ends in front; enabled, both go to the back with it lowest, so
    // the plain one shows until the next switch brings the colour forward.
    const std::int16_t place = v ? 1 : 0;
    m_parts.panel.zorder(place);
    m_parts.back.zorder(place);
}

void Solapa::set_NombreMarco(ObjectRef frame) {
    if (frame) {
        const auto* element = dynamic_cast<const Element*>(frame.get());
        if (!element || element->kind() != ElementKind::Frame)
            throw HostError(err::TypeMismatch, HostError::standard_description(err::TypeMismatch) +
                                                   ": NombreMarco takes a frame");
    }
    m_frame = std::move(frame);
}

void Solapa::set_colorfondo(std::int32_t colour) {
    m_parts.back.set_back_color(colour);
    m_back_colour = colour;
    property_changed("colorfondoBag");
}

void Solapa::set_colorBorde(std::int32_t colour) {
    m_parts.border.set_back_color(colour);
    m_parts.border.set_border_color(colour);
    m_border_colour = colour;
    property_changed("colorBordeBag");
}

// --- Layout -----------------------------------------------------------------------------------

// Sizes that would come out negative (a control lower than 480 twips or narrower than 70) are
// clamped at 0. The headers are neither moved nor resized.
void Solapa::on_resize() {
    const float w = width_twips(), h = height_twips();
    auto at_least_0 = [](float v) { return std::max(v, 0.0f); };
    Element& back = m_parts.back;
    back.set_height(h - header(1).height() < 0 ? 0 : at_least_0(h - back.top() - 30));
    back.set_width(at_least_0(w - back.left() - 40));
    m_parts.panel.set_height(back.height());
    m_parts.panel.set_width(back.width());
    m_parts.border.set_width(at_least_0(w - 30));
    m_parts.border.set_height(at_least_0(h - m_parts.border.top()));
    skipping_failure([&] {
        if (w == 0) return;
        m_parts.bar.set_width(w);
        m_parts.bar_frame.set_width(m_parts.bar.width());
        m_parts.bar_right.set_left(m_parts.bar.width() - m_parts.bar_right.width());
    });
}

// --- Persistence ------------------------------------------------------------------------------

void Solapa::on_write_properties(PropertyBag& bag) {
    bag.write("SolapaBag", Variant(m_count), Variant(BagTabs));
    bag.write("SolapaActivaBag", Variant(m_active), Variant(BagActive));
    bag.write("colorfondoBag", Variant(m_back_colour), Variant(White));
    bag.write("colorBordeBag", Variant(m_border_colour), Variant(Grey));
    for (std::int16_t i = 1; i <= m_count; ++i) {
        bag.write(name_key(i), header(i).get("LeyendaInt"), Variant(std::string(DefaultTabName)));
        if (i == INT16_MAX) break;
    }
}

// Each value goes through its member, in this order: the count first, so that the active tab
// passes the range check and the names find their headers. A failure stops the restore where it
// is and names the key whose value failed.
void Solapa::on_read_properties(PropertyBag& bag) {
    auto reading = [](const std::string& key, auto step) {
        try {
            step();
        } catch (const HostError& e) {
            throw HostError(e.number(), e.description() + " (property bag key '" + key + "')");
        }
    };
    reading("SolapaBag", [&] {
        let_member(*this, "Solapa", bag.read("SolapaBag", Variant(BagTabs)).to_integer());
    });
    reading("SolapaActivaBag", [&] {
        let_member(*this, "SolapaActiva",
                   bag.read("SolapaActivaBag", Variant(BagActive)).to_integer());
    });
    // NombreSolapa on tab i closes up every header after it, but of those places only header
    // i + 1's is final: the next name moves the rest again. So each name here places just the
    // next header, and a name that fails closes up the rest behind the last one named. Every
    // header ends where naming the tabs one by one leaves it, in as many steps as there are
    // tabs rather than their square.
    for (int i = 1; i <= m_count; ++i) {
        const std::string key = name_key(std::int16_t(i));
        try {
            reading(key, [&] {
                name_tab(bag.read(key, Variant(std::string(DefaultTabName))).to_string(),
                         std::int16_t(i));
            });
        } catch (...) {
            close_up(i + 1, m_count);
            throw;
        }
        close_up(i + 1, std::min(i + 1, int(m_count)));
    }
    reading("colorfondoBag",
            [&] { set_colorfondo(bag.read("colorfondoBag", Variant(White)).to_long()); });
    reading("colorBordeBag",
            [&] { set_colorBorde(bag.read("colorBordeBag", Variant(Grey)).to_long()); });
}

}  // namespace lustrin
