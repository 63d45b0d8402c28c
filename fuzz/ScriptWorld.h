#pragma once

// A small interpreter over the fuzzer's bytes that does what a script can do with the runtime:
// late-bound calls by name and by DISPID with random arguments of every type, host calls and
// element events, new forms and controls, property pages (created, applied, their changed mark
// read and set), and handlers (of yields, of every form event and of a page's changed mark) that
// run more calls, unload the form or drop the last reference to what raised them. Any call may
// fail with a numbered error; nothing else may happen.
//
// The work of one input is capped (steps, controls made, pictures painted, sizes), so that an
// input costs milliseconds and a slow one stands out as a finding.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/PropertyPage.h"
#include "testing/FakeServices.h"

namespace lustrin::fuzz {

// The headless services, with the host's yield reported to whoever listens.
struct YieldingServices : test::FakeServices {
    std::function<void()> on_yield;
    void yield() override {
        FakeServices::yield();
        if (on_yield) on_yield();
    }
};

// Once per process: the headless host (see FuzzSupport.h) with yielding services installed.
YieldingServices& start_script_host();

class ScriptWorld : public FormObserver, public PageSite {
public:
    // `progids`: the classes that `form:add` and `lustrin.create` pick from.
    ScriptWorld(YieldingServices& services, std::vector<std::string> progids);
    ~ScriptWorld() override;

    // Keeps a reference as a script's variable does; forms are heard.
    void adopt(ObjectRef o);
    // A new form, heard, kept in a variable.
    std::shared_ptr<HostForm> new_form(const std::string& name);
    // Runs the program until its bytes or the step budget run out.
    void run(FuzzedDataProvider& in);

    void form_unloaded(HostForm&) override;
    void form_geometry_changed(HostForm&) override;
    void control_property_changed(HostForm&, Element&, std::string_view) override;
    void control_event(HostForm&, Element&, const EventInfo&, std::span<Variant> args) override;
    void element_event(HostForm&, Element&, std::string_view, std::span<Variant> args) override;
    void page_marked_changed(PropertyPage&) override;

protected:
    // What a target adds to the program: `count` operations of its own, run as
    // extra_operation(0 .. count - 1), beside the ones every script can do.
    virtual int extra_operations() const { return 0; }
    virtual void extra_operation(int, FuzzedDataProvider&) {}
    // A call (a member by name, or a host call or event for `notify`) that the target leaves
    // out because it would cost more than an input may take; the suite holds such cases.
    virtual bool too_costly(Object&, std::string_view, std::span<const Variant>) { return false; }

    Variant any(FuzzedDataProvider& in);
    ObjectRef pick(FuzzedDataProvider& in);
    void keep(ObjectRef o);
    // The objects of the pool that answer `member` (controls through their extenders too).
    std::vector<ObjectRef> answering(std::string_view member) const;
    std::shared_ptr<PropertyPage> pick_page(FuzzedDataProvider& in);

private:
    // Where the handlers hang: the host's yield, each kind of form event, a page's mark.
    enum Slot {
        OnYield,
        OnControlEvent,
        OnElementEvent,
        OnPropertyChanged,
        OnGeometry,
        OnUnload,
        OnPageChanged,
        SlotCount
    };

    void fire(Slot slot, std::span<Variant> args = {});
    std::shared_ptr<HostForm> pick_form(FuzzedDataProvider& in);
    std::string member_name(FuzzedDataProvider& in, Object& o);
    std::vector<Variant> arguments(FuzzedDataProvider& in);
    float extent(FuzzedDataProvider& in);
    // Counts a control about to be made; false once the input has made its share.
    bool may_make_control();
    void step(FuzzedDataProvider& in);
    void operation(FuzzedDataProvider& in);

    YieldingServices& m_services;
    std::vector<std::string> m_progids;
    std::vector<ObjectRef> m_pool;
    std::vector<PictureRef> m_pictures;
    std::vector<std::weak_ptr<HostForm>> m_forms;
    std::vector<std::weak_ptr<PropertyPage>> m_sited_pages;
    std::vector<std::uint8_t> m_handlers[SlotCount];
    std::size_t m_next_slot = 0;
    int m_forms_made = 0;
    int m_depth = 0;
    int m_budget = 200;
    int m_controls_left = 12;
    int m_paints_left = 2;
};

}  // namespace lustrin::fuzz
