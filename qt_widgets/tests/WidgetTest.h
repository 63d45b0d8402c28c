#pragma once

// What the widgets' tests share: an application, the runtime's Qt services (installed before any
// widget would install its own, so that reference forms made first have them too), and the host
// form inside a widget, for observing what the control raised.

#include <gtest/gtest.h>

#include "hosting/HostForm.h"
#include "hosting/Object.h"
#include "hosting/Services.h"
#include "hosting/UserControl.h"
#include "hosting/qt/QtServices.h"
#include "testing/Screenshot.h"

namespace lustrin::test {

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override { ensure_qt_application(); }
    qt::QtServices services;
    ScopedServices installed{services};
};

// The host form that a widget keeps its control on.
inline HostForm& form_of(Object& control) {
    auto& user_control = dynamic_cast<UserControl&>(control);
    return dynamic_cast<HostForm&>(*user_control.site()->parent_form());
}

// Hears one event of a control's form after the widget's signal has run, with the arguments as
// the slots left them.
class EventRecorder : public FormObserver {
public:
    EventRecorder(HostForm& form, std::string event) : m_form(form), m_event(std::move(event)) {
        m_form.add_observer(this);
    }
    ~EventRecorder() override { m_form.remove_observer(this); }
    void control_event(HostForm&, Element&, const EventInfo& event,
                       std::span<Variant> args) override {
        if (event.name == m_event) heard.emplace_back(args.begin(), args.end());
    }
    std::vector<std::vector<Variant>> heard;

private:
    HostForm& m_form;
    std::string m_event;
};

}  // namespace lustrin::test
