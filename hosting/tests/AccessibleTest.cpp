#include "hosting/Accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
// The platform's own switch of accessibility: what a screen reader's bridge turns on.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosting/qt/Accessible.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

// A control that says what it is: a bar with a value, and a knob of its surface as a button.
class DescribedControl : public RecordingControl {
public:
    DescribedControl() {
        knob = &add(surface(), ElementKind::Image, "knob", 150, 0, 150, 150);
        knob->set_picture(solid(10, 10, 0xFF000000));
        knob->set_tooltip("Gira la perilla");
        add(surface(), ElementKind::Label, "lbl", 0, 0, 150, 150).set_caption("42%");
    }
    void describe_accessible(AccessibleNode& node, const AccessibleView& view) override {
        node.role = AccessibleRole::ProgressBar;
        node.value = value;
        node.range = AccessibleRange{current, 0, 50};
        node.children.clear();
        if (auto n = describe_element(*knob, view)) {
            n->role = AccessibleRole::PushButton;
            n->name = knob->tooltip();
            n->press = click_action(*knob);
            node.children.push_back(std::move(*n));
        }
    }
    Element* knob;
    std::string value = "42%";
    double current = 21;
};

// "role name [value] {states}" for each piece, children indented: what a test compares.
void outline(const AccessibleNode& n, std::string& out, int depth = 0) {
    out += std::string(std::size_t(depth) * 2, ' ') + std::string(accessible_role_name(n.role));
    if (!n.name.empty()) out += " '" + n.name + "'";
    if (!n.value.empty()) out += " [" + n.value + "]";
    std::string states;
    for (std::string_view s : accessible_state_names(n.states))
        states += (states.empty() ? "" : ",") + std::string(s);
    if (!states.empty()) out += " {" + states + "}";
    if (n.press) out += " press";
    out += "\n";
    for (const AccessibleNode& c : n.children) outline(c, out, depth + 1);
}

std::string outline(const AccessibleNode& n) {
    std::string out;
    outline(n, out);
    return out;
}

class AccessibleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_application(); }
    test::WithFakeServices services;
};

// A form of each kind of piece, in an order of placement that differs from the stacking.
struct Sample {
    std::shared_ptr<HostForm> form = make_form(6000, 4500);
    std::shared_ptr<DescribedControl> bar = std::make_shared<DescribedControl>();
    Element* frame;
    Element* name_box;
    Element* box;
    Element* boxed_text;
    Element* ok;

    Sample() {
        form->set_caption("Ficha");
        frame = &form->add_element(ElementKind::Frame, "fra", place(150, 150, 3000, 1500));
        frame->set_caption("&Datos");
        form->add_element(ElementKind::Label, "lblNombre", place(150, 300, 900, 255, frame))
            .set_caption("&Nombre:");
        name_box = &form->add_element(ElementKind::TextBox, "txtNombre",
                                      place(1200, 300, 1500, 300, frame));
        name_box->set_text("Ana");
        ok = &form->add_element(ElementKind::Button, "cmdOk", place(150, 900, 900, 375, frame));
        ok->set_caption("&Aceptar");
        form->add_element(ElementKind::Label, "lblBarra", place(150, 1800, 1500, 255))
            .set_caption("Avance");
        form->add_control(bar, "Test.Bar", "barra", place(150, 2100, 3000, 300));
        form->add_element(ElementKind::Shape, "raya", place(150, 2500, 3000, 30));
        Element& pic = form->add_element(ElementKind::Image, "img", place(3300, 150, 300, 300));
        pic.set_picture(solid(20, 20, 0xFF00FF00));
        pic.set_tooltip("Logotipo");
        form->add_element(ElementKind::Label, "lblOculta", place(3300, 600, 900, 255))
            .set_visible(false);
        box = &form->add_element(ElementKind::PictureBox, "pic", place(3300, 1200, 2400, 1200));
        boxed_text =
            &form->add_element(ElementKind::TextBox, "txtDentro", place(150, 150, 1500, 300, box));
        Element& off =
            form->add_element(ElementKind::Button, "cmdNo", place(150, 600, 900, 375, box));
        off.set_caption("No");
        box->set_enabled(false);
    }
    static Placement place(float l, float t, float w, float h, Element* in = nullptr) {
        Placement p = qt::place(l, t, w, h);
        p.container = in;
        return p;
    }
};

