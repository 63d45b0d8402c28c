#pragma once

#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/ElementArray.h"
#include "hosting/UserControl.h"
#include "tab_container/Tirrabel.h"

namespace lustrin {

// A tab container: a row of Pestana headers over a content panel. One tab is active; each change
// of the active tab tells the host which tab is left and which is entered, and brings the host's
// controls tagged with the entered tab's number to the front. Tabs are numbered from 1; the
// headers are the element array Pestana, header 1 from the layout, the others created through the
// registry as the tab count grows. The tabs, their names, the active tab and the colours are kept
// in the host's property bag.
class Solapa : public Dispatched<Solapa, UserControl> {
public:
    // DISPIDs of the interface _Solapa, in slot order.
    enum : DispId {
        kPestanaVisible = 1,
        kPestanaEsvisible,
        kVerPelicula,
        kPeliculaFondo,
        kSolapaActiva,
        kNombreSolapa,
        kEnabled,
        kSolapa,
        kNombreMarco,
        kcolorfondo,
        kcolorBorde,
    };
    // Events of __Solapa.
    enum : DispId { kMostrarFrameSolapa = 1, kOcultarFrameSolapa, kClick, kInicializado };

    Solapa();
    ~Solapa() override;

    std::vector<std::string> property_pages() const override {
        return {std::string(tirrabel::PropiedadesProgId)};
    }

    // The interface _Solapa, bound to the members below; Dispatched builds it once.
    static Dispatch<Solapa> make_table();

    // Shows or hides one header; no other header moves. A header that does not exist: nothing.
    void PestanaVisible(std::int16_t& index, VBool& Valor);
    // False for a header that does not exist.
    VBool PestanaEsvisible(std::int16_t& index);
    VBool VerPelicula() const { return m_movie; }
    void set_VerPelicula(VBool v) { m_movie = v; }
    // Takes a text and keeps nothing.
    std::string PeliculaFondo() const { return {}; }
    void set_PeliculaFondo(std::string) {}
    std::int16_t SolapaActiva() const { return m_active; }
    // Switches to tab n; every step that fails is skipped, and nothing is reported.
    void set_SolapaActiva(std::int16_t n);
    // Names tab Numero and closes up the headers after it behind its new width.
    void NombreSolapa(std::string& Nombre, std::int16_t& Numero);
    VBool Enabled() const { return m_enabled; }
    void set_Enabled(VBool v);
    // The tab count: creates or destroys headers.
    void set_Solapa(std::int16_t n);
    // A host frame (or Nothing), kept and used for nothing else.
    void set_NombreMarco(ObjectRef frame);
    void set_colorfondo(std::int32_t colour);
    void set_colorBorde(std::int32_t colour);

    void on_initialize() override;
    void on_read_properties(PropertyBag& bag) override;
    void on_write_properties(PropertyBag& bag) override;
    void on_resize() override;
    void on_show() override;
    // The host's Ctrl+Tab: the next tab (`delta` 1) or the one before (-1) through SolapaActiva,
    // round from the last to the first, past tabs whose header is hidden.
    bool step_page(int delta) override;
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override;
    // A page tab list of the visible headers, the active one selected; pressing a header switches
    // to its tab as setting SolapaActiva does.
    void describe_accessible(AccessibleNode& node, const AccessibleView& view) override;

private:
    // The elements that the behaviour touches, found once by name; the headers go through the
    // array, since they come and go.
    struct Parts {
        Element& bar_frame;  // SuperiorFrame
        Element& bar_left;   // InicioBarra
        Element& bar_right;  // FinalBarra
        Element& bar;        // Superior
        Element& panel;      // Contenedor(0)
        Element& back;       // Contenedor(1), which carries the background colour
        Element& border;     // Recuadro
    };
    Parts load_parts();

    // Header i; error 340 when it does not exist.
    Element& header(std::int16_t i) const { return m_headers.item(i); }
    void activate(std::int16_t& n);
    // Sets the caption of one tab and tells the form that its name changed.
    void name_tab(const std::string& name, std::int16_t tab);
    // Makes headers first to last visible, each 5 twips behind the one before it.
    void close_up(int first, int last);
    void bring_tagged_controls_to_front();
    void raise_tab_event(DispId event, std::int16_t& tab);
    void key_pressed(const std::string& direction);

    Parts m_parts;
    ElementArray m_headers;
    std::int16_t m_count = 1;
    std::int16_t m_active = 1;
    VBool m_enabled = False;  // Initialize makes it True through its let
    std::int32_t m_back_colour = 0xFFFFFF;
    std::int32_t m_border_colour = 0x808080;
    ObjectRef m_frame;
    VBool m_movie = False;
    bool m_busy = false;
};

}  // namespace lustrin
