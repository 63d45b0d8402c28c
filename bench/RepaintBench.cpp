// A full repaint of an 800 x 600 form of 200 elements, beside a memcpy of the same pixels.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>
#include <vector>

#include "hosting/HostForm.h"
#include "hosting/Picture.h"
#include "hosting/qt/ElementPainter.h"
#include "hosting/qt/QtServices.h"

namespace {

using namespace lustrin;

// 200 elements: 50 picture boxes of pixel scale, each holding an image and a label, and 50
// stretched images on the form beneath them.
std::shared_ptr<HostForm> make_form() {
    auto form = std::make_shared<HostForm>("Bench");
    // Form coordinates run at 15 units to the pixel, so 800 px is 12000.
    form->set_width(800 * 15);
    form->set_height(600 * 15);
    // Both pictures are shared by all 50 groups rather than made anew for each.
    auto picture = std::make_shared<Picture>(16, 16, 0xff3070c0u);
    auto strip = std::make_shared<Picture>(4, 15, 0xff60a0f0u);
    for (int i = 0; i < 50; ++i) {
        // Ten columns of 80 px and five rows of 120 px fill the form: i = 37 falls in column 7,
        // row 3, at 560, 360 px.
        const float x = float((i % 10) * 80 * 15), y = float((i / 10) * 120 * 15);
        auto& box = form->add_element(ElementKind::PictureBox, "Box" + std::to_string(i),
                                      {x, y, 76 * 15, 56 * 15, {}});
        // The children's move() calls below are in pixels because of this scale, without the
        // factor of 15.
        box.set_scale_mode(ScaleMode::Pixels);
        box.set_back_color(0x00ffffff);
        box.set_border_style(1);
        auto image = std::make_shared<Element>(ElementKind::Image, "Icon");
        box.add_child(image);
        image->move(4, 4, 16, 16);
        image->set_picture(picture);
        auto label = std::make_shared<Element>(ElementKind::Label, "Caption");
        box.add_child(label);
        label->move(24, 4, 48, 14);
        label->set_caption("Item " + std::to_string(i));
        label->set_transparent(true);
        // Starts 2 px below the 56 px high box. The strip is already 15 px high, so stretching
        // only widens it, from 4 to 76 px.
        auto& fill = form->add_element(ElementKind::Image, "Fill" + std::to_string(i),
                                       {x, y + 58 * 15, 76 * 15, 15 * 15, {}});
        fill.set_stretch(true);
        fill.set_picture(strip);
    }
    return form;
}

void Lustrin_Repaint200Elements800x600(benchmark::State& state) {
    qt::QtServices services;
    // Declared before the form, so the services are in place while it is built and are released
    // after it.
    ScopedServices scope(services);
    auto form = make_form();
    qt::ElementPainter painter;
    QImage target(800, 600, QImage::Format_ARGB32_Premultiplied);
    const QRect all(0, 0, 800, 600);
    for (auto _ : state) {
        // Beginning and ending the painter is part of the measured time; end() finishes the
        // painting before the pixels are handed on.
        QPainter p(&target);
        painter.paint_form(p, *form, all);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["elements"] = double(form->client().descendants().size());
}
BENCHMARK(Lustrin_Repaint200Elements800x600)->Unit(benchmark::kMicrosecond);

void Limit_Memcpy800x600(benchmark::State& state) {
    // Filling both buffers here touches their memory before timing starts. Each holds 1,920,000
    // bytes, as many as the 32-bit image above.
    std::vector<std::uint32_t> from(800 * 600, 0xff102030u), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
}
// Goals refer to this row by the part after "Limit_", so a rename must be matched there.
BENCHMARK(Limit_Memcpy800x600)->Unit(benchmark::kMicrosecond);

}  // namespace
