// Late-bound calls as a script makes them (see ScriptWorld.h) on a form with the progress bar,
// the picture strip, the tab header and the window frame.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ScriptWorld.h"
#include "hosting/Element.h"
#include "hosting/HostError.h"
#include "hosting/Registry.h"

using namespace lustrin;

namespace {

// The classes that a script places and creates here.
const std::vector<std::string> progids = {"Faldren.Progreso",        "PicClip.PictureClip",
                                          "PestanasLustrin.Pestana", "VentanasGlaucia.formulario",
                                          "faldren.progreso",        "No.Such"};

fuzz::YieldingServices* the_services = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    the_services = &fuzz::start_script_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ScriptWorld world(*the_services, progids);
    // A small form with one of each control on it, as the gallery starts. The frame is kept
    // small: its window outline costs a row for each of its twips in height.
    auto form = world.new_form("Form1");
    const std::pair<const char*, Placement> controls[] = {
        {"Faldren.Progreso", {0, 0, 1500, 390, ""}},
        {"PestanasLustrin.Pestana", {0, 600, 1500, 400, ""}},
        {"VentanasGlaucia.formulario", {0, 1200, 1500, 600, ""}}};
    const char* names[] = {"Bar", "Tab", "Frame"};
    for (int i = 0; i < 3; ++i) {
        try {
            world.adopt(form->add_control(controls[i].first, names[i], controls[i].second)
                            .shared_from_this());
        } catch (const HostError& e) {
            fuzz::finding(std::string(controls[i].first) + " cannot be placed: " + e.description());
        }
    }
    world.adopt(form->add_control(create_object("PicClip.PictureClip"), "PicClip.PictureClip",
                                  "Strip", {1600, 0, 600, 600, ""})
                    .shared_from_this());
    form.reset();
    world.run(in);
    return 0;
}
