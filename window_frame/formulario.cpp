#include "window_frame/formulario.h"

#include <algorithm>

#include "hosting/Accessible.h"
#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/PictureClip.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/WindowSystem.h"
#include "window_frame/VentanasGlaucia.h"

namespace lustrin {

namespace {

constexpr const char* kCaption = "Zandor Fellamir - Vantanitas Glaucia";

// The picture strips are reached late-bound, by DISPID, as any host reaches them.
void put(Object& strip, DispId id, std::int16_t value) {
    Variant v(value);
    strip.invoke(id, Call::Let, std::span<Variant>(&v, 1));
}
std::int16_t read(Object& strip, DispId id) {
    return strip.invoke(id, Call::Get, {}).to_integer();
}
PictureRef cut(Object& strip, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
    put(strip, PictureClip::kClipX, x);
    put(strip, PictureClip::kClipY, y);
    put(strip, PictureClip::kClipWidth, w);
    put(strip, PictureClip::kClipHeight, h);
    return strip.invoke(PictureClip::kClip, Call::Get, {}).to_picture();
}
PictureRef strip_picture(Object& strip) {
    return strip.invoke(PictureClip::kPicture, Call::Get, {}).to_picture();
}
void set_strip_picture(Object& strip, PictureRef p) {
    Variant v(std::move(p));
    strip.invoke(PictureClip::kPicture, Call::Set, std::span<Variant>(&v, 1));
}

// Sizes that the runtime keeps as Single, remembered as whole twips (ties to even).
std::int32_t whole_twips(float v) {
    return round_to_long(double(v));
}

void message(const std::string& text, MsgBoxIcon icon = MsgBoxIcon::Critical,
             std::string_view caption = kCaption) {
    services().message_box(text, icon, caption);
}

}  // namespace

Dispatch<formulario> formulario::make_table() {
    using F = formulario;
    return Dispatch<formulario>("_formulario", "__formulario")
        .field<&F::PadreHwnd>("PadreHwnd", F::kPadreHwnd)
        .field<&F::PadreHdc>("PadreHdc", F::kPadreHdc)
        .field<&F::Ancho2>("Ancho2", F::kAncho2)
        .field<&F::SevelaPeliRemote>("SevelaPeliRemote", F::kSevelaPeliRemote)
        .property<&F::Movie, &F::set_Movie>("Movie", F::kMovie)
        .property<&F::Peliremote, &F::set_Peliremote>("Peliremote", F::kPeliremote)
        .property<&F::Pelilocal, &F::set_Pelilocal>("Pelilocal", F::kPelilocal)
        .method<&F::VerPeliRemote>("VerPeliRemote", F::kVerPeliRemote)
        .property<&F::VerPeli, &F::set_VerPeli>("VerPeli", F::kVerPeli)
        .property<&F::Titulo, &F::set_Titulo>("Titulo", F::kTitulo)
        .property_let<&F::set_Dibujoactivo>("Dibujoactivo", F::kDibujoactivo)
        .property_let<&F::set_alto2>("alto2", F::kAlto2)
        .property_let<&F::set_DibujoNoActivo>("DibujoNoActivo", F::kDibujoNoActivo)
        .method<&F::MueveFormulario>("MueveFormulario", F::kMueveFormulario, {"hwnd"})
        .method<&F::Refresh>("Refresh", F::kRefresh)
        .method<&F::Activa>("Activa", F::kActiva, {"Valor"})
        .property_let<&F::set_Picture>("Picture", F::kPicture)
        .method<&F::PonerAltura2>("PonerAltura2", F::kPonerAltura2)
        .method<&F::PonerAltura1>("PonerAltura1", F::kPonerAltura1)
        .method<&F::UserControl_Resize>("UserControl_Resize", F::kUserControlResize)
        .property<&F::BotonCerrar, &F::set_BotonCerrar>("BotonCerrar", F::kBotonCerrar)
        .method<&F::Rewind>("Rewind", F::kRewind, {"Play"})
        .property<&F::Looping, &F::set_Looping>("Looping", F::kLooping)
        .property<&F::BasedatosVisible, &F::set_BasedatosVisible>("BasedatosVisible",
                                                                  F::kBasedatosVisible)
        .property_let<&F::set_ColordeFondo>("ColordeFondo", F::kColordeFondo)
        .event("Click", F::kEvClick)
        .event("MouseDown", F::kEvMouseDown)
        .event("MouseUp", F::kEvMouseUp)
        .event("MouseMove", F::kEvMouseMove)
        .event("QuieroMoverFormulario", F::kEvQuieroMoverFormulario)
        .event("QuieroCambiarteTamano", F::kEvQuieroCambiarteTamano,
               {ParamInfo{"alto", VarType::Long, true}, ParamInfo{"Ancho", VarType::Long, true}})
        .event("BotonCerrarclick", F::kEvBotonCerrarclick)
        .event("Tamano", F::kEvTamano, {ParamInfo{"Altura2", VarType::Boolean, true}})
        .event("Minimizate", F::kEvMinimizate)
        .event("NoseVelaPeliRemote", F::kEvNoseVelaPeliRemote,
               {ParamInfo{"Peliremote", VarType::String, true}});
}

formulario::formulario() : m_parts(load_parts()) {}

formulario::Parts formulario::load_parts() {
    load_layout(glaucia::ResourceId, glaucia::FormularioLayout);
    return Parts{child_object("recorte"),
                 child_object("RecorteActivo"),
                 child_object("RecorteNoActivo"),
                 child_object("Botones"),
                 child_object("Opciones(0)"),
                 child("Esquina1"),
                 child("InicioBarra"),
                 child("Superior"),
                 child("Finalmenu"),
                 child("Cerrar"),
                 child("Esquina2"),
                 child("izquierda"),
                 child("derecha"),
                 child("Esquina3"),
                 child("Inferior"),
                 child("Tamano"),
                 child("Esquina4"),
                 child("Grande"),
                 child("Pequeno"),
                 child("TamanoFantasma"),
                 child("Pequenoon"),
                 child("GrandeOn"),
                 {&child("Label1(0)"), &child("Label1(1)"), &child("Label1(2)")},
                 {&child("Basedatos(0)"), &child("Basedatos(1)"), &child("Basedatos(2)"),
                  &child("Basedatos(3)")},
                 child("peli")};
}

ObjectRef formulario::parent() const {
    ObjectRef form = parent_form();
    if (!form) throw HostError(err::ObjectRequired, "Object required: the frame has no form");
    return form;
}

// Cuts the eight frame pieces from the strip in use and the four record buttons, and hides the
// record buttons. A failure stops the cutting where it is; pieces already cut keep their pictures.
void formulario::Ponergraficos() {
    Parts& p = m_parts;
    try {
        Element::HeldChanges held(surface());
        struct Cell {
            Element& element;
            std::int16_t x, y, w, h;
        };
        const Cell cells[] = {
            {p.top_left, 0, 0, 10, 21},     {p.title_bar, 10, 0, 9, 21},
            {p.top_right, 19, 0, 11, 21},   {p.left_edge, 0, 23, 10, 15},
            {p.right_edge, 20, 21, 10, 18}, {p.bottom_left, 0, 39, 10, 11},
            {p.bottom_edge, 10, 39, 9, 11}, {p.bottom_right, 20, 39, 10, 11},
        };
        for (const Cell& c : cells) c.element.set_picture(cut(p.strip, c.x, c.y, c.w, c.h));
        for (std::int16_t i = 0; i < 4; ++i) {
            p.record_buttons[std::size_t(i)]->set_picture(
                cut(p.record_strip, std::int16_t(23 * i), 0, 23, 22));
            p.record_buttons[std::size_t(i)]->set_visible(false);
        }
    } catch (const HostError& e) {
        message("Error al Dibujar ventana BarraLustrin, Procedimiento Private Ponergraficos: " +
                e.description());
    }
}

void formulario::on_initialize() {
    try {
        Ponergraficos();
        m_parts.close_button.zorder(0);
        m_alto1 = whole_twips(height_twips());
        for (Element* label : m_parts.titles)
            label->set_width(width_twips() - m_parts.right_edge.width());
        Ancho2 = 0;
        set_alto2(0);
        copy_title();
        m_parts.panel.set_scale_mode(ScaleMode::Twips);
    } catch (const HostError&) {
        // Start-up ends silently at the failing step.
    }
}

void formulario::on_resize() {
    layout_pass();
}

void formulario::UserControl_Resize() {
    layout_pass();
}

// Places the pieces that follow the width and the height. The comparisons are exact (the size as
// a double against the remembered whole twips); the arithmetic is Single. A failure (a negative
// panel size, for a frame narrower than 310 or lower than 630 twips) ends the pass silently and
// forgets the remembered size: the pieces already moved stand for the size that failed, so the
// next pass lays out everything again, also at the size remembered before.
void formulario::layout_pass() {
    Parts& p = m_parts;
    try {
        Element::HeldChanges held(surface());
        const float w = width_twips(), h = height_twips();
        if (!width_laid_out(w)) {
            p.title_bar.set_width(w - p.right_edge.width() + 15);
            p.bottom_edge.set_width(w);
            p.right_edge.set_left(w - p.right_edge.width() - 8);
            p.close_button.set_left(w - p.top_right.width() - p.close_button.width() - 25);
            p.size_toggle.set_left(w - p.bottom_right.width() - p.size_toggle.width());
            p.bottom_right.set_left(w - p.bottom_right.width() - 10);
            p.top_right.set_left(w - p.top_right.width() - 10);
            p.title_end.set_left(p.close_button.left() - p.close_button.width() + 110);
        }
        if (!height_laid_out(h)) {
            p.left_edge.set_height(h);
            p.right_edge.set_height(h);
            p.bottom_left.set_top(h - p.bottom_left.height());
            p.size_toggle.set_top(h - p.size_toggle.height());
            p.bottom_right.set_top(h - p.bottom_right.height());
            p.bottom_edge.set_top(h - p.bottom_edge.height());
        }
        p.panel.set_height(h - p.title_bar.height() - p.bottom_edge.height());
        p.panel.set_width(w - p.left_edge.width() - p.right_edge.width() - 10);
        m_ultimo_ancho = whole_twips(w);
        m_ultimo_alto = whole_twips(h);
        m_laid_out = true;
    } catch (const HostError&) {
        m_laid_out = false;
    }
}

bool formulario::width_laid_out(float w) const {
    return m_laid_out && double(w) == double(m_ultimo_ancho);
}
bool formulario::height_laid_out(float h) const {
    return m_laid_out && double(h) == double(m_ultimo_alto);
}

void formulario::Refresh() {
    try {
        Ponergraficos();
    } catch (const HostError&) {
        message("Zandor Fellamir - Ventanitas Glaucia : Error al refrescar la Ventana");
    }
}

// Sizes the parent form to the frame and gives the close button its resting look. The first
// three steps end the routine silently when they fail; each later one is skipped when it fails.
void formulario::on_show() {
    try {
        ObjectRef form = parent();
        PadreHwnd = form->get("hwnd").to_long();
        PadreHdc = form->get("hdc").to_long();
        form->let("Height", height_twips());
        form->let("Width", width_twips());
    } catch (const HostError&) {
        return;
    }
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (const HostError&) {
        }
    };
    step([&] { m_parts.close_button.zorder(0); });
    step([&] { RecortarFormulario(); });
    step([&] { PintarBoton(m_parts.close_button, 1); });
    step([&] { m_alto1 = whole_twips(height_twips()); });
}

