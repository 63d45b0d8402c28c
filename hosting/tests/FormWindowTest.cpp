#include "hosting/qt/FormWindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/Render.h"
#include "hosting/tests/RenderFixture.h"
#include "testing/TestSupport.h"

namespace lustrin::qt {
namespace {

// What was heard but the focus coming and going, for tests of the pointer: a click on a box or
// a button gives it the focus too, which FocusWindowTest.cpp follows.
std::vector<std::string> without_focus(const std::vector<std::string>& heard) {
    std::vector<std::string> out;
    for (const std::string& line : heard)
        if (!line.ends_with("GotFocus") && !line.ends_with("LostFocus")) out.push_back(line);
    return out;
}

TEST_F(FormWindowTest, PaintsWhatRenderFormRendersAndTakesTheFormsPlace) {
    auto form = demo_form();
    form->set_caption("Demo");
    form->set_left(1500);
    form->set_top(750);
    FormWindow window(form);
    EXPECT_EQ(window.size(), QSize(240, 200));
    EXPECT_EQ(window.pos(), QPoint(100, 50));
    EXPECT_EQ(window.windowTitle(), "Demo");
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Text boxes, combo boxes, scroll bars, buttons and frames are real widgets over the
    // window's own painting, which draws everything else as the screenshot does.
    QRegion widgets;
    for (const char* name : {"ok", "text", "combo", "scroll", "frame"}) {
        Element& e = *form->client().find(name);
        const QWidget* w = window.element_widget(e);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->geometry(), DeviceScale::current().device_box(e)) << name;
        EXPECT_FALSE(w->isHidden()) << name;
        widgets += w->geometry();
    }
    QImage own(window.size(), QImage::Format_ARGB32);
    own.fill(Qt::transparent);
    window.render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage shot = render_form(*form);
    int differ = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!widgets.contains(QPoint(x, y)) && own.pixel(x, y) != shot.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    // A frame's widget paints the frame as the screenshot shows it.
    QWidget& frame = *window.element_widget(*form->client().find("frame"));
    QImage framed(frame.size(), QImage::Format_ARGB32);
    frame.render(&framed, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(framed, shot.copy(frame.geometry()));
    // Under a widget the window shows the container, not the painter's copy of the control.
    const QRect text_box = window.element_widget(*form->client().find("text"))->geometry();
    EXPECT_EQ(own.pixel(text_box.center()), kFormBack);
    form->set_borderless(true);
    form->set_width(1500);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.size(), QSize(100, 200));
}

TEST_F(FormWindowTest, WidgetsInsideAFrameLieOnItsWidgetAndHideAndMoveWithIt) {
    auto form = make_form(3000, 3000);
    Element& frame = form->add_element(ElementKind::Frame, "fra", {150, 150, 1500, 1500, ""});
    Element& button =
        form->add_element(ElementKind::Button, "cmd", {150, 300, 900, 375, "", &frame});
    Element& inner =
        form->add_element(ElementKind::Frame, "inner", {150, 750, 1200, 600, "", &frame});
    Element& text = form->add_element(ElementKind::TextBox, "txt", {60, 150, 900, 300, "", &inner});
    FormWindow window(form);
    QWidget* outer_widget = window.element_widget(frame);
    ASSERT_NE(outer_widget, nullptr);
    ASSERT_NE(window.element_widget(text), nullptr);
    EXPECT_EQ(window.element_widget(button)->parentWidget(), outer_widget);
    EXPECT_EQ(window.element_widget(text)->parentWidget(), window.element_widget(inner));
    const auto place_in_window = [&](const Element& e) {
        const QWidget* w = window.element_widget(e);
        return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
    };
    for (const Element* e : {&frame, &button, &inner, &text})
        EXPECT_EQ(place_in_window(*e), DeviceScale::current().device_box(*e)) << e->name();
    frame.set_visible(false);
    EXPECT_TRUE(outer_widget->isHidden());
    EXPECT_FALSE(window.element_widget(text)->isVisibleTo(&window));
    frame.set_visible(true);
    frame.move(600, 300, 1500, 1500);
    EXPECT_TRUE(window.element_widget(text)->isVisibleTo(&window));
    for (const Element* e : {&frame, &button, &text})
        EXPECT_EQ(place_in_window(*e), DeviceScale::current().device_box(*e)) << e->name();
    // The frame leaves the pointer to the window, which hands it to the element under it.
    FormObserverLog log;
    form->add_observer(&log);
    Element& label = form->add_element(ElementKind::Label, "lbl", {900, 150, 450, 255, "", &frame});
    const QPoint on_label = DeviceScale::current().device_box(label).topLeft() + QPoint(2, 2);
    send_mouse(*outer_widget, QEvent::MouseButtonPress, outer_widget->mapFrom(&window, on_label),
               Qt::LeftButton);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("lbl MouseDown 1 0 ", 0), 0u) << log.lines[0];
    form->remove_observer(&log);
}