TEST_F(AccessibleTest, AFormIsAWindowOfItsVisibleControlsInTheirOrderNamedAsTheyShow) {
    Sample s;
    // Frames hold their controls; a label names the control after it that has no caption of its
    // own; captions lose their mnemonic marks; a shape and a hidden label say nothing; what lies
    // in a disabled box is unavailable; the control says what it is and what its parts are.
    EXPECT_EQ(outline(describe_form(*s.form)),
              "window 'Ficha'\n"
              "  grouping 'Datos'\n"
              "    label 'Nombre:'\n"
              "    text 'Nombre:' [Ana] {focusable}\n"
              "    push button 'Aceptar' {focusable} press\n"
              "  label 'Avance'\n"
              "  progress bar 'Avance' [42%] {focusable}\n"
              "    push button 'Gira la perilla' press\n"
              "  image\n"
              "  image {unavailable}\n"
              "    text {focusable,unavailable}\n"
              "    push button 'No' {focusable,unavailable} press\n");
    const AccessibleNode tree = describe_form(*s.form);
    const AccessibleNode* bar = &tree.children[2];
    ASSERT_TRUE(bar->range);
    EXPECT_EQ(*bar->range, (AccessibleRange{21, 0, 50}));
    EXPECT_EQ(tree.children[3].description, "Logotipo");
}

TEST_F(AccessibleTest, TheViewsOrderAndFocusDecideTheNamesAndTheFocusedPiece) {
    Sample s;
    // In an order where the bar follows the box's text box, the label "Avance" names the text
    // box, and the bar has no name.
    std::vector<Element*> order;
    for (const char* name : {"fra", "lblNombre", "txtNombre", "cmdOk", "lblBarra", "txtDentro",
                             "barra", "raya", "img", "lblOculta", "pic", "cmdNo"})
        order.push_back(s.form->control(name));
    AccessibleView view;
    view.order = order;
    view.focus = s.name_box;
    const AccessibleNode tree = describe_form(*s.form, view);
    EXPECT_EQ(tree.children[1].role, AccessibleRole::StaticText);
    const AccessibleNode& boxed = tree.children[4].children[0];
    EXPECT_EQ(boxed.name, "Avance");
    EXPECT_EQ(tree.children[2].name, "");
    EXPECT_TRUE(tree.children[0].children[1].states & AccessibleFocused);
    // The focus on a piece of a control's surface that is not a piece of its own is the
    // control's; on one that is, that piece's.
    Element& label = *s.bar->surface().find("lbl");
    view.focus = &label;
    EXPECT_TRUE(describe_form(*s.form, view).children[2].states & AccessibleFocused);
    view.focus = s.bar->knob;
    const AccessibleNode knobbed = describe_form(*s.form, view);
    EXPECT_FALSE(knobbed.children[2].states & AccessibleFocused);
    EXPECT_TRUE(knobbed.children[2].children[0].states & AccessibleFocused);
}

TEST_F(AccessibleTest, APressClicksThePieceAsThePointerWouldAndNothingOnceItIsGoneOrDisabled) {
    Sample s;
    FormObserverLog log;
    s.form->add_observer(&log);
    AccessibleNode tree = describe_form(*s.form);
    tree.children[2].children[0].press();  // the control's knob
    EXPECT_EQ(s.bar->calls, (std::vector<std::string>{"knob Click"}));
    tree.children[0].children[2].press();  // the form's button
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cmdOk Click"}));
    tree.children[4].children[1].press();  // a button of the disabled box
    s.bar->knob->set_enabled(false);
    tree.children[2].children[0].press();
    EXPECT_EQ(s.bar->calls.size(), 1u);
    EXPECT_EQ(log.lines.size(), 1u);
    s.form->remove_observer(&log);
    s.bar->surface().remove_child(*s.bar->knob);
    tree.children[2].children[0].press();
    EXPECT_EQ(s.bar->calls.size(), 1u);
}

