#pragma once

// The fixture of the tests of the Qt realisation: an application object, a control that writes
// down the host calls it hears, forms and elements made in a line, a form with one element of
// each kind, and form windows driven by synthetic input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/Services.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/FormWindow.h"
#include "testing/FakeServices.h"

namespace lustrin::qt {

// Fonts and windows need an application object. Only these tests make one, on first use, and it
// lives to the end of the program so that later tests of the same program can use it too.
inline void ensure_application() {
    static QApplication* app = nullptr;
    if (app || QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "hosting_tests";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

// A user control with nothing but its surface, that writes down the host calls it hears.
class RecordingControl : public UserControl {
public:
    const TypeInfo& type_info() const override {
        static const TypeInfo info("RecordingControl", "RecordingControlEvents");
        return info;
    }
    Variant invoke(DispId, Call, std::span<Variant>) override {
        throw HostError(err::NotSupported);
    }
    using Object::invoke;

    void on_mouse_down(std::int16_t b, std::int16_t s, float x, float y) override {
        mouse("MouseDown", b, s, x, y);
    }
    void on_mouse_up(std::int16_t b, std::int16_t s, float x, float y) override {
        mouse("MouseUp", b, s, x, y);
    }
    void on_click() override {
        calls.push_back("Click");
        if (fail_on_click) throw HostError(err::InvalidPropertyValue, "Invalid property value");
    }
    void on_dbl_click() override { calls.push_back("DblClick"); }
    void on_got_focus() override { calls.push_back("GotFocus"); }
    void on_key_down(std::int16_t& code, std::int16_t& shift) override {
        calls.push_back("KeyDown " + std::to_string(code) + " " + std::to_string(shift));
    }
    void on_key_press(std::int16_t& ascii) override {
        calls.push_back("KeyPress " + std::to_string(ascii));
    }
    void on_key_up(std::int16_t& code, std::int16_t& shift) override {
        calls.push_back("KeyUp " + std::to_string(code) + " " + std::to_string(shift));
    }
    void element_event(Element& element, std::string_view event, std::span<Variant> args) override {
        std::string line = element.display_name() + " " + std::string(event);
        for (const Variant& a : args) line += " " + a.to_string();
        calls.push_back(line);
    }

    std::vector<std::string> calls;
    bool fail_on_click = false;

private:
    void mouse(const char* what, std::int16_t b, std::int16_t s, float x, float y) {
        calls.push_back(std::string(what) + " " + std::to_string(b) + " " + std::to_string(s) +
                        " " + Variant(x).to_string() + " " + Variant(y).to_string());
    }
};

inline constexpr QRgb kFormBack = 0xFFE6ECF2;

inline std::int32_t host(QRgb c) {
    return rgb(qRed(c), qGreen(c), qBlue(c));
}

inline PictureRef solid(int px_width, int px_height, QRgb argb) {
    return std::make_shared<const Picture>(px_width, px_height, std::uint32_t(argb));
}

inline Placement place(float left, float top, float width, float height) {
    Placement p;
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    return p;
}

inline std::shared_ptr<HostForm> make_form(float width_twips, float height_twips) {
    auto form = std::make_shared<HostForm>("Form1");
    form->set_width(width_twips);
    form->set_height(height_twips);
    form->client().set_back_color(host(kFormBack));
    return form;
}

// A child of `parent`, placed in the parent's scale.
inline Element& add(Element& parent, ElementKind kind, const std::string& name, float left,
                    float top, float width, float height) {
    Element& e = parent.add_child(std::make_shared<Element>(kind, name));
    e.move(left, top, width, height);
    return e;
}

inline Element& add_box(Element& parent, const std::string& name, float left, float top,
                        float width, float height, QRgb back, ScaleMode scale = ScaleMode::Pixels) {
    Element& box = add(parent, ElementKind::PictureBox, name, left, top, width, height);
    box.set_back_color(host(back));
    box.set_scale_mode(scale);
    return box;
}

// The pixels outside `keep` that differ from `color`.
inline int pixels_outside_not(const QImage& image, const QRect& keep, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!keep.contains(x, y) && image.pixel(x, y) != color) ++count;
    return count;
}

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    test::WithFakeServices services;
};

// A picture with a pattern in which any shift, flip or scaling shows.
inline PictureRef pattern(int px_width, int px_height) {
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < px_height; ++y)
        for (int x = 0; x < px_width; ++x)
            argb.push_back(qRgb(x * 255 / (px_width - 1), y * 255 / (px_height - 1),
                                ((x / 4 + y / 4) % 2) ? 0xFF : 0x40));
    return std::make_shared<const Picture>(px_width, px_height, std::move(argb));
}

