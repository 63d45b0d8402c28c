// The tab container on a shown form full of tagged controls, switched over and over as a user
// switches it: clicks on the headers and arrow keys, sent to the form's window, and now and then
// a switch from the program. While a switch walks the form's controls the host processes its
// events (the runtime's yields), and a timer that fires there brings more: a click on another
// header or an arrow key (a whole switch inside the switch, or a key dropped because a keyboard
// switch is running), a control moved to another tab, a control moved and recoloured, a status
// line rewritten. The host shows a tab's controls and hides the others on the container's two
// frame events.
//
// After every switch the active tab and the header looks are as the clicks and keys make them;
// every few switches the form's stacking shows the active tab's controls above every other tagged
// control, those and only those visible. Memory in use at the end is what it was after the first
// tenth of the run.
//
// The suite runs 50 tabs, 500 controls and 300 switches (under the sanitizers too, where
// LeakSanitizer fails a run that leaks); `make stress` (LUSTRIN_STRESS=full) runs 500 tabs, 5,000
// controls and 1,000 switches.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hosting/Element.h"
#include "hosting/ElementArray.h"
#include "hosting/HostForm.h"
#include "hosting/Text.h"
#include "hosting/UserControl.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/QtServices.h"
#include "testing/Screenshot.h"
#include "testing/Stress.h"

namespace lustrin {
namespace {

struct Size {
    int tabs, controls, switches;
};

Size stress_size() {
    return test::full_stress() ? Size{500, 5000, 1000} : Size{50, 500, 300};
}

// A small generator of its own, so that every run walks the same sequence.
struct Sequence {
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    int below(int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int((state >> 33) % std::uint64_t(n));
    }
};

constexpr int Tpp = 15;  // twips per pixel of the headless screen
constexpr float Cell = 40 * Tpp;
constexpr int PerRow = 10;

// What the user and the program do; each outer step switches tabs.
enum class Outer { Click, Key, Let };
// What the timer does once during a switch's walk.
enum class During { Nothing, Click, Key, Retag, Restyle };

struct StressForm {
    Size size = stress_size();
    qt::QtServices services;
    ScopedServices installed{services};
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Stress");
    Object* solapa = nullptr;
    UserControl* container = nullptr;
    std::unique_ptr<ElementArray> headers;
    std::vector<std::vector<Element*>> by_tab;  // the host's own record of each tab's controls
    Element* status = nullptr;
    std::unique_ptr<qt::FormWindow> window;

    StressForm() {
        test::ensure_qt_application();
        Element& extender =
            form->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""});
        solapa = extender.object().get();
        container = dynamic_cast<UserControl*>(solapa);
        solapa->let("Solapa", std::int16_t(size.tabs));
        headers = std::make_unique<ElementArray>(container->surface(), "Pestana");
        for (int i = 1; i <= size.tabs; ++i) {
            std::vector<Variant> args{Variant(std::to_string(i)), Variant(std::int16_t(i))};
            solapa->call("NombreSolapa", args);
        }
        // Wide enough for the whole row of headers, so that a click reaches every one.
        const Element& last = headers->item(size.tabs);
        const float width = last.left() + last.width() + 600;
        const float height = 450 + 2 * Cell + 900;
        form->set_width(width);
        form->set_height(height + 600);
        extender.move(0, 0, width, height);

