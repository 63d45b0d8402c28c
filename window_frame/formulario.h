#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/UserControl.h"

namespace lustrin {

// The window frame: a skin laid over a borderless form that paints its title bar, corners,
// edges and bottom bar from small pieces cut out of picture strips, keeps a close button, a
// two-height size toggle, a title with a shadow, four record buttons and an inner panel, and
// drives its parent form. It persists nothing; every value lives as long as the instance.
class formulario : public Dispatched<formulario, UserControl> {
public:
    // DISPIDs of _formulario, in the order of its slots. A property that is both read and written
    // has one DISPID for both, in the slot where it first appears.
    enum : DispId {
        kPadreHwnd = 1,
        kPadreHdc,
        kAncho2,
        kSevelaPeliRemote,
        kMovie,
        kPeliremote,
        kPelilocal,
        kVerPeliRemote,
        kVerPeli,
        kTitulo,
        kDibujoactivo,
        kAlto2,
        kDibujoNoActivo,
        kMueveFormulario,
        kRefresh,
        kActiva,
        kPicture,
        kPonerAltura2,
        kPonerAltura1,
        kUserControlResize,
        kBotonCerrar,
        kRewind,
        kLooping,
        kBasedatosVisible,
        kColordeFondo,
    };
    // Events of __formulario, by number.
    enum : DispId {
        kEvClick = 1,
        kEvMouseDown,
        kEvMouseUp,
        kEvMouseMove,
        kEvQuieroMoverFormulario,
        kEvQuieroCambiarteTamano,
        kEvBotonCerrarclick,
        kEvTamano,
        kEvMinimizate,
        kEvNoseVelaPeliRemote,
    };

    formulario();

    // The interface _formulario, bound to the members below; Dispatched builds it once.
    static Dispatch<formulario> make_table();

    // Public fields: the parent window's handles, filled at Show, and two values that the frame
    // only sets.
    std::int32_t PadreHwnd = 0;
    std::int32_t PadreHdc = 0;
    std::int32_t Ancho2 = 0;
    VBool SevelaPeliRemote = False;

    // The movie members: sources are stored, the rest is accepted and ignored.
    void set_Movie(std::string) {}
    std::string Movie() const { return {}; }
    void set_Peliremote(std::string s) { m_peliremote = std::move(s); }
    std::string Peliremote() const { return m_peliremote; }
    void set_Pelilocal(std::string s) { m_pelilocal = std::move(s); }
    std::string Pelilocal() const { return m_pelilocal; }
    void VerPeliRemote();
    void Rewind(VBool) {}
    void set_Looping(VBool) {}
    VBool Looping() const { return False; }

    // The inner panel.
    void set_VerPeli(VBool v);
    VBool VerPeli() const { return m_ver_peli; }
    void set_ColordeFondo(std::int32_t rrggbb);

    void set_Titulo(std::string s);
    std::string Titulo() const { return m_titulo; }
    void set_Dibujoactivo(std::string path);
    void set_DibujoNoActivo(std::string path);
    void set_Picture(std::string path);
    void set_alto2(std::int32_t v);
    void MueveFormulario(std::int32_t hwnd);
    void Refresh();
    void Activa(VBool valor);
    void PonerAltura2();
    void PonerAltura1();
    void UserControl_Resize();
    void set_BotonCerrar(VBool v);
    VBool BotonCerrar() const { return m_boton_cerrar; }
    void set_BasedatosVisible(VBool v);
    VBool BasedatosVisible() const { return m_basedatos_visible; }

    void on_initialize() override;
    void on_resize() override;
    void on_show() override;
    void on_got_focus() override;
    void on_key_down(std::int16_t& key_code, std::int16_t& shift) override;
    void on_key_up(std::int16_t& key_code, std::int16_t& shift) override;
    void on_key_press(std::int16_t& key_ascii) override;
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override;
    // A grouping named by the title, which names the window too, holding the close button and
    // the size toggle, each pressed as a click presses it, and the record buttons that show.
    void describe_accessible(AccessibleNode& node, const AccessibleView& view) override;

    // The panel's colour from a value read as 0xRRGGBB, in the host's 0x00BBGGRR; -1 when the
    // value is negative (the write then changes nothing). The same as subtracting 65536 and
    // then 256 while they fit, with red stopping at 255.
    static constexpr std::int32_t host_colour_of_rrggbb(std::int32_t v) {
        if (v < 0) return -1;
        const std::int32_t red = v / 65536 < 255 ? v / 65536 : 255;
        const std::int32_t rest = v % 65536;
        return red + 256 * (rest / 256) + 65536 * (rest % 256);
    }

private:
    // The elements that the behaviour touches, found once by name.
    struct Parts {
        Object& strip;           // recorte: the frame strip in use, cut into the eight pieces
        Object& active_strip;    // RecorteActivo
        Object& inactive_strip;  // RecorteNoActivo
        Object& close_strip;     // Botones
        Object& record_strip;    // Opciones(0)
        Element& top_left;       // Esquina1
        Element& title_start;    // InicioBarra
        Element& title_bar;      // Superior
        Element& title_end;      // Finalmenu
        Element& close_button;   // Cerrar
        Element& top_right;      // Esquina2
        Element& left_edge;      // izquierda
        Element& right_edge;     // derecha
        Element& bottom_left;    // Esquina3
        Element& bottom_edge;    // Inferior
        Element& size_toggle;    // Tamano
        Element& bottom_right;   // Esquina4
        // Hidden, they hold the size toggle's pictures: to the taller height, to the shorter
        // one, switched off, and the two pressed.
        Element& grow;                           // Grande
        Element& shrink;                         // Pequeno
        Element& toggle_off;                     // TamanoFantasma
        Element& shrink_pressed;                 // Pequenoon
        Element& grow_pressed;                   // GrandeOn
        std::array<Element*, 3> titles;          // Label1(0) .. Label1(2): the title, its shadows
        std::array<Element*, 4> record_buttons;  // Basedatos(0) .. Basedatos(3)
        Element& panel;                          // peli
    };
    Parts load_parts();

    void Ponergraficos();
    void layout_pass();
    bool width_laid_out(float w) const;
    bool height_laid_out(float h) const;
    void copy_title();
    void toggle_click();
    void PintarBoton(Element& image, std::int16_t state);
    void RecortarFormulario();
    void drag_window(std::int32_t hwnd);
    void close_click(const char* message);
    void set_toggle(Element& holder, const char* tooltip);
    ObjectRef parent() const;

    Parts m_parts;
    std::int32_t m_alto1 = 0;
    std::int32_t m_alto2 = 0;
    std::int32_t m_ultimo_ancho = 0;
    std::int32_t m_ultimo_alto = 0;
    bool m_laid_out = false;  // whether the remembered size is that of a completed pass
    std::string m_titulo;
    VBool m_boton_cerrar = False;
    std::string m_ruta_activo;
    std::string m_ruta_no_activo;
    VBool m_basedatos_visible = False;
    VBool m_ver_peli = False;
    std::string m_peliremote;
    std::string m_pelilocal;
};

}  // namespace lustrin
