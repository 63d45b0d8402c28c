// Reading a form file of N labels with a setting each, per control: the reader names the place of
// every control and setting it keeps, which must cost the same per control however long the
// file is. And one control whose bag holds N keys (a tab container's names), per key: a key
// must cost the same however many the object has.
#include <benchmark/benchmark.h>

#include <string>

#include "hosting/FormFile.h"

namespace {

std::string form_of(int controls) {
    std::string text = "{\"form\": {\"name\": \"Grande\"}, \"controls\": [\n";
    for (int i = 0; i < controls; ++i)
        text += std::string(i ? ",\n" : "") + "  {\"kind\": \"Label\", \"name\": \"l" +
                std::to_string(i) + "\", \"settings\": {\"Caption\": \"c\"}}";
    return text + "\n]}\n";
}

void Lustrin_ReadFormFile(benchmark::State& state) {
    const std::string text = form_of(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lustrin::form_file::parse(text, "grande.json"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Lustrin_ReadFormFile)->Arg(100)->Arg(1000)->Arg(10000);

std::string bag_of(int keys) {
    std::string text = "{\"controls\": [{\"progid\": \"SolapasLustrin.Solapa\", \"name\": \"s\", "
                       "\"bag\": {\"SolapaBag\": " + std::to_string(keys);
    for (int i = 1; i <= keys; ++i)
        text += ",\n\"NombreSolapa" + std::to_string(i) + "\": \"  " + std::to_string(i) + "  \"";
    return text + "}}]}\n";
}

void Lustrin_ReadFormFileBag(benchmark::State& state) {
    const std::string text = bag_of(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lustrin::form_file::parse(text, "solapa.json"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Lustrin_ReadFormFileBag)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
