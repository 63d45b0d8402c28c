#pragma once

#include <cstdint>
#include <string>

#include "hosting/Dispatch.h"
#include "hosting/UserControl.h"

namespace lustrin {

// One tab of a tab row: an active and an inactive look, each a frame holding a left piece, a
// stretched centre, a right piece, an icon and a caption. The caption sets the tab's width; the
// left and right arrow keys are reported as TeclaPulsada. Apart from LeyendaInt the state lives in
// the child elements; nothing is persisted. Only the icon setters trap errors.
class Pestana : public Dispatched<Pestana, UserControl> {
public:
    // DISPIDs of the interface _Pestana, in slot order.
    enum : DispId {
        kLeyendaInt = 1,
        kColorLeyenda = 2,
        kActiva = 3,
        kLeyenda = 4,
        kIconoON = 5,
        kIconoOff = 6,
    };
    // Events of __Pestana.
    enum : DispId { kTeclaPulsada = 1 };

    Pestana();

    // The interface _Pestana, bound to the members below; Dispatched builds it once.
    static Dispatch<Pestana> make_table();

    // The caption text last given through Leyenda, or whatever a caller stores here; storing
    // changes nothing on screen.
    std::string LeyendaInt;

    void set_ColorLeyenda(std::int32_t colour);
    // True shows the active look, False the inactive one.
    void set_Activa(VBool active);
    // Sets both captions and makes the header as wide as the caption needs: six pixels a
    // character, plus the end pieces.
    void set_Leyenda(std::string text);
    // Load an icon from an image file; a file that cannot be loaded is reported in a message box
    // and the icon keeps its picture.
    void set_IconoON(std::string path);
    void set_IconoOff(std::string path);

    void on_resize() override;
    void on_key_down(std::int16_t& key_code, std::int16_t& shift) override;
    // A page tab named by its caption, selected while it shows its active look.
    void describe_accessible(AccessibleNode& node, const AccessibleView& view) override;

private:
    // The elements that the behaviour touches, found once by name.
    struct Parts {
        Element& frame_on;     // FrameActiva
        Element& caption;      // Caption
        Element& right;        // Derecha
        Element& icon_on;      // IconoONPicture
        Element& centre;       // Centro
        Element& left;         // Izquierda
        Element& frame_off;    // FrameOff
        Element& icon_off;     // IconoOffPicture
        Element& caption_off;  // Caption1
        Element& right_off;    // Derechaoff
        Element& centre_off;   // CentroOff
    };
    Parts load_parts();
    void load_icon(Element& icon, const std::string& path);
    void raise_TeclaPulsada(const char* direction);

    Parts m_parts;
};

}  // namespace lustrin