TEST_F(FormWindowTest, OverlappingFramesAreStackedAsTheirElements) {
    auto form = make_form(3000, 3000);
    // Listed first, on top; the later ones beneath it, as pages at one place are.
    std::vector<Element*> pages;
    for (const char* name : {"uno", "dos", "tres"})
        pages.push_back(&form->add_element(ElementKind::Frame, name, {150, 150, 1500, 1500, ""}));
    FormWindow window(form);
    const auto top_at = [&](QPoint p) { return window.childAt(p); };
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[0]));
    pages[2]->zorder(0);
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[2]));
    pages[2]->set_visible(false);
    EXPECT_EQ(top_at(QPoint(20, 20)), window.element_widget(*pages[0]));
}

TEST_F(FormWindowTest, AChangeRepaintsOnlyTheElementsOldAndNewArea) {
    auto form = make_form(3000, 3000);
    Element& box = add_box(form->client(), "box", 150, 150, 300, 300, 0xFFFF0000, ScaleMode::Twips);
    RecordingWindow window(form);
    window.show();
    ASSERT_TRUE(settle([&] { return window.paints > 0; })) << "the window was never painted";
    window.painted = QRegion();
    window.paints = 0;
    box.set_left(1500);
    ASSERT_TRUE(settle([&] { return window.paints > 0; }));
    EXPECT_EQ(window.painted, QRegion(10, 10, 20, 20) | QRegion(100, 10, 20, 20));
    // A setting that does not change the element repaints nothing.
    window.painted = QRegion();
    window.paints = 0;
    box.set_left(1500);
    box.set_back_color(box.back_color());
    settle([] { return false; });
    EXPECT_EQ(window.paints, 0);
}

TEST_F(FormWindowTest, AChangeInsideAFrameRepaintsItOnTheFramesWidget) {
    auto form = make_form(3000, 3000);
    Element& frame = form->add_element(ElementKind::Frame, "fra", {150, 150, 1500, 1500, ""});
    frame.set_border_style(0);
    Element& box =
        form->add_element(ElementKind::PictureBox, "pic", {300, 300, 300, 300, "", &frame});
    FormWindow window(form);
    window.show();
    QWidget& panel = *window.element_widget(frame);
    // The frame's paints, as its widget receives them.
    struct Paints : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } paints;
    panel.installEventFilter(&paints);
    ASSERT_TRUE(settle([&] { return !paints.region.isEmpty(); })) << "the frame was never painted";
    paints.region = QRegion();
    box.set_back_color(host(0xFF00FF00));
    ASSERT_TRUE(settle([&] { return !paints.region.isEmpty(); }));
    EXPECT_TRUE(paints.region.contains(QRect(20, 20, 20, 20))) << paints.region.boundingRect().x();
    QImage shown(panel.size(), QImage::Format_ARGB32);
    panel.render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(shown.pixel(30, 30), 0xFF00FF00u);
    panel.removeEventFilter(&paints);
}

TEST_F(FormWindowTest, UnloadingClosesTheWindowAndClosingItUnloads) {
    auto form = make_form(1500, 1500);
    {
        FormWindow window(form);
        window.show();
        form->unload();
        EXPECT_FALSE(window.isVisible());
    }
    auto other = make_form(1500, 1500);
    FormWindow window(other);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(other->unloaded());
}

TEST_F(FormWindowTest, AFormThatTheScaleMadeLargerThanTheLargestIsRefusedAWindow) {
    // 32767 pixels wide at 15 twips a pixel, twice that at 7.5.
    auto form = make_form(32767 * 15, 1500);
    EXPECT_NO_THROW(FormWindow{form});
    services.fake.tpp_x = 7.5f;
    const HostError e = test::thrown_error([&] { FormWindow window(form); });
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
    EXPECT_EQ(
        e.description(),
        "Invalid property value: a form is at most 32767 pixels wide; this one would be 65534");
    // Nothing of the window stays on the form.
    EXPECT_EQ(form->client().observer(), nullptr);
    services.fake.tpp_x = 15;
    FormWindow window(form);
    EXPECT_EQ(window.size(), QSize(32767, 100));
}