inline std::shared_ptr<HostForm> demo_form() {
    auto form = make_form(3600, 3000);  // 240 x 200 px
    Element& c = form->client();
    Element& natural = add(c, ElementKind::Image, "natural", 150, 150, 0, 0);
    natural.set_picture(pattern(24, 16));
    Element& halves = add(c, ElementKind::Image, "halves", 600, 150, 120, 60);  // 8 x 4 px
    halves.set_stretch(true);
    halves.set_picture(std::make_shared<const Picture>(
        2, 1, std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    Element& big = add(c, ElementKind::Image, "big", 900, 150, 720, 240);  // 48 x 16 px
    big.set_stretch(true);
    big.set_picture(pattern(12, 4));
    // A half-transparent picture blends over the form.
    add(c, ElementKind::Image, "glass", 1800, 150, 0, 0).set_picture(solid(20, 16, 0x80FF0000));

    Element& label = add(c, ElementKind::Label, "title", 150, 480, 3300, 255);
    label.set_caption("Lustrin 8.25pt MS Sans Serif");
    label.set_back_color(host(0xFFFFFFE1));
    Element& narrow = add(c, ElementKind::Label, "narrow", 150, 780, 3300, 300);
    narrow.set_caption("Arial Narrow 9.75 bold, centred");
    narrow.set_font(Font{"Arial Narrow", 9.75f, true});
    narrow.set_alignment(2);
    narrow.set_transparent(true);
    narrow.set_fore_color(host(0xFF203080));

    // A box of its own pixels: a child image and a label that runs past the box's right edge.
    Element& box = add_box(c, "box", 150, 1140, 2400, 600, 0xFFFFFFFF);  // 160 x 40 px
    box.set_border_style(1);
    add(box, ElementKind::Image, "icon", 4, 4, 0, 0).set_picture(pattern(16, 16));
    Element& clipped = add(box, ElementKind::Label, "clipped", 26, 12, 400, 16);
    clipped.set_caption("A label that its box cuts off at the right edge");
    clipped.set_transparent(true);

    Element& shape = add(c, ElementKind::Shape, "outline", 2700, 1140, 750, 600);
    shape.set_border_color(host(0xFF008000));
    Element& wrapped = add(c, ElementKind::Label, "wrapped", 2730, 1170, 690, 540);
    wrapped.set_caption("Right, wrapped");
    wrapped.set_word_wrap(true);
    wrapped.set_alignment(1);
    wrapped.set_transparent(true);

    Element& button = add(c, ElementKind::Button, "ok", 150, 1860, 1200, 375);
    button.set_caption("OK");
    Element& text = add(c, ElementKind::TextBox, "text", 1500, 1860, 1950, 330);
    text.set_caption("Text box");
    Element& frame = add(c, ElementKind::Frame, "frame", 150, 2310, 1800, 600);
    frame.set_caption("Frame");
    Element& combo = add(c, ElementKind::ComboBox, "combo", 2100, 2310, 1350, 315);
    combo.set_caption("Combo");
    combo.set_back_color(SysWindowBackground);
    add(c, ElementKind::ScrollBar, "scroll", 2100, 2700, 1350, 255);
    return form;
}

// A form window that keeps what it was asked to repaint.
class RecordingWindow : public FormWindow {
public:
    using FormWindow::FormWindow;
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        ++paints;
        FormWindow::paintEvent(event);
    }
};

class FormObserverLog : public FormObserver {
public:
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant> args) override {
        std::string line = element.display_name() + " " + std::string(event);
        for (const Variant& a : args) line += " " + a.to_string();
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

inline void send_mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, modifiers);
    QCoreApplication::sendEvent(&w, &event);
}

inline void click(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    send_mouse(w, QEvent::MouseButtonPress, at, button);
    send_mouse(w, QEvent::MouseButtonRelease, at, button);
}

// Runs the event loop until `done` or a second has passed.
inline bool settle(const std::function<bool()>& done) {
    for (int i = 0; i < 100 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

class FormWindowTest : public RenderTest {};

}  // namespace lustrin::qt