TEST_F(AccessibleTest, ACaptionLosesItsMnemonicMarks) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"&Nombre", "Nombre"}, {"Gu&ardar", "Guardar"}, {"A && B", "A & B"},
        {"Fin&", "Fin&"},      {"&&&Sí", "&Sí"},        {"sin marca", "sin marca"},
    };
    for (const auto& [caption, text] : cases) EXPECT_EQ(caption_text(caption), text) << caption;
}

TEST_F(AccessibleTest, AControlCanNameTheWindow) {
    Sample s;
    class Namer : public RecordingControl {
    public:
        void describe_accessible(AccessibleNode& node, const AccessibleView&) override {
            node.name = "Mi ventana";
            node.names_window = true;
        }
    };
    s.form->add_control(std::make_shared<Namer>(), "Test.Namer", "marco", qt::place(0, 0, 1, 1));
    EXPECT_EQ(describe_form(*s.form).name, "Mi ventana");
}

// Every interface below `iface` names it as its parent and is found at its index.
void expect_consistent(QAccessibleInterface* iface, const QString& path = {}) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* c = iface->child(i);
        ASSERT_NE(c, nullptr) << path.toStdString() << "/" << i;
        const QString here = path + "/" + c->text(QAccessible::Name);
        EXPECT_EQ(c->parent(), iface) << here.toStdString();
        EXPECT_EQ(iface->indexOfChild(c), i) << here.toStdString();
        expect_consistent(c, here);
    }
}

QAccessibleInterface* find_iface(QAccessibleInterface* iface, QAccessible::Role role,
                                 const QString& name) {
    if (iface->role() == role && iface->text(QAccessible::Name) == name) return iface;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* found = find_iface(iface->child(i), role, name)) return found;
    return nullptr;
}

TEST_F(AccessibleTest, AFormWindowListsItsPiecesOverQtsBridgeWithTheWidgetsOwnInterfaces) {
    Sample s;
    FormWindow window(s.form);
    window.show();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(root->text(QAccessible::Name), "Ficha");
    expect_consistent(root);

    // The frame's widget lists its label, which it paints, among its widgets.
    QAccessibleInterface* frame = root->child(0);
    EXPECT_EQ(frame->object(), window.element_widget(*s.frame));
    EXPECT_EQ(frame->role(), QAccessible::Grouping);
    EXPECT_EQ(frame->text(QAccessible::Name), "Datos");
    ASSERT_EQ(frame->childCount(), 3);
    EXPECT_EQ(frame->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(frame->child(0)->object(), nullptr);
    // The text box is the line edit's own interface, named by the label before it.
    QAccessibleInterface* edit = frame->child(1);
    EXPECT_EQ(edit->object(), window.element_widget(*s.name_box));
    EXPECT_EQ(edit->text(QAccessible::Name), "Nombre:");
    EXPECT_EQ(edit->role(), QAccessible::EditableText);

    // The bar is painted: a piece of its own with its value, its range and its knob, pressed
    // through the action interface.
    QAccessibleInterface* bar = find_iface(root, QAccessible::ProgressBar, "Avance");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Value), "42%");
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toDouble(), 21);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toDouble(), 50);
    EXPECT_EQ(bar->rect().size(), QSize(200, 20));
    EXPECT_EQ(bar->rect().topLeft(), window.mapToGlobal(QPoint(10, 140)));
    QAccessibleInterface* knob = bar->child(0);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->role(), QAccessible::Button);
    EXPECT_EQ(knob->text(QAccessible::Name), "Gira la perilla");
    // A tip that names the piece is not said again as its description; one that does not is.
    EXPECT_EQ(knob->text(QAccessible::Description), "");
    EXPECT_EQ(root->child(3)->role(), QAccessible::Graphic);
    EXPECT_EQ(root->child(3)->text(QAccessible::Description), "Logotipo");
    ASSERT_NE(knob->actionInterface(), nullptr);
    EXPECT_EQ(knob->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    knob->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(s.bar->calls, (std::vector<std::string>{"knob Click"}));
    EXPECT_EQ(root->childAt(bar->rect().center().x(), bar->rect().center().y()), bar);

    // A text box in a picture box is a widget of the window: listed there, after the box.
    QAccessibleInterface* boxed =
        QAccessible::queryAccessibleInterface(window.element_widget(*s.boxed_text));
    EXPECT_EQ(boxed->parent(), root);
    EXPECT_GT(root->indexOfChild(boxed), 0);
}