// Close-button state s (0 chosen, 1 at rest, 2 pressed) in `image`, sized to the cell. Both
// sides are scaled by the vertical twips per pixel.
void formulario::PintarBoton(Element& image, std::int16_t state) {
    Object& strip = m_parts.close_strip;
    const std::int32_t x = 19 * std::int32_t(state);
    if (x < INT16_MIN || x > INT16_MAX) throw HostError(err::Overflow);
    put(strip, PictureClip::kClipX, std::int16_t(x));
    put(strip, PictureClip::kClipY, 0);
    put(strip, PictureClip::kClipHeight, 23);
    put(strip, PictureClip::kClipWidth, 19);
    image.set_picture(strip.invoke(PictureClip::kClip, Call::Get, {}).to_picture());
    const float tpp = services().twips_per_pixel_y();
    image.set_height(float(read(strip, PictureClip::kClipHeight)) * tpp);
    image.set_width(float(read(strip, PictureClip::kClipWidth)) * tpp);
}

void formulario::set_BotonCerrar(VBool v) {
    if (!v) return;
    try {
        PintarBoton(m_parts.close_button, 0);
        m_boton_cerrar = v;
    } catch (const HostError&) {
    }
}

// The outline of the parent window, in its pixels: whole from row 25 down (the rectangle is
// given the frame's size in twips, which reaches past the window's right and bottom edges), and
// in rows 0 to 24 a rectangle one pixel wider than the frame with its top corners rounded by a
// 15 x 15 ellipse. The window keeps the outline of the last call whatever size it takes later.
void formulario::RecortarFormulario() {
    std::int32_t owned[3] = {0, 0, 0};
    try {
        const std::int32_t w = whole_twips(width_twips()), h = whole_twips(height_twips());
        owned[0] = win32::CreateRectRgn(0, 25, w, h);
        const std::int32_t p =
            round_to_long(double(width_twips()) / double(services().twips_per_pixel_x()) + 1);
        owned[1] = win32::CreateRoundRectRgn(0, 0, p, 50, 15, 15);
        owned[2] = win32::CreateRectRgnIndirect(win32::RECT{0, 0, 0, 0});
        win32::CombineRgn(owned[2], owned[0], owned[1], win32::RGN_OR);
        win32::SetWindowRgn(PadreHwnd, owned[2], 1);
        owned[2] = 0;  // the window system's now
        win32::DeleteObject(owned[1]);
        owned[1] = 0;
        win32::DeleteObject(owned[0]);
        owned[0] = 0;
    } catch (const HostError&) {
        // What was made and not given away is freed: a refused window leaves no region behind.
        for (const std::int32_t r : owned)
            if (r) win32::DeleteObject(r);
        message("Zandor Fellamir Ventanitas Glaucia: error al recortar Fromulario");
    }
}

