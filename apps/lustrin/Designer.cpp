#include "Designer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyPage.h"
#include "hosting/Services.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/HandlerErrors.h"
#include "hosting/qt/QtServices.h"
#include "hosting/qt/Render.h"

namespace lustrin {

namespace {

// What the designer did, on standard output, for whoever drives it (the window test).
bool g_trace = false;
void trace(const std::string& line) {
    if (!g_trace) return;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The layer over a form in design mode: it takes the pointer from the controls, selects the
// control under a click and draws the selection's outline with its eight handles. It stays above
// the real widgets of the form, which are made as the form's elements first show.
class SelectionLayer : public QWidget {
public:
    SelectionLayer(qt::FormWindow& canvas, std::function<void()> on_select,
                   std::function<void()> on_open)
        : QWidget(&canvas),
          m_canvas(canvas),
          m_on_select(std::move(on_select)),
          m_on_open(std::move(on_open)) {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(canvas.rect());
        canvas.installEventFilter(this);
        raise();
    }

    Element* selected() const { return static_cast<Element*>(m_selected.lock().get()); }
    void select(Element* control) {
        m_selected = control ? control->weak_from_this() : std::weak_ptr<Object>();
        update();
        m_on_select();
    }

    // The topmost control under a point of the form: windowed ones lie over windowless ones, and
    // a control inside a frame or picture box over its container.
    Element* control_at(QPoint px) const {
        const qt::DeviceScale scale = qt::DeviceScale::current();
        Element* found = nullptr;
        Element* container = &m_canvas.form().client();
        while (container) {
            const QRect inside = scale.client(*container, scale.device_box(*container));
            Element* under = nullptr;
            for (const bool windowed : {true, false}) {
                for (const auto& child : container->children())
                    if (child->windowed() == windowed && child->visible() &&
                        scale.device_box(*child).contains(px) && inside.contains(px)) {
                        under = child.get();
                        break;
                    }
                if (under) break;
            }
            if (!under) break;
            found = under;
            const bool holds =
                under->kind() == ElementKind::Frame || under->kind() == ElementKind::PictureBox;
            container = holds ? under : nullptr;
        }
        return found;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_canvas) {
            if (event->type() == QEvent::Resize) setGeometry(m_canvas.rect());
            // A widget made for an element after the layer would lie over it.
            if (event->type() == QEvent::ChildAdded)
                QTimer::singleShot(0, this, [this] { raise(); });
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        Element* e = selected();
        if (!e) return;
        const QRect box = qt::DeviceScale::current().device_box(*e);
        QPainter p(this);
        QPen pen(QColor(0, 84, 166), 1, Qt::DashLine);
        p.setPen(pen);
        p.drawRect(box.adjusted(-2, -2, 1, 1));
        p.setPen(QColor(0, 84, 166));
        p.setBrush(QColor(255, 255, 255));
        const int xs[] = {box.left() - 3, box.center().x() - 2, box.right() - 1};
        const int ys[] = {box.top() - 3, box.center().y() - 2, box.bottom() - 1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1) p.drawRect(QRect(xs[i], ys[j], 4, 4));
    }

    void mousePressEvent(QMouseEvent* event) override {
        setFocus();
        select(control_at(event->position().toPoint()));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        select(control_at(event->position().toPoint()));
        if (selected()) m_on_open();
    }

private:
    qt::FormWindow& m_canvas;
    std::function<void()> m_on_select;
    std::function<void()> m_on_open;
    std::weak_ptr<Object> m_selected;
};

// A property page in a dialog: the page's surface drawn and running as a form of its own, with
// OK, Cancel and Apply. OK and Apply apply the page; Apply is enabled while its changed mark is
// set.
class PageDialog : public QDialog, public PageSite {
public:
    PageDialog(QWidget* parent, Element& control) : QDialog(parent) {
        m_page = create_property_page(control.shared_from_this(), this);
        setWindowTitle(QString::fromStdString(m_page->caption()));
        m_form = std::make_shared<HostForm>("PropertyPage");
        const float w = m_page->width_twips(), h = m_page->height_twips();
        m_form->set_width(w);
        m_form->set_height(h);
        m_form->add_control(m_page, "", "Page", {0, 0, w, h, ""});
        m_canvas = new qt::FormWindow(m_form, this, true);
        m_buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(m_canvas);
        layout->addWidget(m_buttons);
        QObject::connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
            apply_page();
            accept();
        });
        QObject::connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
        QObject::connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
                         [this] { apply_page(); });
        show_mark();
        // Sized to the page without fixing the size: a fixed size is a window manager's hint
        // that not every platform takes.
        resize(sizeHint());
    }
    ~PageDialog() override {
        m_page->set_page_site(nullptr);
        m_form->unload();
    }

