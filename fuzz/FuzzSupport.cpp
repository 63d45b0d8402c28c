/*
 * Gives fuzz targets one Qt host per process and turns the fuzzer's bytes into texts and Variants.
 * start_headless_host does its set-up on the first call, and later calls return the same services.
 * any_text and any_variant change no state but the caller's provider, so the same bytes with the
 * same lists give the same values.
 */
#include "fuzz/FuzzSupport.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace lustrin::fuzz {

namespace {

void drop_qt_message(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

test::FakeServices& start_headless_host() {
    static test::FakeServices* services = [] {
        // The platform has to be set before the QGuiApplication below is constructed. The final 0
        // keeps a value that the environment already has.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LUSTRIN_REGISTRY", LUSTRIN_BUILD_REGISTRY, 0);
        // Decoders complain on standard error about every damaged image; the fuzzer's own
        // output is what matters.
        qInstallMessageHandler(drop_qt_message);
        // QGuiApplication refers to argc and argv for as long as it lives, so they are static like
        // the application itself.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        static test::FakeServices s;
        install_services(&s);
        return &s;
    }();
    return *services;
}

std::string any_text(FuzzedDataProvider& in, const std::vector<std::string>& words) {
    // Without words no choice is drawn, and the text is raw bytes, 40 at most.
    if (!words.empty() && in.ConsumeBool())
        return words[in.ConsumeIntegralInRange<std::size_t>(0, words.size() - 1)];
    return in.ConsumeRandomLengthString(40);
}

Variant any_variant(FuzzedDataProvider& in, const std::vector<ObjectRef>& objects,
                    const std::vector<PictureRef>& pictures) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    static const double edges[] = {
        0.0,           -0.0, 0.5,   -0.5,  1.5, 2.5,  32767.5,      -32768.5,     2147483647.5,
        -2147483648.5, 1e39, -1e39, 1e308, inf, -inf, std::nan(""), 3.4028235e38, 1e-310};
    // A draw of 11 has no case of its own and lands in the default. Once the bytes have run out
    // the draw is 0, which gives a default Variant.
    switch (in.ConsumeIntegralInRange(0, 11)) {
        case 0:
            return Variant();
        case 1:
            return Variant(in.ConsumeBool());
        case 2:
            return Variant(in.ConsumeIntegral<std::int16_t>());
        case 3:
            return Variant(in.ConsumeIntegral<std::int32_t>());
        case 4:
            return Variant(in.ConsumeFloatingPoint<float>());
        case 5:
            return Variant(in.ConsumeFloatingPoint<double>());
        case 6:
            return Variant(edges[in.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) - 1)]);
        case 7:
            return Variant(
                float(edges[in.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) - 1)]));
        case 8: {
            static const std::vector<std::string> numbers = {
                "",    " 12 ",       "&HFFFF", "&HFFFF&",  "1e39",     "-1D2",  "True", "False",
                "NaN", "2147483648", "-32769", "\xff\xfe", "\xc3\x28", "1.5.5", "&O777"};
            return Variant(any_text(in, numbers));
        }
        case 9:
            // With no objects to choose from, the value is a null reference; case 10 does the same
            // for pictures.
            if (!objects.empty())
                return Variant(
                    objects[in.ConsumeIntegralInRange<std::size_t>(0, objects.size() - 1)]);
            return Variant(ObjectRef());
        case 10:
            if (!pictures.empty())
                return Variant(
                    pictures[in.ConsumeIntegralInRange<std::size_t>(0, pictures.size() - 1)]);
            return Variant(PictureRef());
        default:
            return Variant(in.ConsumeIntegralInRange<std::int32_t>(-20000, 20000));
    }
}

void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

}  // namespace lustrin::fuzz