// The form's WindowState is its window's state: set, it minimises, maximises and restores the
// window (a hidden one when it is shown); the window manager's changes set it.
TEST_F(FormWindowTest, WindowStateIsTheWindowsStateBothWays) {
    auto form = make_form(1500, 1500);
    form->set_window_state(HostForm::Minimized);
    FormWindow window(form);
    window.show();
    EXPECT_TRUE(window.isMinimized());
    const struct {
        std::int16_t state;
        Qt::WindowStates shown;
    } cases[] = {{HostForm::Normal, Qt::WindowNoState},
                 {HostForm::Maximized, Qt::WindowMaximized},
                 {HostForm::Minimized, Qt::WindowMinimized | Qt::WindowMaximized},
                 {HostForm::Normal, Qt::WindowNoState},
                 {HostForm::Minimized, Qt::WindowMinimized}};
    for (const auto& c : cases) {
        form->set_window_state(c.state);
        EXPECT_EQ(window.windowState(), c.shown) << c.state;
    }
    // As the window manager restores, maximises and minimises it.
    window.showNormal();
    EXPECT_EQ(form->window_state(), HostForm::Normal);
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(form->window_state(), HostForm::Maximized);
    window.showMinimized();
    EXPECT_EQ(form->window_state(), HostForm::Minimized);
    // An embedded window is no window of its own: it neither follows nor sets the state.
    auto inner = make_form(1500, 1500);
    FormWindow embedded(inner, &window, true);
    inner->set_window_state(HostForm::Maximized);
    EXPECT_EQ(embedded.windowState(), Qt::WindowNoState);
}

TEST_F(FormWindowTest, MouseGoesToTheElementOrControlSurfaceUnderThePointer) {
    auto form = make_form(3000, 3000);
    FormObserverLog log;
    form->add_observer(&log);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    add(control->surface(), ElementKind::Image, "knob", 10, 0, 0, 0)
        .set_picture(solid(10, 10, 0xFF000000));
    form->add_control(control, "Test.Recording", "ctl", place(300, 300, 900, 600));
    Element& img = add(form->client(), ElementKind::Image, "pic", 1500, 0, 0, 0);
    img.set_picture(solid(20, 20, 0xFF00FF00));
    FormWindow window(form);

    // The control's own surface: positions in its scale (pixels), from its corner at (20, 20).
    send_mouse(window, QEvent::MouseButtonPress, QPoint(25, 27), Qt::LeftButton, Qt::ShiftModifier);
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(26, 27), Qt::LeftButton);
    // A child of the surface goes to the control as an element event.
    click(window, QPoint(35, 25), Qt::RightButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{
                                  "GotFocus", "MouseDown 1 1 5 7", "MouseUp 1 0 6 7", "Click",
                                  "knob MouseDown 2 0 5 5", "knob MouseUp 2 0 5 5", "knob Click"}));
    // The form heard that the control got the focus. An element of the form: positions in the
    // form's twips; a release elsewhere is no click.
    send_mouse(window, QEvent::MouseButtonPress, QPoint(101, 2), Qt::LeftButton);
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(150, 150), Qt::LeftButton);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ctl GotFocus", "pic MouseDown 1 0 15 30",
                                                   "pic MouseUp 1 0 750 2250"}));
    // The second press of a double click is DblClick, and its release brings no Click.
    control->calls.clear();
    click(window, QPoint(21, 21));
    send_mouse(window, QEvent::MouseButtonDblClick, QPoint(21, 21), Qt::LeftButton);
    send_mouse(window, QEvent::MouseButtonRelease, QPoint(21, 21), Qt::LeftButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"MouseDown 1 0 1 1", "MouseUp 1 0 1 1",
                                                        "Click", "DblClick", "MouseUp 1 0 1 1"}));
    form->remove_observer(&log);
}

TEST_F(FormWindowTest, AChildOfABorderedBoxHearsThePointerAndRepaintsWhereItIsDrawn) {
    auto form = make_form(3000, 3000);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    // The track at (24, 22), 30 x 10 px, its client area (25, 23), 28 x 8 px; the cover reaches
    // past its right edge.
    Element& track = add_box(control->surface(), "track", 4, 2, 30, 10, 0xFFFFFFFF);
    track.set_border_style(1);
    Element& cover = add_box(track, "cover", 0, 0, 40, 5, 0xFF0000FF);
    form->add_control(control, "Test.Recording", "ctl", place(300, 300, 900, 600));
    EXPECT_EQ(DeviceScale::current().device_box(cover), QRect(25, 23, 40, 5));
    RecordingWindow window(form);
    click(window, QPoint(21, 21));  // the control takes the focus before the cases

    // The track's border is its own, and lies outside the client area that its positions
    // count from.
    struct Case {
        QPoint at;
        std::string who, heard;
    } cases[] = {
        {{25, 23}, "cover", "0 0"},  {{30, 25}, "cover", "5 2"},  {{52, 27}, "cover", "27 4"},
        {{24, 23}, "track", "-1 0"}, {{25, 22}, "track", "0 -1"}, {{53, 23}, "track", "28 0"},
    };
    for (const Case& k : cases) {
        control->calls.clear();
        click(window, k.at);
        EXPECT_EQ(without_focus(control->calls),
                  (std::vector<std::string>{k.who + " MouseDown 1 0 " + k.heard,
                                            k.who + " MouseUp 1 0 " + k.heard, k.who + " Click"}))
            << k.at.x() << ", " << k.at.y();
    }

    window.show();
    ASSERT_TRUE(settle([&] { return window.paints > 0; })) << "the window was never painted";
    window.painted = QRegion();
    window.paints = 0;
    cover.set_top(1);
    ASSERT_TRUE(settle([&] { return window.paints > 0; }));
    // Where it was and where it is, but only inside the track's client area that clips it.
    EXPECT_EQ(window.painted, QRegion(25, 23, 28, 6));
}