    void page_marked_changed(PropertyPage&) override { show_mark(); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        QTimer::singleShot(0, this, [this] {
            // Where the page and the buttons lie in the dialog, for a driver that clicks them.
            const auto centre = [this](QWidget* w) {
                const QPoint c = w->mapTo(this, w->rect().center());
                return std::to_string(c.x()) + " " + std::to_string(c.y());
            };
            const QPoint at = m_canvas->mapTo(this, QPoint(0, 0));
            trace("page ready " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                  " apply " + centre(m_buttons->button(QDialogButtonBox::Apply)) + " ok " +
                  centre(m_buttons->button(QDialogButtonBox::Ok)));
        });
    }

private:
    void apply_page() {
        qt::report_handler_errors([&] { m_page->apply(); });
        trace("applied");
        show_mark();
    }
    void show_mark() {
        if (!m_buttons) return;
        QPushButton* apply = m_buttons->button(QDialogButtonBox::Apply);
        if (apply->isEnabled() != m_page->changed())
            trace(m_page->changed() ? "apply enabled" : "apply disabled");
        apply->setEnabled(m_page->changed());
    }

    std::shared_ptr<PropertyPage> m_page;
    std::shared_ptr<HostForm> m_form;
    qt::FormWindow* m_canvas = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

class DesignerWindow : public QMainWindow, public FormObserver {
public:
    DesignerWindow(std::shared_ptr<HostForm> form, std::string path)
        : m_form(std::move(form)), m_path(std::move(path)) {
        const QString file = QFileInfo(QString::fromStdString(m_path)).fileName();
        setWindowTitle(file + " - Lustrin designer");
        // In a scroll area, so that a form larger than the screen can be reached, and the
        // form's fixed size does not fix the window's.
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        m_canvas = new qt::FormWindow(m_form, scroll, true);
        scroll->setWidget(m_canvas);
        setCentralWidget(scroll);
        m_layer = new SelectionLayer(
            *m_canvas, [this] { selection_changed(); }, [this] { open_page(); });

        QMenu* file_menu = menuBar()->addMenu("&File");
        QAction* save = file_menu->addAction("&Save", [this] { save_form(); });
        save->setShortcut(QKeySequence::Save);
        file_menu->addSeparator();
        file_menu->addAction("&Close", [this] { close(); })->setShortcut(QKeySequence::Close);
        QMenu* control_menu = menuBar()->addMenu("&Control");
        m_properties = control_menu->addAction("&Properties...", [this] { open_page(); });
        m_properties->setShortcut(Qt::Key_F4);
        m_form->add_observer(this);
        selection_changed();
        m_layer->setFocus();
        // No minimum size from the layout: it is a hint to the window system that the
        // off-screen platform refuses with a warning, and the scroll area makes it needless.
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
        resize(m_canvas->width(), m_canvas->height() + menuBar()->sizeHint().height() +
                                      statusBar()->sizeHint().height());
    }
    ~DesignerWindow() override { m_form->remove_observer(this); }

    SelectionLayer& layer() { return *m_layer; }
    qt::FormWindow& canvas() { return *m_canvas; }

    // A change that a control tells its host is a change of the form file to be.
    void control_property_changed(HostForm&, Element& control, std::string_view key) override {
        m_dirty = true;
    }

