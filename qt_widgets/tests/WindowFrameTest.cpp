// The window frame as a Qt widget: properties through the meta-object system, its events as
// signals with by-reference arguments, and the window it decorates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <lustrin/WindowFrame.h>

#include <memory>
#include <stdexcept>

#include "hosting/UserControl.h"
#include "hosting/qt/FormWindow.h"
#include "qt_widgets/tests/WidgetTest.h"
#include "testing/FakeServices.h"

namespace {

using WindowFrameWidget = lustrin::test::WidgetTest;

TEST_F(WindowFrameWidget, PropertiesReachTheControlsMembers) {
    Lustrin::WindowFrame frame;
    struct Case {
        const char* property;
        QVariant value;
        const char* member;  // read back from the control; nullptr: the control cannot be read
    };
    const Case cases[] = {
        {"title", QString("Registro de clientes"), "Titulo"},
        {"recordButtonsVisible", true, "BasedatosVisible"},
        {"panelVisible", false, "VerPeli"},
        {"closeButton", true, "BotonCerrar"},
        {"panelColor", QColor(0xF4, 0xF7, 0xFC), nullptr},
        {"secondHeight", 8000, nullptr},
        {"active", false, nullptr},
        {"decoratesWindow", false, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(frame.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(frame.property(c.property), c.value) << c.property;
        if (!c.member) continue;
        const lustrin::Variant member = frame.control().get(c.member);
        if (c.value.typeId() == QMetaType::Bool)
            EXPECT_EQ(member.to_boolean() != lustrin::False, c.value.toBool()) << c.member;
        else
            EXPECT_EQ(QString::fromStdString(member.to_string()), c.value.toString()) << c.member;
    }
    // The panel's colour reaches the panel in the host's 0x00BBGGRR.
    auto& control = dynamic_cast<lustrin::UserControl&>(frame.control());
    lustrin::Element* panel = nullptr;
    for (lustrin::Element* e : control.surface().descendants())
        if (e->back_color() == 0x00FCF7F4) panel = e;
    EXPECT_NE(panel, nullptr);
}

TEST_F(WindowFrameWidget, TheSizeToggleIsASignalWhoseArgumentASlotMayChange) {
    QWidget window;
    auto* frame = new Lustrin::WindowFrame(&window);
    window.resize(frame->size());
    window.show();
    frame->setSecondHeight(8000);
    lustrin::test::EventRecorder later(lustrin::test::form_of(frame->control()), "Tamano");

    std::vector<bool> heard;
    QObject::connect(frame, &Lustrin::WindowFrame::heightToggling, [&](bool& second) {
        heard.push_back(second);
        second = !second;  // the control sees what the slot leaves
    });
    const QSize first = frame->size();
    frame->showSecondHeight();
    ASSERT_EQ(heard, std::vector<bool>{true});
    ASSERT_EQ(later.heard.size(), 1u);
    ASSERT_EQ(later.heard[0].size(), 1u);
    EXPECT_EQ(later.heard[0][0].to_boolean(), lustrin::False);
    // The frame took its second height, and the window it decorates followed.
    EXPECT_EQ(frame->height(), 8000 / 15);
    EXPECT_EQ(window.height(), 8000 / 15);
    EXPECT_EQ(frame->width(), first.width());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    frame->showFirstHeight();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(frame->size(), first);
    EXPECT_EQ(window.size(), first);
}

TEST_F(WindowFrameWidget, TheDecoratedWindowIsCutToTheOutlineAndDraggedByTheTitle) {
    QWidget window;
    auto* frame = new Lustrin::WindowFrame(&window);
    window.resize(frame->size());
    window.move(100, 100);
    window.show();
    // The top corners are rounded by 15 x 15 ellipses; the rest of the window is whole. The
    // headless platform shapes no window: only the mask that a display would get is checked.
    const QRegion mask = frame->windowMask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(frame->width() - 1, 0)));
    EXPECT_TRUE(mask.contains(QPoint(7, 0)));
    EXPECT_TRUE(mask.contains(QPoint(0, 30)));
    EXPECT_TRUE(mask.contains(QPoint(frame->width() - 1, frame->height() - 1)));
    EXPECT_TRUE(window.mask().isEmpty());

    // A press on the title and a move with the button held: the window follows the pointer
    // (the headless platform has no move of its own).
    auto* inner = frame->findChild<QWidget*>();
    ASSERT_NE(inner, nullptr);
    const QPoint title(200, 12);
    QTest::mousePress(inner, Qt::LeftButton, {}, title);
    QMouseEvent start(QEvent::MouseMove, title + QPoint(1, 0), inner->mapToGlobal(title),
                      Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(inner, &start);
    const QPoint from = window.pos();
    const QPoint pointer = QCursor::pos();
    QMouseEvent drag(QEvent::MouseMove, QPointF(0, 0), QPointF(pointer + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(inner, &drag);
    EXPECT_EQ(window.pos(), from + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0),
                        QPointF(pointer + QPoint(30, 20)), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(inner, &release);
    QMouseEvent after(QEvent::MouseMove, QPointF(0, 0), QPointF(pointer + QPoint(90, 90)),
                      Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(inner, &after);
    EXPECT_EQ(window.pos(), from + QPoint(30, 20)) << "the move ends with the release";
}

TEST_F(WindowFrameWidget, AWindowLeftUndecoratedKeepsItsTitleBar) {
    QWidget window;
    auto* frame = new Lustrin::WindowFrame(&window);
    frame->setDecoratesWindow(false);
    window.show();
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame->sizeHint(), QSize(626, 356));
    // The inner panel: 150, 465 twips from the corner, W - 310 by H - 630 twips.
    EXPECT_EQ(frame->panelGeometry(), QRect(10, 31, 605, 314));
}

// A slot of the close button that throws is the frame's failure before the unloading: the frame
// shows its message with the slot's, and the window stays open.
TEST_F(WindowFrameWidget, ACloseSlotThatThrowsShowsTheFramesMessageAndKeepsTheWindow) {
    lustrin::test::FakeServices fake;
    lustrin::ScopedServices recording{fake};
    QWidget window;
    auto* frame = new Lustrin::WindowFrame(&window);
    window.resize(frame->size());
    window.show();
    QObject::connect(frame, &Lustrin::WindowFrame::closeButtonClicked,
                     [] { throw std::runtime_error("no se cierra"); });
    auto& control = dynamic_cast<lustrin::UserControl&>(frame->control());
    const lustrin::Element* close = control.surface().find("Cerrar");
    ASSERT_NE(close, nullptr);
    auto* inner = frame->findChild<lustrin::qt::FormWindow*>();
    ASSERT_NE(inner, nullptr);
    const QPoint at(int((close->left() + close->width() / 2) / 15),
                    int((close->top() + close->height() / 2) / 15));
    QTest::mouseClick(inner, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(fake.message_boxes.size(), 1u);
    EXPECT_EQ(fake.message_boxes[0].text, "Error Cerrar_click: no se cierra");
    EXPECT_EQ(fake.message_boxes[0].icon, lustrin::MsgBoxIcon::Critical);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(lustrin::test::form_of(frame->control()).unloaded());
}

}  // namespace
