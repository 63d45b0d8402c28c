#include "progress_bar/Progreso.h"

#include <cmath>

#include "hosting/Accessible.h"
#include "hosting/Dispatch.h"
#include "hosting/HostError.h"
#include "hosting/PictureClip.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/Variant.h"
#include "progress_bar/Faldren.h"

namespace lustrin {

namespace {

// A 32-bit result of arithmetic done wider; error 6 when it does not fit.
std::int32_t fit_long(std::int64_t value) {
    if (value < INT32_MIN || value > INT32_MAX) throw HostError(err::Overflow);
    return std::int32_t(value);
}

// A let by DISPID, late-bound as a host makes it.
void let_member(Object& object, DispId id, Variant value) {
    object.invoke(id, Call::Let, std::span<Variant>(&value, 1));
}

}  // namespace

Dispatch<Progreso> Progreso::make_table() {
    using P = Progreso;
    return Dispatch<Progreso>("_Progreso", "__Progreso")
        .field<&P::MostrarPorcentaje>("MostrarPorcentaje", P::kMostrarPorcentaje)
        .property<&P::Max, &P::set_Max>("Max", P::kMax)
        .property<&P::Value, &P::set_Value>("Value", P::kValue)
        .property<&P::Value, &P::set_valor>("valor", P::kValor)
        .method<&P::UserControl_Initialize>("UserControl_Initialize", P::kUserControlInitialize);
}

Progreso::Progreso() : m_parts(load_parts()), m_cover_rest(m_parts.cover.left()) {}

Progreso::Parts Progreso::load_parts() {
    load_layout(faldren::ResourceId, faldren::ProgresoLayout);
    return Parts{child_object("Recorte"), child("Picture1"), child("Image1"), child("grafico(3)"),
                 child("Caption")};
}

// Value and UserControl_Initialize run the value change through the interface, so its failure
// reaches their caller as it stands.
void Progreso::set_Value(std::int32_t n) {
    let_member(*this, kValor, n);
}

// Every figure is computed before anything moves, so that a change that overflows leaves the
// cover, the caption and Value as they were (only Max may have become 100).
void Progreso::change_value(std::int32_t n) {
    if (m_max == 0) m_max = 100;
    const float cover_left = cover_place(cover_offset(n));
    std::string text = caption_text(n);
    m_parts.cover.set_left(cover_left);
    m_parts.caption.set_caption(std::move(text));
    m_value = n;
    services().yield();
}

void Progreso::UserControl_Initialize() {
    cut_fill();
    let_member(*this, kValor, std::int32_t(0));
}

void Progreso::on_initialize() {
    UserControl_Initialize();
}

// The fill and the cover reach past the track's right edge; the track clips them.
void Progreso::on_resize() {
    const float width = width_twips();
    m_parts.fill.set_width(width + 300);
    m_parts.cover.set_width(m_parts.fill.width() + 300);
    // The track sits on the control's pixel-scaled surface.
    m_parts.track.set_width(double_to_single(double(width) / services().twips_per_pixel_x()));
}

// Only releases over the control's own surface come here (below the track when the control is
// taller than it); those over the track are events of its elements, which the control ignores.
void Progreso::on_mouse_up(std::int16_t, std::int16_t, float, float) {
    invoke(kUserControlInitialize, Call::Method, {});
}

// Max is 0 only before the first value change, which makes it 100.
void Progreso::describe_accessible(AccessibleNode& node, const AccessibleView&) {
    node.role = AccessibleRole::ProgressBar;
    node.value = trim(m_parts.caption.caption());
    node.range = AccessibleRange{double(m_value), 0, double(m_max == 0 ? 100 : m_max)};
    node.children.clear();
}

// The fill is a 4 x 15 px slice of the strip's middle piece, which Image1 stretches over its box.
void Progreso::cut_fill() {
    let_member(m_parts.strip, PictureClip::kClipX, std::int16_t(15));
    let_member(m_parts.strip, PictureClip::kClipY, std::int16_t(0));
    let_member(m_parts.strip, PictureClip::kClipHeight, std::int16_t(15));
    let_member(m_parts.strip, PictureClip::kClipWidth, std::int16_t(4));
    m_parts.fill.set_picture(m_parts.strip.invoke(PictureClip::kClip, Call::Get, {}).to_picture());
}

// In twips: 0 where the cover first uncovers a pixel of fill (its left edge at 150), and W - 830
// at n = Max, which puts the cover's left edge at W - 680. Negative before the bar starts.
std::int32_t Progreso::cover_offset(std::int32_t n) const {
    return round_to_long((double(width_twips()) - 730) * n / m_max - 100);
}

// Until the fill reaches its first pixel (a negative offset) the cover stands where a fresh bar
// has it, over the left cap; a drop from a large value to a small one goes back there too.
float Progreso::cover_place(std::int32_t offset) const {
    if (offset < 0) return m_cover_rest;
    return float(fit_long(std::int64_t(offset) + 150));
}

// " 50" for the plain value; " 66%" or "-34%" for the percentage, which is floored, not
// truncated, from a 32-bit n * 100.
std::string Progreso::caption_text(std::int32_t n) const {
    if (!MostrarPorcentaje) return number_text(n);
    const double percent = std::floor(double(fit_long(std::int64_t(n) * 100)) / m_max);
    return number_text(percent) + "%";
}

}  // namespace lustrin
