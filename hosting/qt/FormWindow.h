#pragma once

#include <QWidget>

#include <memory>

#include "hosting/HostForm.h"

namespace lustrin::qt {

// A host form on screen: a top-level window (borderless where the form says so) that paints the
// form's tree, repaints only what its elements report as changed, follows the form's place and
// size, delivers mouse and key input to the elements under the pointer and closes when the form
// unloads.
class FormWindow : public QWidget, public FormObserver, public ElementObserver {
    Q_OBJECT
public:
    explicit FormWindow(std::shared_ptr<HostForm> form, QWidget* parent = nullptr);
    ~FormWindow() override;

    HostForm& form() { return *m_form; }

    void form_unloaded(HostForm& form) override;
    void form_geometry_changed(HostForm& form) override;
    void element_changed(Element& element, bool before) override;
    void element_removed(Element& element) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void sync_geometry();
    std::shared_ptr<HostForm> m_form;
    bool m_closing = false;
};

}  // namespace lustrin::qt