// The window system's move of the window, as a press on its caption starts it.
void formulario::drag_window(std::int32_t hwnd) {
    win32::ReleaseCapture();
    win32::SendMessageA(hwnd, win32::WM_NCLBUTTONDOWN, win32::HTCAPTION, 0);
}

void formulario::MueveFormulario(std::int32_t hwnd) {
    drag_window(hwnd);
}

// The click and the double click of the close button: pressed look, the event, resting look,
// then the parent form is unloaded. A failure before the unloading keeps the form loaded.
void formulario::close_click(const char* what) {
    try {
        PintarBoton(m_parts.close_button, 2);
        raise_event(kEvBotonCerrarclick, {});
        PintarBoton(m_parts.close_button, 1);
    } catch (const HostError& e) {
        message(std::string(what) + e.description());
        return;
    }
    try {
        parent()->call("Unload");
    } catch (const HostError&) {
    }
}

void formulario::copy_title() {
    for (Element* label : m_parts.titles) label->set_caption(m_titulo);
}

void formulario::on_got_focus() {
    copy_title();
}

void formulario::set_Titulo(std::string s) {
    m_titulo = std::move(s);
    try {
        copy_title();
    } catch (const HostError&) {
        message("Zandor Fellamir - Ventanitas Glaucia : Error al Poner Título a la Ventana");
    }
}

