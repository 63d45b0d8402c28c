/*
 * Bridges script requests to Qt: two calls that block until the user is done, one that draws to a
 * file, and two classes that defer work to the event loop. The chooser and the window first ask
 * which platform Qt runs on, while drawing to a PNG needs no such check. The timer classes share
 * no state with the rest; their callbacks capture `this`, so each object owns its QTimers and
 * takes the connections with it when it goes.
 */
#include "ScriptScreen.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

#include "ScriptObjects.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/Render.h"

namespace lustrin {

namespace {

// Asks Qt for the platform in use, not the environment: a list such as "xcb;offscreen" may have
// fallen back to its last entry.
bool drawing_off_screen() {
    return QGuiApplication::platformName() == "offscreen";
}

}  // namespace

std::optional<std::string> file_from_chooser(const FileRequest& request) {
    if (drawing_off_screen()) return std::nullopt;
    const QString title = QString::fromStdString(request.title);
    const QString filter = QString::fromStdString(request.filter);
    const QString file = request.save ? QFileDialog::getSaveFileName(nullptr, title, {}, filter)
                                      : QFileDialog::getOpenFileName(nullptr, title, {}, filter);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

void write_png(Object& target, const std::string& path) {
    QImage image;
    if (auto* form = dynamic_cast<HostForm*>(&target)) {
        image = qt::render_form(*form);
    } else if (auto* element = dynamic_cast<Element*>(&target)) {
        image = qt::render_element(*element);
    } else if (UserControl* uc = control_of(target)) {
        Element* extender = uc->site() ? uc->site()->extender() : nullptr;
        image = qt::render_element(extender ? *extender : uc->surface());
    } else {
        throw HostError(err::NotSupported, HostError::standard_description(err::NotSupported) +
                                               ": a " + target.type_info().name() +
                                               " is not drawn");
    }
    qt::save_png(image, path);
}

void show_until_unloaded(HostForm& form) {
    if (drawing_off_screen())
        throw HostError(err::InvalidCall,
                        "Invalid procedure call or argument: lustrin.show needs a display; "
                        "scripts draw off screen unless QT_QPA_PLATFORM names a platform "
                        "(xcb, wayland)");
    // The loop below waits for a form_unloaded still to come, so a form already unloaded must not
    // reach it.
    if (form.unloaded()) return;
    // This reference holds the form through the loop, even if the handlers run there drop all
    // others.
    const auto keep = std::static_pointer_cast<HostForm>(form.shared_from_this());
    qt::FormWindow window(keep);
    QEventLoop loop;
    struct Quit : FormObserver {
        QEventLoop& loop;
        explicit Quit(QEventLoop& l) : loop(l) {}
        void form_unloaded(HostForm&) override { loop.quit(); }
    } quit(loop);
    keep->add_observer(&quit);
    window.show();
    loop.exec();
    // The observer lives on this stack frame, so the form must forget it before the return.
    keep->remove_observer(&quit);
}

LaterCall::LaterCall(std::function<void()> call) : m_call(std::move(call)) {}

LaterCall::~LaterCall() = default;

void LaterCall::request() {
    if (!QCoreApplication::instance()) return;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setInterval(0);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { m_call(); });
    }
    // A pending timer is left alone, which merges requests. A single-shot timer is inactive by the
    // time it fires, so a request made inside m_call starts another round.
    if (!m_timer->isActive()) m_timer->start();
}

struct ScreenTimers::Entry {
    std::unique_ptr<QTimer> timer;
    int ref = 0;
    bool running = false;
};

ScreenTimers::ScreenTimers(Tick tick) : m_tick(std::move(tick)) {}

ScreenTimers::~ScreenTimers() = default;

int ScreenTimers::start(int ms, int ref) {
    const int id = m_next_id++;
    auto entry = std::make_unique<Entry>();
    entry->ref = ref;
    entry->timer = std::make_unique<QTimer>();
    // Captures the number, not the entry, since a tick may erase entries.
    QObject::connect(entry->timer.get(), &QTimer::timeout, [this, id] {
        auto it = m_entries.find(id);
        // Timeouts during a running tick are dropped, not queued: at 100 ms, a tick lasting from
        // 100 to 450 loses those at 200, 300 and 400.
        if (it == m_entries.end() || it->second->running) return;
        it->second->running = true;
        m_tick(id, it->second->ref);
        // The tick may have stopped its own timer.
        if (auto again = m_entries.find(id); again != m_entries.end())
            again->second->running = false;
    });
    entry->timer->start(ms);
    m_entries.emplace(id, std::move(entry));
    return id;
}

std::optional<int> ScreenTimers::stop(int id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return std::nullopt;
    Entry& entry = *it->second;
    entry.timer->stop();
    // The timer is still emitting timeout further up the stack, so its deletion waits for the
    // event loop.
    if (entry.running) {
        QTimer* timer = entry.timer.release();
        timer->deleteLater();
    }
    // Read before the erase, which destroys the entry.
    const int ref = entry.ref;
    m_entries.erase(it);
    return ref;
}

void ScreenTimers::clear() {
    m_entries.clear();
}

}  // namespace lustrin