        // Each tab's controls lie on the same cells of the panel, as a tab's pages do.
        by_tab.resize(std::size_t(size.tabs) + 1);
        for (int i = 0; i < size.controls; ++i) {
            const int tab = 1 + i % size.tabs;
            const int cell = (i / size.tabs) % (2 * PerRow);
            Element& e = form->add_element(
                ElementKind::PictureBox, "c" + std::to_string(i),
                {60 + float(cell % PerRow) * Cell, 480 + float(cell / PerRow) * Cell, Cell - 30,
                 Cell - 30, std::to_string(tab)});
            e.set_back_color(0x204060 + 0x0B0705 * tab % 0x808080);
            e.set_visible(tab == 1);
            by_tab[std::size_t(tab)].push_back(&e);
        }
        status =
            &form->add_element(ElementKind::Label, "status", {60, height, width - 120, 300, ""});
        solapa->connect([this](Object&, const EventInfo& event, std::span<Variant> args) {
            if (args.empty()) return;
            const auto tab = std::size_t(args[0].to_integer());
            const bool show = event.name == "MostrarFrameSolapa";
            if (!show && event.name != "OcultarFrameSolapa") return;
            if (tab < by_tab.size())
                for (Element* e : by_tab[tab]) e->set_visible(show);
        });
        window = std::make_unique<qt::FormWindow>(form);
        window->show();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    std::int16_t active() const { return solapa->get("SolapaActiva").to_integer(); }
    bool looks_active(int tab) const {
        auto& header = dynamic_cast<UserControl&>(*headers->item(tab).object());
        return header.surface().find_path("FrameActiva")->visible();
    }
    QPoint centre_of(int tab) const {
        const Element& h = headers->item(tab);
        return QPoint(int((h.left() + h.width() / 2) / Tpp), int(h.height() / 2 / Tpp));
    }
    void click(int tab) {
        const QPoint at = centre_of(tab);
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              held, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &event);
        }
    }
    void key(bool right) {
        const int code = right ? Qt::Key_Right : Qt::Key_Left;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &press);
        QCoreApplication::sendEvent(window.get(), &release);
    }

    // Stacking and visibility: the tagged controls from the top of the form down start with
    // every control of the active tab, and only those are visible. Returns what is wrong, or "".
    std::string misplaced(int tab) const {
        const std::size_t expected = by_tab[std::size_t(tab)].size();
        std::size_t seen = 0;
        for (const auto& child : form->client().children()) {
            if (child->tag().empty()) continue;
            const bool of_tab = leading_number(child->tag()) == tab;
            if (seen < expected && !of_tab)
                return child->display_name() + " (tab " + child->tag() +
                       ") above a control of tab " + std::to_string(tab);
            if (child->visible() != of_tab)
                return child->display_name() + (of_tab ? " hidden" : " shown") + " on tab " +
                       std::to_string(tab);
            ++seen;
        }
        return seen >= expected ? "" : "controls of the tab missing";
    }
};

