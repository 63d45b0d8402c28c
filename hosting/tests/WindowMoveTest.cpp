// A form window's move by a control's caption press: one move per press, however often the
// control asks during it, and the press ends, for the window and for the element that asked,
// when the move does, by whichever sign of its end reaches the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/UserControl.h"
#include "hosting/WindowSystem.h"
#include "hosting/qt/FormWindow.h"
#include "testing/FakeServices.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

// A control whose title asks the window system to move its form on every motion with the left
// button alone held, as the window frame's does, and that writes down what its title hears.
class TitledControl : public UserControl {
public:
    TitledControl() {
        Element& title =
            surface().add_child(std::make_shared<Element>(ElementKind::Label, "title"));
        surface().set_scale_mode(ScaleMode::Pixels);
        title.move(0, 0, 200, 20);
    }
    const TypeInfo& type_info() const override {
        static const TypeInfo info("TitledControl", "TitledControlEvents");
        return info;
    }
    Variant invoke(DispId, Call, std::span<Variant>) override {
        throw HostError(err::NotSupported);
    }
    using Object::invoke;

    void element_event(Element&, std::string_view event, std::span<Variant> args) override {
        std::string line(event);
        for (const Variant& a : args) line += " " + a.to_string();
        heard.push_back(line);
        if (event == "MouseMove" && !args.empty() && args[0].to_integer() == 1) {
            win32::ReleaseCapture();
            win32::SendMessageA(hwnd, win32::WM_NCLBUTTONDOWN, win32::HTCAPTION, 0);
        }
    }

    std::int32_t hwnd = 0;
    std::vector<std::string> heard;
};

class MoveCounter : public FormObserver {
public:
    void form_caption_pressed(HostForm&) override { ++moves; }
    int moves = 0;
};

class WindowMove : public ::testing::Test {
public:
    static void SetUpTestSuite() { ensure_application(); }

    WindowMove() {
        form->set_width(4500);
        form->set_height(3000);
        form->add_control(control, "Test.Titled", "ctl", place(0, 0, 4500, 3000));
        control->hwnd = form->hwnd();
        form->add_observer(&counter);
        // Embedded, the window leaves the move to whoever holds it, as a window system's move
        // leaves the pointer to the window system: nothing but the signs below ends the press.
        window = std::make_unique<FormWindow>(form, &parent, /*embedded=*/true);
        window->resize(300, 200);
    }
    ~WindowMove() override {
        window.reset();
        form->remove_observer(&counter);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held,
               Qt::MouseButton button = Qt::NoButton) {
        QMouseEvent event(type, QPointF(at), window->mapToGlobal(QPointF(at)), button, held, {});
        QCoreApplication::sendEvent(window.get(), &event);
    }
    // The pointer comes back into the window, as when a window system's move gives it back.
    void enter(QPoint at) {
        const QPointF local(at);
        QEnterEvent event(local, local, window->mapToGlobal(local));
        QCoreApplication::sendEvent(window.get(), &event);
    }
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // A drag of the title in small steps with the left button held.
    void drag(QPoint from) {
        press(from);
        for (int i = 1; i <= 4; ++i) mouse(QEvent::MouseMove, from + QPoint(i, i), Qt::LeftButton);
    }

    test::WithFakeServices services;
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
    std::shared_ptr<TitledControl> control = std::make_shared<TitledControl>();
    MoveCounter counter;
    QWidget parent;
    std::unique_ptr<FormWindow> window;
};

TEST_F(WindowMove, ADragStartsOneMoveAndItsEndIsTheTitlesRelease) {
    struct Case {
        const char* name;
        std::function<void(WindowMove&)> end;
        // What the title hears of the end, and of the motion with no button that follows.
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"the release",
         [](WindowMove& t) {
             t.mouse(QEvent::MouseButtonRelease, {30, 12}, Qt::NoButton, Qt::LeftButton);
         },
         {"MouseUp 1 0 30 12", "MouseMove 0 0 60 12"}},
        {"a motion with no button",
         [](WindowMove& t) {
             t.mouse(QEvent::MouseMove, {40, 12}, Qt::NoButton);
         },
         {"MouseUp 1 0 40 12", "MouseMove 0 0 40 12", "MouseMove 0 0 60 12"}},
        {"the pointer coming back",
         [](WindowMove& t) {
             t.enter({50, 12});
         },
         {"MouseUp 1 0 50 12", "MouseMove 0 0 60 12"}},
    };
    for (const Case& c : cases) {
        control->heard.clear();
        counter.moves = 0;
        drag({10, 10});
        EXPECT_EQ(counter.moves, 1) << c.name << ": the rest of the press starts no move";
        // The first motion asked for the move; the title hears nothing more of the press.
        EXPECT_EQ(control->heard,
                  (std::vector<std::string>{"MouseDown 1 0 10 10", "MouseMove 1 0 11 11"}))
            << c.name;
        control->heard.clear();
        c.end(*this);
        mouse(QEvent::MouseMove, {60, 12}, Qt::NoButton);
        EXPECT_EQ(control->heard, c.heard) << c.name;
        EXPECT_EQ(counter.moves, 1) << c.name;
    }
}

TEST_F(WindowMove, ANewPressEndsAMoveWhoseEndNeverCameAndStartsItsOwn) {
    drag({10, 10});
    control->heard.clear();
    drag({20, 10});
    EXPECT_EQ(counter.moves, 2);
    EXPECT_EQ(control->heard, (std::vector<std::string>{"MouseUp 1 0 20 10", "MouseDown 1 0 20 10",
                                                        "MouseMove 1 0 21 11"}));
}

TEST_F(WindowMove, AButtonTheToolkitStillCountsAfterTheMoveIsNoDrag) {
    // The move ended with the pointer coming back while the toolkit still counted the left
    // button as held (it never saw the release): its next motions start no move.
    drag({10, 10});
    enter({50, 12});
    control->heard.clear();
    mouse(QEvent::MouseMove, {70, 12}, Qt::LeftButton);
    EXPECT_EQ(counter.moves, 1);
    EXPECT_EQ(control->heard, (std::vector<std::string>{"MouseMove 0 0 70 12"}));
}

TEST_F(WindowMove, WhereNoWindowSystemMovesTheWindowFollowsThePointerUntilTheRelease) {
    // A window of its own, on a platform with no move to offer.
    window = std::make_unique<FormWindow>(form);
    window->move(100, 100);
    window->show();
    const QPoint from = window->pos();
    press({10, 10});
    const QPoint pointer = QCursor::pos();
    // The first motion asks for the move, and the window follows the pointer from there.
    mouse(QEvent::MouseMove, {11, 10}, Qt::LeftButton);
    EXPECT_EQ(window->pos(), from);
    for (const QPoint step : {QPoint(5, 2), QPoint(12, 8), QPoint(30, 20)}) {
        QMouseEvent motion(QEvent::MouseMove, QPointF(10, 10), QPointF(pointer + step),
                           Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window.get(), &motion);
        EXPECT_EQ(window->pos(), from + step);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10),
                        QPointF(pointer + QPoint(30, 20)), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(window.get(), &release);
    mouse(QEvent::MouseMove, {90, 15}, Qt::NoButton);
    EXPECT_EQ(window->pos(), from + QPoint(30, 20)) << "the move ends with the release";
    EXPECT_EQ(counter.moves, 1);
    EXPECT_EQ(control->heard,
              (std::vector<std::string>{"MouseDown 1 0 10 10", "MouseMove 1 0 11 10",
                                        "MouseUp 1 0 10 10", "MouseMove 0 0 90 15"}));
}

}  // namespace
}  // namespace lustrin::qt
