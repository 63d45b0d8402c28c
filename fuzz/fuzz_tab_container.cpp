// Late-bound calls as a script makes them (see ScriptWorld.h) on a form with the tab container
// and its property page: tabs added and removed, the active tab switched by lets, by its headers'
// focus and arrow keys, while host controls tagged with tab numbers are brought forward, with
// handlers of its events that change the tab entered, the tab count or the form, or destroy what
// raised them; the page edited through its fields, applied, its changed mark set and heard.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptWorld.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/PropertyPage.h"

using namespace lustrin;

namespace {

const std::vector<std::string> progids = {"SolapasLustrin.Solapa", "SolapasLustrin.Propiedades",
                                          "PestanasLustrin.Pestana", "solapaslustrin.solapa",
                                          "No.Such"};

fuzz::YieldingServices* the_services = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_services = &fuzz::start_script_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ScriptWorld world(*the_services, progids);
    auto form = world.new_form("Form1");
    try {
        Element& tabs = form->add_control("SolapasLustrin.Solapa", "Tabs", {0, 0, 4800, 2400, ""});
        world.adopt(tabs.shared_from_this());
        tabs.let("Solapa", Variant(std::int16_t(3)));
        Element& frame = form->add_element(ElementKind::Frame, "Marco", {0, 0, 4800, 2400, ""});
        world.adopt(frame.shared_from_this());
        // The host's controls of each tab, and some that belong to none or to all; some of
        // them inside the frame.
        const char* tags[] = {"1", "2", "3", " 2 ", "x", ""};
        for (int i = 0; i < 6; ++i)
            world.adopt(form->add_element(i % 2 ? ElementKind::Label : ElementKind::PictureBox,
                                          "Host" + std::to_string(i),
                                          {float(300 + 200 * i), 900, 600, 300, tags[i],
                                           i < 3 ? &frame : nullptr})
                            .shared_from_this());
        tabs.let("NombreMarco", Variant(frame.shared_from_this()));
        world.adopt(create_property_page(tabs.shared_from_this(), &world));
    } catch (const HostError& e) {
        fuzz::finding("the tab container cannot be set up: " + e.description());
    }
    form.reset();
    world.run(in);
    return 0;
}
