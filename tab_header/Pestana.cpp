#include "tab_header/Pestana.h"

#include <algorithm>

#include "hosting/Accessible.h"
#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "tab_header/PestanasLustrin.h"

namespace lustrin {

namespace {

// Key codes of the arrow keys that the header reports.
constexpr std::int16_t KeyLeft = 37;
constexpr std::int16_t KeyRight = 39;

// How far the frames reach past the left edge of the right piece, in twips: 130 past the
// control's own edge, which clips them.
constexpr float FrameReach = 250;

}  // namespace

Dispatch<Pestana> Pestana::make_table() {
    using P = Pestana;
    return Dispatch<Pestana>("_Pestana", "__Pestana")
        .field<&P::LeyendaInt>("LeyendaInt", P::kLeyendaInt)
        .property_let<&P::set_ColorLeyenda>("ColorLeyenda", P::kColorLeyenda)
        .property_let<&P::set_Activa>("Activa", P::kActiva)
        .property_let<&P::set_Leyenda>("Leyenda", P::kLeyenda)
        .property_let<&P::set_IconoON>("IconoON", P::kIconoON)
        .property_let<&P::set_IconoOff>("IconoOff", P::kIconoOff)
        .event("TeclaPulsada", P::kTeclaPulsada, {ParamInfo{"Direccion", VarType::String, true}});
}

Pestana::Pestana() : m_parts(load_parts()) {}

Pestana::Parts Pestana::load_parts() {
    load_layout(pestanas::ResourceId, pestanas::PestanaLayout);
    return Parts{child("FrameActiva"),    child("Caption"),         child("Derecha"),
                 child("IconoONPicture"), child("Centro"),          child("Izquierda"),
                 child("FrameOff"),       child("IconoOffPicture"), child("Caption1"),
                 child("Derechaoff"),     child("CentroOff")};
}

void Pestana::set_ColorLeyenda(std::int32_t colour) {
    m_parts.caption.set_fore_color(colour);
    m_parts.caption_off.set_fore_color(colour);
}

// The inactive look takes the bitwise complement of the Boolean, which for True (-1) and False
// (0) is the other one.
void Pestana::set_Activa(VBool active) {
    m_parts.frame_off.set_visible(bool(VBool::from_raw(std::int16_t(~active.raw))));
    m_parts.frame_on.set_visible(bool(active));
}

void Pestana::set_Leyenda(std::string text) {
    LeyendaInt = text;
    m_parts.caption.set_caption(text);
    m_parts.caption_off.set_caption(text);
    // Six pixels a character, the product taken in 32 bits as a Long would be.
    const std::int64_t px = std::int64_t(character_count(text)) * 6;
    if (px > INT32_MAX) throw HostError(err::Overflow);
    m_parts.caption.set_width(float(double(services().twips_per_pixel_x()) * double(px)));
    m_parts.caption_off.set_width(m_parts.caption.width());
    // The host answers with Resize, which lays the pieces out over the new width.
    set_size_twips(m_parts.caption.width() + m_parts.left.width() + m_parts.right.width(),
                   height_twips());
}

void Pestana::set_IconoON(std::string path) {
    load_icon(m_parts.icon_on, path);
}

void Pestana::set_IconoOff(std::string path) {
    load_icon(m_parts.icon_off, path);
}

// Traps every error of the runtime: the user is told, the icon keeps its picture and the setter
// returns normally. Both icons are reported with the same words.
void Pestana::load_icon(Element& icon, const std::string& path) {
    try {
        icon.set_picture(services().load_picture(path));
    } catch (const HostError&) {
        services().message_box("No se ha encontrado el fichero " + path + " para icono ON ",
                               MsgBoxIcon::Critical, {});
    }
}

// v is the width left of the right piece, never negative; the right pieces end at the control's
// right edge and the centres run on under them. Heights and captions are not touched.
void Pestana::on_resize() {
    const float v = std::max(width_twips() - m_parts.right.width(), 0.0f);
    m_parts.centre.set_width(v);
    m_parts.right.set_left(v);
    m_parts.right.zorder(0);
    m_parts.centre_off.set_width(v);
    m_parts.frame_off.set_width(v + FrameReach);
    m_parts.frame_on.set_width(m_parts.frame_off.width());
    // Placed from the active right piece's width, not its own.
    m_parts.right_off.set_left(v);
}

// With key preview on (the layout's), keys that reach a child element come here first. Other keys
// and the shift state are ignored.
void Pestana::on_key_down(std::int16_t& key_code, std::int16_t&) {
    if (key_code == KeyLeft) raise_TeclaPulsada("Izquierda");
    if (key_code == KeyRight) raise_TeclaPulsada("Derecha");
}

// The caption keeps the blanks that widen the tab; a screen reader says the words.
void Pestana::describe_accessible(AccessibleNode& node, const AccessibleView&) {
    node.role = AccessibleRole::PageTab;
    node.name = trim(m_parts.caption.caption());
    node.states |= AccessibleSelectable;
    if (m_parts.frame_on.visible()) node.states |= AccessibleSelected;
    node.children.clear();
}

// The argument goes by reference; what a handler writes into it is not read back.
void Pestana::raise_TeclaPulsada(const char* direction) {
    Variant argument{std::string(direction)};
    raise_event(kTeclaPulsada, std::span<Variant>(&argument, 1));
}

}  // namespace lustrin
