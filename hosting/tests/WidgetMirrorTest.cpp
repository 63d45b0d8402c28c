#include "hosting/qt/WidgetMirror.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/PaintPrimitives.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

// Writes down each element event with the element's caption and value as the handler sees them;
// `on_change` runs inside the handler of Change, as a program's would.
class ElementEventLog : public FormObserver {
public:
    void element_event(HostForm&, Element& element, std::string_view event,
                       std::span<Variant>) override {
        const std::int32_t value =
            element.kind() == ElementKind::ComboBox ? element.list_index() : element.value();
        lines.push_back(element.display_name() + " " + std::string(event) + " '" +
                        element.caption() + "' " + std::to_string(value));
        if (event == "Change" && on_change) on_change(element);
    }
    std::vector<std::string> lines;
    std::function<void(Element&)> on_change;
};

class WidgetMirrorTest : public FormWindowTest {};

TEST_F(WidgetMirrorTest, EachKindIsARealWidgetAtItsBoxThatTheModelUpdatesSilently) {
    auto form = make_form(6000, 3000);
    ElementEventLog log;
    form->add_observer(&log);
    Element& c = form->client();
    Element& text = add(c, ElementKind::TextBox, "text", 150, 150, 1500, 300);
    Element& button = add(c, ElementKind::Button, "ok", 1800, 150, 1200, 375);
    Element& combo = add(c, ElementKind::ComboBox, "combo", 150, 600, 1500, 315);
    Element& across = add(c, ElementKind::ScrollBar, "across", 150, 1050, 1500, 255);
    Element& down = add(c, ElementKind::ScrollBar, "down", 3150, 150, 255, 1500);
    text.set_caption("hello");
    button.set_caption("OK");
    combo.set_caption("first");
    across.set_value(7);
    text.set_font(Font{"Arial Narrow", 12, true});
    FormWindow window(form);

    auto* edit = qobject_cast<QLineEdit*>(window.element_widget(text));
    auto* push = qobject_cast<QPushButton*>(window.element_widget(button));
    auto* box = qobject_cast<QComboBox*>(window.element_widget(combo));
    auto* bar = qobject_cast<QScrollBar*>(window.element_widget(across));
    auto* tall = qobject_cast<QScrollBar*>(window.element_widget(down));
    ASSERT_TRUE(edit && push && box && bar && tall);
    EXPECT_EQ(edit->parentWidget(), &window);
    EXPECT_EQ(edit->geometry(), QRect(10, 10, 100, 20));
    EXPECT_EQ(push->geometry(), QRect(120, 10, 80, 25));
    EXPECT_EQ(tall->geometry(), DeviceScale::current().device_box(down));
    EXPECT_EQ(edit->text(), "hello");
    EXPECT_EQ(push->text(), "OK");
    EXPECT_EQ(box->currentText(), "first");
    EXPECT_EQ(bar->value(), 7);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(tall->orientation(), Qt::Vertical);
    EXPECT_EQ(edit->font(), device_font(text.font(), DeviceScale::current().twips_per_pixel_y()));
    EXPECT_TRUE(window.element_widget(c) == nullptr);

    text.set_caption("changed by the program");
    button.set_caption("Cancel");
    combo.set_caption("second");
    across.set_value(40);
    text.move(300, 300, 1500, 300);
    text.set_alignment(2);
    button.set_enabled(false);
    button.set_back_color(rgb(255, 0, 0));
    EXPECT_EQ(edit->text(), "changed by the program");
    EXPECT_EQ(push->text(), "Cancel");
    EXPECT_EQ(box->currentText(), "second");
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(edit->geometry(), QRect(20, 20, 100, 20));
    EXPECT_EQ(edit->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_FALSE(push->isEnabled());
    EXPECT_EQ(push->palette().color(QPalette::Button), QColor(255, 0, 0));
    // A disabled container disables what it holds.
    Element& holder = add_box(c, "holder", 3600, 150, 1500, 750, 0xFFFFFFFF, ScaleMode::Twips);
    Element& inner = add(holder, ElementKind::TextBox, "inner", 0, 0, 750, 300);
    ASSERT_NE(window.element_widget(inner), nullptr);
    EXPECT_TRUE(window.element_widget(inner)->isEnabled());
    holder.set_enabled(false);
    EXPECT_FALSE(window.element_widget(inner)->isEnabled());
    // None of it was the user's doing.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    form->remove_observer(&log);
}

TEST_F(WidgetMirrorTest, WhatTheUserDoesInAWidgetReachesTheElementAndRaisesItsEvent) {
    auto form = make_form(6000, 3000);
    ElementEventLog log;
    form->add_observer(&log);
    Element& c = form->client();
    Element& text = add(c, ElementKind::TextBox, "text", 150, 150, 1500, 300);
    Element& button = add(c, ElementKind::Button, "ok", 1800, 150, 1200, 375);
    Element& combo = add(c, ElementKind::ComboBox, "combo", 150, 600, 1500, 315);
    Element& bar = add(c, ElementKind::ScrollBar, "bar", 150, 1050, 1500, 255);
    text.set_caption("ab");
    combo.add_item("first");
    combo.add_item("second");
    combo.set_list_index(0);
    FormWindow window(form);
    window.show();
    auto* edit = qobject_cast<QLineEdit*>(window.element_widget(text));
    ASSERT_NE(edit, nullptr);

    // The caret starts where the model has it, at the start; the user puts it at the end.
    EXPECT_EQ(edit->cursorPosition(), 0);
    log.lines.clear();
    edit->end(false);
    EXPECT_EQ(text.sel_start(), 2);
    // Each keystroke is one edit: the element has the new text when Change is heard, and the key
    // released after it is the text box's KeyUp (the key code of C is 67).
    QTest::keyClicks(edit, "cd");
    EXPECT_EQ(text.caption(), "abcd");
    EXPECT_EQ(text.sel_start(), 4);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"text Change 'abc' 0", "text KeyUp 'abc' 0",
                                                   "text Change 'abcd' 0", "text KeyUp 'abcd' 0"}));
    log.lines.clear();
    // A handler that rewrites the text puts it in the widget and raises nothing more; the key
    // after it edits the rewritten text.
    log.lines.clear();
    log.on_change = [](Element& e) {
        e.set_caption(QString::fromStdString(e.caption()).toUpper().toStdString());
    };
    QTest::keyClicks(edit, "e");
    log.on_change = nullptr;
    QTest::keyClicks(edit, "f");
    EXPECT_EQ(edit->text(), "ABCDEf");
    EXPECT_EQ(text.caption(), "ABCDEf");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"text Change 'abcde' 0", "text KeyUp 'ABCDE' 0",
                                        "text Change 'ABCDEf' 0", "text KeyUp 'ABCDEf' 0"}));
    // A selection the program sets is the widget's; one the user makes is the model's.
    text.set_sel_start(1);
    text.set_sel_length(2);
    EXPECT_EQ(edit->selectedText(), "BC");
    edit->setSelection(3, 3);
    EXPECT_EQ(text.sel_start(), 3);
    EXPECT_EQ(text.sel_length(), 3);

    log.lines.clear();
    QTest::mouseClick(window.element_widget(button), Qt::LeftButton);
    auto* bar_widget = qobject_cast<QScrollBar*>(window.element_widget(bar));
    ASSERT_NE(bar_widget, nullptr);
    // A press on the right arrow steps once.
    QTest::mouseClick(bar_widget, Qt::LeftButton, {},
                      QPoint(bar_widget->width() - 3, bar_widget->height() / 2));
    // The list is the model's: picking its second item sets the index and the text, with a
    // Click and no Change.
    auto* box = qobject_cast<QComboBox*>(window.element_widget(combo));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_TRUE(box->isEditable());
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(combo.list_index(), 1);
    EXPECT_EQ(combo.caption(), "second");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ok Click '' 0", "bar Change '' 1",
                                                   "combo Click 'second' 1"}));
    // Typing into the combo's text is a Change, and the item is no longer picked.
    log.lines.clear();
    QTest::keyClicks(box->lineEdit(), "!");
    EXPECT_EQ(combo.caption(), "second!");
    EXPECT_EQ(combo.list_index(), -1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"combo Change 'second!' -1"}));
    // Items and range set by the program reach the widgets.
    combo.add_item("third");
    bar.set_scroll_max(10);
    bar.set_large_change(4);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(bar_widget->maximum(), 10);
    EXPECT_EQ(bar_widget->pageStep(), 4);
    form->remove_observer(&log);
}

