// The property bag as the automation host fills it (keys and values of a script's table, then
// ReadProperties of a placed control), and as a control writes it back against its defaults.
// Checked against a plain model: the last value written under a key, keys without case.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyBag.h"
#include "hosting/Text.h"

using namespace lustrin;

namespace {

// Same type and value; NaN equal to NaN, and numbers compared by their bits.
bool identical(const Variant& a, const Variant& b) {
    if (a.type() != b.type()) return false;
    if (const auto* x = std::get_if<double>(&a.storage()))
        return std::memcmp(x, &std::get<double>(b.storage()), sizeof(double)) == 0;
    if (const auto* x = std::get_if<float>(&a.storage()))
        return std::memcmp(x, &std::get<float>(b.storage()), sizeof(float)) == 0;
    return a == b;
}

const std::vector<std::string> keys = {
    "Value",           "value",         "VALUE",         "Max",        "MostrarPorcentaje",
    "Caption",         "",              "Tab0",          "\xff",       "SolapaBag",
    "SolapaActivaBag", "NombreSolapa1", "NombreSolapa3", "colorfondoBag"};
const std::vector<std::string> progids = {"Faldren.Progreso", "PicClip.PictureClip",
                                          "PestanasLustrin.Pestana", "VentanasGlaucia.formulario",
                                          "SolapasLustrin.Solapa"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_headless_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    PropertyBag bag;
    std::map<std::string, Variant> model;  // by lower-case key
    const int writes = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < writes; ++i) {
        const std::string key = fuzz::any_text(in, keys);
        const Variant value = fuzz::any_variant(in);
        if (in.ConsumeBool()) {
            bag.write(key, value);
            model[ascii_lower(key)] = value;
        } else {
            // A control's WriteProperties: a value equal to the default is not stored.
            const Variant default_value = fuzz::any_variant(in);
            bag.write(key, value, default_value);
            if (bag.contains(key)) {
                model[ascii_lower(key)] = value;
            } else {
                model.erase(ascii_lower(key));
                const bool numbers_equal = value.is_numeric() && default_value.is_numeric() &&
                                           value.to_double() == default_value.to_double();
                const bool texts_equal = value.type() == VarType::String &&
                                         default_value.type() == VarType::String &&
                                         value.to_string() == default_value.to_string();
                if (!identical(value, default_value) && !numbers_equal && !texts_equal)
                    fuzz::finding("a value unlike its default was not stored");
            }
        }
    }
    if (bag.entries().size() != model.size()) fuzz::finding("the bag holds another number of keys");
    for (const auto& [key, value] : model) {
        if (!identical(bag.read(key, Variant()), value))
            fuzz::finding("the bag gives back another value for '" + key + "'");
        const Variant default_value = fuzz::any_variant(in);
        try {
            const Variant read = bag.read(key, default_value);
            if (!default_value.is_empty() && read.type() != default_value.type())
                fuzz::finding("a value read against a default has another type");
        } catch (const HostError& e) {
            // A value that the default's type cannot hold: 6, 13, or 424 for an object.
            if (e.number() != err::Overflow && e.number() != err::TypeMismatch &&
                e.number() != err::ObjectRequired)
                fuzz::finding("reading a bag failed with error " + std::to_string(e.number()));
        }
    }

    // The control reads the bag when it is placed, and writes its own back. A tab container
    // makes a header control for each tab the bag asks for: past a few hundred that costs
    // seconds an input here, and the suite holds the counts up to the end of the range.
    const std::string progid = fuzz::any_text(in, progids);
    if (equals_ignore_case(progid, "SolapasLustrin.Solapa") && bag.contains("SolapaBag")) {
        try {
            if (bag.read("SolapaBag", Variant()).to_double() > 300) return 0;
        } catch (const HostError&) {
            // Not a number: the container refuses it.
        }
    }
    auto form = std::make_shared<HostForm>("Form1");
    try {
        Element& placed = form->add_control(progid, "Control1", {0, 0, 3945, 390, ""}, &bag);
        PropertyBag saved;
        form->save_control(placed, saved);
    } catch (const HostError&) {
        // An unknown class, or a value that the control refuses: the form goes on.
    }
    form->unload();
    return 0;
}
