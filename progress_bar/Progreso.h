#pragma once

#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/UserControl.h"

namespace lustrin {

// A horizontal progress bar: a track holding a fixed left cap, a stretched fill and a sliding
// cover that carries the right cap and the caption. Moving the bar means moving the cover.
// State lives in memory only; every failure reaches the caller as the runtime's error.
class Progreso : public Dispatched<Progreso, UserControl> {
public:
    // DISPIDs of the interface _Progreso. Value is the default member.
    enum : DispId {
        kValue = DispIdValue,
        kMostrarPorcentaje = 1,
        kMax = 2,
        kValor = 3,
        kUserControlInitialize = 4,
    };

    Progreso();

    // The interface _Progreso, bound to the members below; Dispatched builds it once.
    static Dispatch<Progreso> make_table();

    // The caption shows the percentage when True, the plain value when False; read at each
    // value change.
    VBool MostrarPorcentaje = False;

    // 0 means "not set": the next value change makes it 100.
    std::int32_t Max() const { return m_max; }
    void set_Max(std::int32_t max) { m_max = max; }
    std::int32_t Value() const { return m_value; }
    void set_Value(std::int32_t n);
    // The value change: moves the cover, rewrites the caption, stores n, then yields to the
    // host. Error 6 when the offset, the cover's place or the percentage does not fit 32 bits;
    // then nothing has moved and Value is unchanged. The current value returns at once, here in
    // the header, so that a host setting it on every pass of a loop pays for a compare only.
    void set_valor(std::int32_t n) {
        if (n != m_value) change_value(n);
    }
    void UserControl_Initialize();

    void on_initialize() override;
    void on_resize() override;
    void on_mouse_up(std::int16_t button, std::int16_t shift, float x, float y) override;
    // A progress bar: its value within 0 to Max, and its caption as the value's text.
    void describe_accessible(AccessibleNode& node, const AccessibleView& view) override;

private:
    // The elements that the behaviour touches, found once by name.
    struct Parts {
        Object& strip;     // Recorte
        Element& track;    // Picture1
        Element& fill;     // Image1
        Element& cover;    // grafico(3)
        Element& caption;  // Caption, inside the cover
    };
    Parts load_parts();

    void change_value(std::int32_t n);
    void cut_fill();
    std::int32_t cover_offset(std::int32_t n) const;
    float cover_place(std::int32_t offset) const;
    std::string caption_text(std::int32_t n) const;

    Parts m_parts;
    float m_cover_rest;  // the cover's designed left edge, twips: its place before the fill starts
    std::int32_t m_max = 0;
    std::int32_t m_value = 0;
};

}  // namespace lustrin