TEST_F(WidgetMirrorTest, WidgetsFollowVisibilityClippingAndRemovalIntoControlSurfaces) {
    auto form = make_form(6000, 3000);
    Element& c = form->client();
    // A box of 40 x 20 px at (10, 10); its text box reaches 20 px past its right edge.
    Element& box = add_box(c, "box", 150, 150, 600, 300, 0xFFFFFFFF, ScaleMode::Pixels);
    Element& text = add(box, ElementKind::TextBox, "text", 20, 0, 40, 20);
    Element& gone = add(box, ElementKind::Button, "gone", 0, 0, 10, 10);
    gone.set_visible(false);
    auto control = std::make_shared<RecordingControl>();
    control->surface().set_scale_mode(ScaleMode::Pixels);
    Element& knob = add(control->surface(), ElementKind::Button, "knob", 5, 5, 30, 20);
    form->add_control(control, "Test.Recording", "ctl", place(1500, 1500, 900, 600));
    FormWindow window(form);

    QWidget* edit = window.element_widget(text);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(30, 10, 40, 20));
    EXPECT_EQ(edit->mask(), QRegion(0, 0, 20, 20));
    // Moved all inside its box: no mask; all outside: hidden.
    text.set_left(0);
    EXPECT_TRUE(edit->mask().isEmpty());
    EXPECT_FALSE(edit->isHidden());
    text.set_left(45);
    EXPECT_TRUE(edit->isHidden());
    text.set_left(0);
    // Hiding a container hides its widgets; a widget is made only once there is one to show.
    EXPECT_EQ(window.element_widget(gone), nullptr);
    box.set_visible(false);
    EXPECT_TRUE(edit->isHidden());
    box.set_visible(true);
    EXPECT_FALSE(edit->isHidden());
    gone.set_visible(true);
    ASSERT_NE(window.element_widget(gone), nullptr);
    text.set_visible(false);
    EXPECT_TRUE(edit->isHidden());

    // Inside a control's surface: placed from the extender, and heard by the control.
    QWidget* knob_widget = window.element_widget(knob);
    ASSERT_NE(knob_widget, nullptr);
    EXPECT_EQ(knob_widget->geometry(), QRect(105, 105, 30, 20));
    QTest::mouseClick(knob_widget, Qt::LeftButton);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"knob Click"}));

    // Removed from the form, or taken out of a surface (which the window is not told as a
    // removal): the widgets go.
    QPointer<QWidget> edit_alive(edit), knob_alive(knob_widget);
    box.remove_child(text);
    control->surface().remove_child(knob);
    settle([&] { return !edit_alive && !knob_alive; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(edit_alive.isNull());
    EXPECT_TRUE(knob_alive.isNull());
}

}  // namespace
}  // namespace lustrin::qt