void formulario::Activa(VBool valor) {
    Parts& p = m_parts;
    try {
        if (!valor) {
            set_strip_picture(p.strip, strip_picture(p.inactive_strip));
            p.close_button.set_visible(false);
            p.size_toggle.set_visible(false);
            p.title_start.set_visible(false);
            p.title_end.set_visible(false);
        } else {
            p.title_start.set_visible(true);
            p.size_toggle.set_visible(true);
            p.title_end.set_visible(true);
            set_strip_picture(p.strip, strip_picture(p.active_strip));
            p.close_button.set_visible(bool(m_boton_cerrar));
        }
        Ponergraficos();
    } catch (const HostError&) {
        message("No se Encuetra el archivo " + m_ruta_no_activo, MsgBoxIcon::None);
    }
}

void formulario::set_Dibujoactivo(std::string path) {
    try {
        PictureRef picture = services().load_picture(path);
        set_strip_picture(m_parts.active_strip, std::move(picture));
        set_strip_picture(m_parts.strip, strip_picture(m_parts.active_strip));
        Ponergraficos();
    } catch (const HostError&) {
        message("no se encuentra el archivo " + path, MsgBoxIcon::None);
        return;
    }
    m_ruta_activo = std::move(path);
}

void formulario::set_DibujoNoActivo(std::string path) {
    m_ruta_no_activo = path;
    try {
        set_strip_picture(m_parts.inactive_strip, services().load_picture(path));
    } catch (const HostError&) {
        message("Zandor Fellamir - Vantanitas Glaucia: error al buscar dibujo no activo");
    }
}

