// The keyboard's focus in a form window: the toolkit's focus follows the form's and the form's
// follows a widget that takes the toolkit's, Tab in a widget goes by the form's order, keys that
// a widget leaves reach the host's rules, a painted element shows its focus mark, password fields
// and default buttons as Qt widgets.

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "RenderFixture.h"
#include "hosting/FocusOrder.h"
#include "hosting/qt/Render.h"

namespace lustrin::qt {
namespace {

class FocusWindowTest : public RenderTest {
protected:
    FocusWindowTest() {
        form->add_observer(&log);
        name = &add(form->client(), ElementKind::TextBox, "txtName", 150, 150, 2400, 330);
        control->surface().set_scale_mode(ScaleMode::Pixels);
        form->add_control(control, "Test.Recording", "ctl", place(150, 600, 900, 450));
        ok = &add(form->client(), ElementKind::Button, "cmdOk", 150, 1200, 1200, 375);
        ok->set_caption("&Aceptar");
        window.show();
        window.activateWindow();
        settle([&] { return window.isActiveWindow(); });
    }
    ~FocusWindowTest() override { form->remove_observer(&log); }

    QWidget* widget(const Element& e) { return window.element_widget(e); }
    void key(QWidget* to, int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier,
             const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
        QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
        QCoreApplication::sendEvent(to, &press);
        // The release goes where the focus is by then, as the keyboard's does.
        QWidget* now = QApplication::focusWidget();
        QCoreApplication::sendEvent(now && window.isAncestorOf(now) ? now : to, &release);
    }
    std::string focused() const { return form->focus() ? focus_path(*form->focus()) : "-"; }

    std::shared_ptr<HostForm> form = make_form(3000, 2250);
    FormObserverLog log;
    std::shared_ptr<RecordingControl> control = std::make_shared<RecordingControl>();
    Element* name = nullptr;
    Element* ok = nullptr;
    FormWindow window{form};
};

// A window of its own starts with the focus on its first stop; Tab in the text box goes by the
// form's order, through the painted control, whose focus is the window's own.
TEST_F(FocusWindowTest, TabGoesByTheFormsOrderAndTheToolkitsFocusFollows) {
    if (!window.isActiveWindow()) GTEST_SKIP() << "this platform activates no window";
    EXPECT_EQ(focused(), "txtName");
    EXPECT_TRUE(widget(*name)->hasFocus());
    key(widget(*name), Qt::Key_Tab);
    EXPECT_EQ(focused(), "ctl");
    EXPECT_TRUE(window.hasFocus());
    EXPECT_EQ(control->calls, std::vector<std::string>{"GotFocus"});
    // The painted control has the keys, as host calls.
    key(&window, Qt::Key_Right);
    EXPECT_EQ(control->calls, (std::vector<std::string>{"GotFocus", "KeyDown 39 0", "KeyUp 39 0"}));
    key(&window, Qt::Key_Tab);
    EXPECT_EQ(focused(), "cmdOk");
    EXPECT_TRUE(widget(*ok)->hasFocus());
    // Moved by the keyboard, as far as Qt knows: the button shows its focus.
    EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    key(widget(*ok), Qt::Key_Backtab, Qt::ShiftModifier);
    key(widget(*ok), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "txtName");
    // A widget that takes the toolkit's focus (a click) takes the form's.
    widget(*ok)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(focused(), "cmdOk");
    EXPECT_EQ(form->get("ActiveControl").to_object().get(), ok);
}

// What the text box leaves of its keys (Enter) reaches the host's rules, and Alt with a letter
// reaches them before the text box; the button's access key is the host's, not a shortcut of
// the widget's own.
TEST_F(FocusWindowTest, KeysThatAWidgetLeavesReachTheHostsRules) {
    if (!window.isActiveWindow()) GTEST_SKIP() << "this platform activates no window";
    auto* button = static_cast<QPushButton*>(widget(*ok));
    EXPECT_EQ(button->text(), "&Aceptar");
    EXPECT_TRUE(button->shortcut().isEmpty());
    EXPECT_FALSE(button->isDefault());
    ok->set_default(true);
    EXPECT_TRUE(button->isDefault());
    log.lines.clear();
    key(widget(*name), Qt::Key_Return, Qt::NoModifier, "\r");
    // The release is the text box's own still.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmdOk Click", "txtName KeyUp 13 0"}));
    EXPECT_EQ(focused(), "txtName");
    log.lines.clear();
    // The key comes with its letter, which a line edit would type.
    key(widget(*name), Qt::Key_A, Qt::AltModifier, "a");
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"txtName LostFocus", "cmdOk GotFocus", "cmdOk Click"}));
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(static_cast<QLineEdit*>(widget(*name))->text(), "");
    EXPECT_EQ(name->caption(), "");
}

TEST_F(FocusWindowTest, APasswordFieldShowsItsCharacterForEachOneOfItsText) {
    name->set_caption("clave");
    name->set_password_char("#");
    auto* edit = static_cast<QLineEdit*>(widget(*name));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), "clave");
    EXPECT_EQ(edit->displayText(), "#####");
    name->set_password_char("");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit->displayText(), "clave");
}

// The mark: a dotted rectangle just inside the painted control's box, drawn by the window as
// screenshots draw it, and gone from where the focus left.
TEST_F(FocusWindowTest, APaintedElementWithTheFocusShowsTheDottedMark) {
    const QRect box = DeviceScale::current().device_box(*form->control("ctl"));
    form->set_focus(*name);
    const QImage without = window.grab().toImage();
    form->set_focus(*form->control("ctl"));
    settle([] { return false; });
    const QImage with = window.grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    const QRect mark = box.adjusted(1, 1, -1, -1);
    // The text box's widget shows its own focus leaving it.
    const QRect edit = widget(*name)->geometry();
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y) || edit.contains(x, y)) continue;
            ++changed;
            const bool on_outline =
                (x == mark.left() || x == mark.right() || y == mark.top() || y == mark.bottom()) &&
                mark.contains(x, y);
            EXPECT_TRUE(on_outline) << x << ", " << y;
        }
    EXPECT_NEAR(changed, mark.width() + mark.height() - 2, 2) << "every other pixel of it";
    // The screenshot draws it the same.
    EXPECT_EQ(render_form(*form).pixel(mark.topLeft()), with.pixel(mark.topLeft()));
}

// A form that a program embeds keeps Tab in its own order, and lets it out past its last stop
// to the program's next widget; it takes no focus when shown.
TEST_F(RenderTest, AnEmbeddedFormLetsTabOutPastItsLastStop) {
    auto form = make_form(3000, 1500);
    Element& first = add(form->client(), ElementKind::TextBox, "txtFirst", 0, 0, 1500, 330);
    Element& last = add(form->client(), ElementKind::TextBox, "txtLast", 0, 600, 1500, 330);
    QWidget program;
    program.resize(400, 300);
    auto* embedded = new FormWindow(form, &program, true);
    auto* after = new QLineEdit(&program);
    after->move(250, 0);
    program.show();
    program.activateWindow();
    settle([&] { return program.isActiveWindow(); });
    if (!program.isActiveWindow()) GTEST_SKIP() << "this platform activates no window";
    EXPECT_EQ(form->focus(), nullptr);
    form->set_focus(first);
    QWidget* first_edit = embedded->element_widget(first);
    ASSERT_TRUE(first_edit && first_edit->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(first_edit, &tab);
    EXPECT_EQ(form->focus(), &last);
    QCoreApplication::sendEvent(embedded->element_widget(last), &tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(form->focus(), &last) << "the form keeps where its focus was";
}

}  // namespace
}  // namespace lustrin::qt