TEST(Stress,
     ATabContainerOfManyTabsSwitchedByClicksAndKeysWhileEventsArriveKeepsTheRightControlsInFront) {
    StressForm s;
    const Size size = s.size;
    Sequence random;

    // The model of what the window's input does: the header that has the window's focus (a
    // click on it again gives no new focus, so it switches nothing) and the active tab.
    int focus = 0;
    int active = 1;
    auto clicked = [&](int tab) {
        if (tab == focus) return;
        focus = tab;
        active = tab;
    };
    auto keyed = [&](bool right) {
        if (right && active < size.tabs) ++active;
        if (!right && active != 1) --active;
    };

    // The timer fires inside the switch's yields and does this switch's one thing there.
    During during = During::Nothing;
    int during_tab = 0;
    bool during_right = false;
    std::size_t retag_from = 0, retag_to = 0;
    int restyle_pick = 0;
    bool switching = false, done = false;
    int acted = 0, nested = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!switching || done) return;
        done = true;
        ++acted;
        switch (during) {
            case During::Nothing:
                break;
            case During::Click:
                s.click(during_tab);
                break;
            case During::Key:
                s.key(during_right);
                break;
            case During::Retag: {
                auto& from = s.by_tab[retag_from];
                Element* moved = from.back();
                from.pop_back();
                moved->let("Tag", Variant(" " + std::to_string(retag_to) + " moved"));
                s.by_tab[retag_to].push_back(moved);
                break;
            }
            case During::Restyle: {
                const auto& controls = s.by_tab[std::size_t(during_tab)];
                if (!controls.empty()) {
                    Element* e = controls[std::size_t(restyle_pick) % controls.size()];
                    e->let("Left", Variant(e->left() + 15));
                    e->let("BackColor", Variant(std::int32_t(restyle_pick)));
                }
                s.status->let("Caption",
                              Variant("events during " + std::to_string(acted) + " walks"));
                break;
            }
        }
    });
    timer.start();

    // The first click gives a header the focus; the keys go to it from then on.
    s.click(2);
    clicked(2);
    ASSERT_EQ(s.active(), 2);

    std::size_t in_use_early = 0, resident_early = 0;
    bool right = true;
    for (int n = 0; n < size.switches; ++n) {
        // The user's step: a click on another header, or an arrow key that has a tab to go to.
        const int before = active;
        const int pick = random.below(10);
        const Outer outer = pick < 4 ? Outer::Click : pick < 9 ? Outer::Key : Outer::Let;
        int target = 0;
        if (outer == Outer::Key) {
            if (random.below(8) == 0) right = !right;
            if (active == size.tabs) right = false;
            if (active == 1) right = true;
        } else {
            do target = 1 + random.below(size.tabs);
            while (target == active || target == focus);
        }
        const int entered = outer == Outer::Key ? active + (right ? 1 : -1) : target;

        // What arrives during its walk, on tabs that the switch leaves alone.
        const int what = random.below(10);
        during = what < 2   ? During::Nothing
                 : what < 4 ? During::Click
                 : what < 6 ? During::Key
                 : what < 8 ? During::Retag
                            : During::Restyle;
        during_right = random.below(2) == 0;
        restyle_pick = random.below(0xFFFFFF);
        do during_tab = 1 + random.below(size.tabs);
        while (during_tab == entered);
        if (during == During::Retag) {
            const std::set<int> involved{before, entered, during_tab};
            do retag_from = std::size_t(1 + random.below(size.tabs));
            while (involved.contains(int(retag_from)) || s.by_tab[retag_from].empty());
            do retag_to = std::size_t(1 + random.below(size.tabs));
            while (involved.contains(int(retag_to)) || retag_to == retag_from);
        }

        // The user's steps come further apart than the runtime's yield interval, so the walk's
        // first yield processes the host's events, and with them the timer.
        std::this_thread::sleep_for(qt::QtServices::YieldInterval + std::chrono::microseconds(100));
        switching = true;
        done = false;
        switch (outer) {
            case Outer::Click:
                s.click(target);
                break;
            case Outer::Key:
                s.key(right);
                break;
            case Outer::Let:
                s.solapa->let("SolapaActiva", std::int16_t(target));
                break;
        }
        switching = false;
        if (outer == Outer::Click) clicked(target);
        if (outer == Outer::Key) keyed(right);
        if (outer == Outer::Let) active = target;
        ASSERT_EQ(active, entered);
        // Inside the walk: a click runs a whole switch of its own; a key too, unless the
        // switch running is the keyboard's.
        if (done && during == During::Click && during_tab != focus) ++nested;
        if (done && during == During::Click) clicked(during_tab);
        if (done && during == During::Key && outer != Outer::Key) {
            const int was = active;
            keyed(during_right);
            if (active != was) ++nested;
        }

        ASSERT_EQ(s.active(), active) << "switch " << n;
        ASSERT_TRUE(s.looks_active(active)) << "switch " << n;
        if (before != active) {
            ASSERT_FALSE(s.looks_active(before)) << "switch " << n;
        }
        if (n % 10 == 0 || n == size.switches - 1) {
            const std::string wrong = s.misplaced(active);
            ASSERT_EQ(wrong, "") << "switch " << n << " to tab " << active;
        }
        if (n == size.switches / 10) {
            in_use_early = test::bytes_in_use();
            resident_early = test::resident_bytes();
        }
    }
    timer.stop();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();

    EXPECT_EQ(acted, size.switches) << "switches whose walk the timer did not reach";
    EXPECT_GT(nested, 0) << "no switch ran inside another";
    const std::size_t in_use = test::bytes_in_use(), resident = test::resident_bytes();
    std::printf(
        "%d switches over %d tabs and %d controls, %d with events during the walk (%d "
        "nested switches); in use %zu -> %zu KiB, resident %zu -> %zu KiB\n",
        size.switches, size.tabs, size.controls, acted, nested, in_use_early >> 10, in_use >> 10,
        resident_early >> 10, resident >> 10);
    EXPECT_LE(in_use, in_use_early + in_use_early / 20 + (std::size_t(1) << 20))
        << "the run holds more memory at its end than after its first tenth";
    if (!test::resident_set_lags()) {
        EXPECT_LE(resident, resident_early + resident_early / 10 + (std::size_t(4) << 20))
            << "the resident set grew during the run";
    }
}

}  // namespace
}  // namespace lustrin