    // The page of the selected control in its dialog; shown modal unless `grab_to` is given, in
    // which case the dialog is drawn to that PNG and closed.
    void open_page(const std::string& grab_to = {}) {
        Element* e = m_layer->selected();
        if (!e) return;
        std::unique_ptr<PageDialog> dialog;
        try {
            dialog = std::make_unique<PageDialog>(this, *e);
        } catch (const HostError& error) {
            if (error.number() != err::NotSupported) throw;
            statusBar()->showMessage(QString::fromStdString(e->display_name()) +
                                     " has no property page");
            trace("no page " + e->display_name());
            return;
        }
        trace("page " + e->display_name());
        if (!grab_to.empty()) {
            dialog->show();
            QApplication::processEvents();
            qt::save_png(dialog->grab().toImage(), grab_to);
            return;
        }
        dialog->exec();
        trace("page closed");
        m_canvas->update();
    }

    bool save_form() {
        try {
            form_file::save(*m_form, m_path);
        } catch (const HostError& e) {
            QMessageBox::critical(this, "Lustrin designer",
                                  QString::fromStdString(e.description()));
            return false;
        }
        m_dirty = false;
        statusBar()->showMessage("Saved " + QString::fromStdString(m_path));
        trace("saved " + m_path);
        return true;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_dirty) {
            const auto answer = QMessageBox::question(
                this, "Lustrin designer",
                "Save the changes to " + QFileInfo(QString::fromStdString(m_path)).fileName() + "?",
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
            if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save_form())) {
                event->ignore();
                return;
            }
        }
        event->accept();
    }

private:
    void selection_changed() {
        Element* e = m_layer->selected();
        if (!e) {
            statusBar()->showMessage("Click a control to select it");
            m_properties->setEnabled(false);
            return;
        }
        const std::string kind =
            e->progid().empty() ? std::string(element_kind_name(e->kind())) : e->progid();
        statusBar()->showMessage(QString::fromStdString(e->display_name() + " (" + kind + ")"));
        m_properties->setEnabled(true);
        trace("selected " + e->display_name());
    }

    std::shared_ptr<HostForm> m_form;
    std::string m_path;
    qt::FormWindow* m_canvas = nullptr;
    SelectionLayer* m_layer = nullptr;
    QAction* m_properties = nullptr;
    bool m_dirty = false;
};

}  // namespace

int run_designer(const DesignOptions& options) {
    qt::QtServices qt_services;
    qt_services.set_message_log([](std::string_view, std::string_view text) {
        std::fprintf(stderr, "lustrin design: %.*s\n", int(text.size()), text.data());
    });
    ScopedServices installed(qt_services);
    g_trace = options.trace;
    std::shared_ptr<HostForm> form;
    try {
        form = form_file::load(options.form, {}, false);
    } catch (const HostError& e) {
        std::fprintf(stderr, "lustrin design: %s\n", e.what());
        return 1;
    }
    int status = 0;
    {
        DesignerWindow window(form, options.form);
        if (!options.select.empty()) {
            Element* e = form->control(options.select);
            if (!e) {
                std::fprintf(stderr, "lustrin design: the form has no control '%s'\n",
                             options.select.c_str());
                return 1;
            }
            window.layer().select(e);
        }
        if (!options.png.empty() || !options.page.empty()) {
            window.show();
            QApplication::processEvents();
            if (!options.png.empty()) qt::save_png(window.grab().toImage(), options.png);
            if (!options.page.empty()) window.open_page(options.page);
            form->unload();
            return 0;
        }
        window.show();
        QTimer::singleShot(0, &window, [&window] {
            // Where the form lies in the window, for a driver that clicks on its controls.
            const QPoint at = window.canvas().mapTo(&window, QPoint(0, 0));
            trace("ready " + std::to_string(at.x()) + " " + std::to_string(at.y()));
        });
        status = QApplication::exec();
    }
    form->unload();
    return status;
}

}  // namespace lustrin
