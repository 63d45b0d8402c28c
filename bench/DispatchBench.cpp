// Late-bound calls: a property let by DISPID, and the same let by name (lookup included).
#include <benchmark/benchmark.h>

#include "hosting/PictureClip.h"

namespace {

void Lustrin_LetByDispId(benchmark::State& state) {
    lustrin::PictureClip strip;
    lustrin::Variant arg(std::int16_t(0));
    std::int16_t x = 0;
    for (auto _ : state) {
        // The mask keeps the value in 0 to 255, also when x wraps: 32767 gives 255, then -32768
        // gives 0. Each let therefore differs from the one before.
        arg = lustrin::Variant(std::int16_t(++x & 0xff));
        strip.invoke(lustrin::PictureClip::kClipX, lustrin::Call::Let, std::span(&arg, 1));
        benchmark::DoNotOptimize(strip.clip_x());
    }
}
BENCHMARK(Lustrin_LetByDispId);

void Lustrin_LetByName(benchmark::State& state) {
    lustrin::PictureClip strip;
    lustrin::Variant arg(std::int16_t(0));
    std::int16_t x = 0;
    for (auto _ : state) {
        arg = lustrin::Variant(std::int16_t(++x & 0xff));
        // Differs from the DISPID loop only in this first argument, so the gap between the two
        // times is the price of the lookup.
        strip.invoke("clipx", lustrin::Call::Let, std::span(&arg, 1));
        benchmark::DoNotOptimize(strip.clip_x());
    }
}
BENCHMARK(Lustrin_LetByName);

}  // namespace