// The frame's own background, shown where no element covers it. The message has no caption of
// its own: the host puts the application's name.
void formulario::set_Picture(std::string path) {
    try {
        surface().set_picture(services().load_picture(path));
    } catch (const HostError& e) {
        message("Error VentanasGlaucia : " + e.description(), MsgBoxIcon::None, "");
    }
}

void formulario::set_toggle(Element& holder, const char* tooltip) {
    m_parts.size_toggle.set_picture(holder.picture());
    m_parts.size_toggle.set_tooltip(tooltip);
}

void formulario::set_alto2(std::int32_t v) {
    Parts& p = m_parts;
    try {
        m_alto2 = v;
        if (v == 0) {
            p.size_toggle.set_picture(p.toggle_off.picture());
            p.size_toggle.set_enabled(false);
        } else {
            p.size_toggle.set_enabled(true);
            if (v > m_alto1)
                set_toggle(p.grow, "Muestra más Opciones");
            else
                set_toggle(p.shrink, "Oculta Opciones");
        }
    } catch (const HostError&) {
        message("Zandor Fellamir - Vantanitas Glaucia: Error al poner Altura 2 ",
                MsgBoxIcon::Critical, "Zandor Fellamir - Vantanitas Glaucia:");
    }
}

// The size toggle: raises Tamano, then moves the frame and its parent form to the other height,
// keeping the form on the screen. The picture for the next click compares the heights as they
// are once the event and the change of height are over: a handler may have written alto2. No
// trap: a failure goes to the caller.
void formulario::toggle_click() {
    Parts& p = m_parts;
    if (m_alto2 == 0) return;
    if (double(height_twips()) == double(m_alto1)) {
        Variant altura2[] = {Variant(True)};
        raise_event(kEvTamano, altura2);
        set_size_twips(width_twips(), float(m_alto2));
        ObjectRef form = parent();
        form->let("Height", m_alto2);
        if (m_alto2 > m_alto1)
            set_toggle(p.shrink, "Oculta Opciones");
        else
            set_toggle(p.grow, "Muestra más Opciones");
        const double top = form->get("Top").to_double();
        if (top + double(height_twips()) > double(services().screen_height_twips()))
            form->let("Top",
                      double(services().screen_height_twips()) - (double(height_twips()) + 260));
    } else {
        Variant altura2[] = {Variant(False)};
        raise_event(kEvTamano, altura2);
        set_size_twips(width_twips(), float(m_alto1));
        parent()->let("Height", m_alto1);
        if (m_alto2 > m_alto1)
            set_toggle(p.grow, "Muestra más Opciones");
        else
            set_toggle(p.shrink, "Oculta Opciones");
    }
    if (!width_laid_out(width_twips())) RecortarFormulario();
}

void formulario::PonerAltura2() {
    if (double(height_twips()) == double(m_alto1)) toggle_click();
}

void formulario::PonerAltura1() {
    if (double(height_twips()) == double(m_alto2)) toggle_click();
}