// What the window tells a screen reader, while one listens.
struct Told {
    std::vector<std::pair<QAccessible::Event, QString>> events;
    static Told* current;
    static void handler(QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        current->events.emplace_back(event->type(),
                                     iface ? iface->text(QAccessible::Name) : QString());
    }
    static void set_active(bool active) {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
    }
    Told() {
        current = this;
        QAccessible::installUpdateHandler(&Told::handler);
        set_active(true);
    }
    ~Told() {
        set_active(false);
        QAccessible::installUpdateHandler(nullptr);
        current = nullptr;
    }
    bool saw(QAccessible::Event type, const QString& name) const {
        for (const auto& [t, n] : events)
            if (t == type && n == name) return true;
        return false;
    }
};
Told* Told::current = nullptr;

TEST_F(AccessibleTest, ValuesNamesNewPiecesAndTheFocusAreToldOnceTheMomentsEventsAreHandled) {
    Sample s;
    FormWindow window(s.form);
    window.show();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    ASSERT_GT(root->childCount(), 0);
    Told told;
    s.bar->current = 30;
    s.bar->value = "60%";
    s.bar->surface().find("lbl")->set_caption("60%");
    s.form->add_element(ElementKind::Label, "lblNueva", Sample::place(3300, 2700, 900, 255))
        .set_caption("Nueva");
    EXPECT_TRUE(told.events.empty());  // told later, once
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.saw(QAccessible::ValueChanged, "Avance"));
    EXPECT_TRUE(told.saw(QAccessible::ObjectCreated, "Nueva"));
    QAccessibleInterface* bar = find_iface(root, QAccessible::ProgressBar, "Avance");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toDouble(), 30);

    // A click gives the control the focus: its piece is focused, and the move is told.
    told.events.clear();
    window.activateWindow();
    window.setFocus();
    click(window, bar->rect().center() - window.mapToGlobal(QPoint(0, 0)) + QPoint(20, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.saw(QAccessible::Focus, "Avance"));
    EXPECT_TRUE(bar->state().focused);
    EXPECT_EQ(root->focusChild(), bar);
}

// A window taken down while its button has the focus: the button, going, tells that it loses
// the focus, and Qt asks about it when it is no more than a plain widget in a window whose frames
// have widgets of their own; the window, taking its widgets down, knows none of them.
TEST_F(AccessibleTest, AWindowTakenDownWithTheFocusOnItsButtonIsAskedAboutTheButtonGoing) {
    Sample s;
    auto window = std::make_unique<FormWindow>(s.form);
    window->show();
    window->activateWindow();
    settle([&] { return window->isActiveWindow(); });
    QWidget* ok = window->element_widget(*s.ok);
    ASSERT_NE(ok, nullptr);
    ok->setFocus(Qt::OtherFocusReason);
    if (!ok->hasFocus()) GTEST_SKIP() << "this platform activates no window";
    // What Qt asks about, seen before the window's own factory answers.
    static std::vector<std::pair<const QObject*, QString>> asked;
    asked.clear();
    const auto ask = [](const QString& name, QObject* object) -> QAccessibleInterface* {
        asked.emplace_back(object, name);
        return nullptr;
    };
    QAccessible::installFactory(ask);
    window.reset();
    QAccessible::removeFactory(ask);
    const std::pair<const QObject*, QString> going_button(ok, "QWidget");
    EXPECT_NE(std::find(asked.begin(), asked.end(), going_button), asked.end());
}

}  // namespace
}  // namespace lustrin::qt
