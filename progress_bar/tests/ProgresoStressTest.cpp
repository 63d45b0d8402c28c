// The progress bar driven through a long run of values as a busy host drives it: late-bound lets
// of changing values, the percentage mode switched now and then, and a yield to the host on
// every change, in which the host's own handlers read the bar. The run leaves the bar exactly as
// a fresh bar given the last value, and holds no more memory at its end than after its start.
//
// The suite walks 300,000 values (under the sanitizers too); `make stress` (LUSTRIN_STRESS=full)
// walks ten million values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "hosting/Element.h"
#include "hosting/HostForm.h"
#include "hosting/UserControl.h"
#include "testing/FakeServices.h"
#include "testing/Stress.h"

namespace lustrin {
namespace {

using test::bytes_in_use;

std::int64_t walk_length() {
    return test::full_stress() ? 10'000'000 : 300'000;
}

struct CountingServices : test::FakeServices {
    std::function<void()> on_yield;
    void yield() override {
        FakeServices::yield();
        if (on_yield) on_yield();
    }
};

struct Placed {
    std::shared_ptr<HostForm> form = std::make_shared<HostForm>("Form1");
    Element& extender;
    Object& bar;
    explicit Placed(const char* name)
        : extender(form->add_control("Faldren.Progreso", name, {0, 0, 3945, 390, ""})),
          bar(*extender.object()) {}
    Element& element(const char* path) {
        return *dynamic_cast<UserControl&>(bar).surface().find_path(path);
    }
};

TEST(Stress, AProgressBarDrivenThroughMillionsOfValuesWithYieldsStaysExactAndBounded) {
    CountingServices services;
    ScopedServices installed(services);
    Placed placed("Progreso1");
    Object& bar = placed.bar;
    bar.let("Max", Variant(std::int32_t(1000)));

    const std::int64_t length = walk_length();
    std::int64_t changes = 0, reads = 0;
    std::int32_t last = 0;
    // The host's handlers run inside the yields: every so often one reads the bar back.
    services.on_yield = [&] {
        if (services.yields % 997 == 0 && bar.get("Value").to_long() == last) ++reads;
    };
    std::size_t after_start = 0;
    bool percent = false;
    for (std::int64_t i = 0; i < length; ++i) {
        if (i % 4096 == 0) {
            percent = !percent;
            bar.let("MostrarPorcentaje", Variant(percent));
        }
        // Values below the bar, across it and beyond its Max, in no simple order.
        const auto value = std::int32_t((i * 7919) % 2001 - 500);
        if (value != last) ++changes;
        last = value;
        bar.let("Value", Variant(value));
        if (i == length / 10) after_start = bytes_in_use();
    }
    EXPECT_EQ(services.yields, changes) << "one yield for each change of value";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(reads, services.yields / 997) << "every read inside a yield saw the value set";
    EXPECT_LE(bytes_in_use(), after_start + (std::size_t(1) << 20))
        << "the walk holds more memory at its end than after its start";

    // The same as a fresh bar given only the last value.
    Placed fresh("Progreso2");
    fresh.bar.let("Max", Variant(std::int32_t(1000)));
    fresh.bar.let("MostrarPorcentaje", Variant(percent));
    fresh.bar.let("Value", Variant(last));
    EXPECT_EQ(bar.get("Value").to_long(), last);
    EXPECT_EQ(placed.element("Caption").caption(), fresh.element("Caption").caption());
    EXPECT_EQ(placed.element("grafico(3)").left(), fresh.element("grafico(3)").left());
}

}  // namespace
}  // namespace lustrin