void formulario::set_BasedatosVisible(VBool v) {
    try {
        m_basedatos_visible = v;
        Element::HeldChanges held(surface());
        for (int n = 3; n >= 0; --n) {
            Element& button = *m_parts.record_buttons[std::size_t(n)];
            button.set_visible(bool(v));
            button.set_left(m_parts.close_button.left() - float(n + 1) * button.width() + 25 - 150);
        }
    } catch (const HostError&) {
    }
}

void formulario::set_VerPeli(VBool v) {
    m_ver_peli = v;
    m_parts.panel.set_visible(bool(v));
}

void formulario::set_ColordeFondo(std::int32_t rrggbb) {
    try {
        const std::int32_t colour = host_colour_of_rrggbb(rrggbb);
        if (colour < 0) return;
        m_parts.panel.set_back_color(colour);
    } catch (const HostError&) {
    }
}

void formulario::VerPeliRemote() {
    SevelaPeliRemote = True;
    set_Movie(m_peliremote);
}

void formulario::on_key_down(std::int16_t&, std::int16_t&) {
    services().beep();
}
void formulario::on_key_up(std::int16_t&, std::int16_t&) {
    services().beep();
}
void formulario::on_key_press(std::int16_t&) {
    services().beep();
}

void formulario::describe_accessible(AccessibleNode& node, const AccessibleView& view) {
    node.role = AccessibleRole::Grouping;
    node.name = m_titulo;
    node.names_window = true;
    node.children.clear();
    // Named by the tool tip where the skin gives one (the toggle's says what it does), else by
    // the piece's own name: the close button has neither tool tip nor caption.
    const auto button = [&](Element& piece) {
        if (!piece.picture()) return;
        auto n = describe_element(piece, view);
        if (!n) return;
        n->role = AccessibleRole::PushButton;
        n->name = !piece.tooltip().empty()   ? piece.tooltip()
                  : !piece.caption().empty() ? caption_text(piece.caption())
                                             : piece.name();
        n->press = click_action(piece);
        node.children.push_back(std::move(*n));
    };
    button(m_parts.close_button);
    button(m_parts.size_toggle);
    // The record buttons do nothing of their own: pictures that their tool tips name.
    for (Element* record : m_parts.record_buttons)
        if (auto n = describe_element(*record, view)) {
            n->name = record->tooltip();
            node.children.push_back(std::move(*n));
        }
}

void formulario::element_event(Element& element, std::string_view event, std::span<Variant> args) {
    Parts& p = m_parts;
    if (&element == &p.close_button) {
        if (equals_ignore_case(event, "MouseDown"))
            PintarBoton(p.close_button, 2);
        else if (equals_ignore_case(event, "MouseUp"))
            PintarBoton(p.close_button, 1);
        else if (equals_ignore_case(event, "Click"))
            close_click("Error Cerrar_click: ");
        else if (equals_ignore_case(event, "DblClick"))
            close_click("Error Cerrar_Dblclick: ");
    } else if (&element == &p.size_toggle) {
        if (equals_ignore_case(event, "MouseDown"))
            p.size_toggle.set_picture(p.size_toggle.picture() == p.shrink.picture()
                                          ? p.shrink_pressed.picture()
                                          : p.grow_pressed.picture());
        else if (equals_ignore_case(event, "MouseUp"))
            p.size_toggle.set_picture(p.size_toggle.picture() == p.shrink_pressed.picture()
                                          ? p.shrink.picture()
                                          : p.grow.picture());
        else if (equals_ignore_case(event, "Click"))
            toggle_click();
    } else if (&element == &p.title_bar ||
               (element.name() == "Label1" && element.parent() == &surface())) {
        // Only the left button alone drags (not with another one held as well).
        if (equals_ignore_case(event, "MouseMove") && !args.empty() && args[0].to_integer() == 1)
            drag_window(PadreHwnd);
        else if (equals_ignore_case(event, "DblClick") && &element != &p.title_bar)
            raise_event(kEvMinimizate, {});
    }
}

}  // namespace lustrin