TEST_F(FormWindowTest, PositionsCountFromWhereEachKindOfElementKeepsItsOwnScale) {
    auto form = make_form(6000, 6000);
    FormObserverLog log;
    form->add_observer(&log);
    // On the form (twips): a bordered picture box in pixels at (100, 0), client area from
    // (101, 1), holding an image and a button; a frame in pixels at the origin.
    Element& pixel_box = add_box(form->client(), "pxbox", 1500, 0, 1500, 750, 0xFFFFFFFF);
    pixel_box.set_border_style(1);
    add(pixel_box, ElementKind::Image, "img", 10, 10, 0, 0).set_picture(solid(20, 20, 0xFF00FF00));
    add(pixel_box, ElementKind::Button, "btn", 40, 10, 20, 20);
    add(form->client(), ElementKind::Frame, "frm", 0, 0, 1200, 1200)
        .set_scale_mode(ScaleMode::Pixels);
    // A control whose surface is in pixels at (0, 100), holding a bordered picture box in twips
    // at (20, 120), client area from (21, 121).
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    add_box(control->surface(), "twbox", 20, 20, 30, 30, 0xFFFFFFFF, ScaleMode::Twips)
        .set_border_style(1);
    form->add_control(control, "Test.Recording", "ctl", place(0, 1500, 900, 900));
    FormWindow window(form);
    click(window, QPoint(55, 155));  // the control takes the focus before the cases

    struct Case {
        const char* what;
        QPoint at;
        std::string who;  // empty for the control's own surface
        std::string heard;
    } cases[] = {
        {"twips box, its client pixel (3, 2)", {24, 123}, "twbox", "45 30"},
        {"pixel box, its client pixel (3, 2)", {104, 3}, "pxbox", "3 2"},
        {"image in a pixel box, from the image's corner", {113, 14}, "img", "2 3"},
        {"button in a pixel box: the box's pixels", {144, 13}, "btn", "3 2"},
        {"frame in pixels", {3, 2}, "frm", "3 2"},
        {"surface in pixels", {3, 102}, "", "3 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log.lines.clear();
        control->calls.clear();
        click(window, k.at);
        const std::string who = k.who.empty() ? "" : k.who + " ";
        const std::vector<std::string> heard{who + "MouseDown 1 0 " + k.heard,
                                             who + "MouseUp 1 0 " + k.heard, who + "Click"};
        const bool on_surface = k.at.y() >= 100;
        EXPECT_EQ(without_focus(on_surface ? control->calls : log.lines), heard);
        EXPECT_TRUE(without_focus(on_surface ? log.lines : control->calls).empty());
    }
    form->remove_observer(&log);
}

TEST_F(FormWindowTest, KeysGoToTheControlThatWasClicked) {
    auto form = make_form(3000, 3000);
    auto first = std::make_shared<RecordingControl>();
    auto second = std::make_shared<RecordingControl>();
    form->add_control(first, "Test.Recording", "first", place(0, 0, 600, 600));
    form->add_control(second, "Test.Recording", "second", place(900, 0, 600, 600));
    FormWindow window(form);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QCoreApplication::sendEvent(&window, &press);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"GotFocus", "KeyDown 65 1", "KeyPress 65"}));
    click(window, QPoint(65, 5));
    second->calls.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(&window, &enter);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_EQ(second->calls,
              (std::vector<std::string>{"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"}));
    EXPECT_EQ(first->calls.size(), 3u);
}

TEST_F(FormWindowTest, AnErrorThatAHandlerLetsOutIsShownInsteadOfCrossingQt) {
    auto form = make_form(1500, 1500);
    auto control = std::make_shared<RecordingControl>();
    control->fail_on_click = true;
    form->add_control(control, "Test.Recording", "ctl", place(0, 0, 600, 600));
    FormWindow window(form);
    click(window, QPoint(5, 5));
    ASSERT_EQ(services.fake.message_boxes.size(), 1u);
    EXPECT_EQ(services.fake.message_boxes[0].text, "Invalid property value");
    EXPECT_EQ(services.fake.message_boxes[0].icon, MsgBoxIcon::Critical);
    // The window goes on delivering.
    click(window, QPoint(5, 5));
    EXPECT_EQ(std::count(control->calls.begin(), control->calls.end(), "Click"), 2);
}

}  // namespace
}  // namespace lustrin::qt
