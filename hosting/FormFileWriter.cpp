// Writing a form file: the document as JSON text, and the text into the file in place of the
// old one.

#include "FormFile.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "HostError.h"
#include "RegularFile.h"

namespace lustrin::form_file {

namespace {

// Ordered, so that settings are written in the order they were loaded.
using json = nlohmann::ordered_json;

json json_value(const Variant& v, const std::string& what) {
    switch (v.type()) {
        case VarType::Empty:
            return nullptr;
        case VarType::Boolean:
            return bool(v.to_boolean());
        case VarType::Integer:
        case VarType::Long:
            return v.to_long();
        case VarType::Single: {
            // Through its shortest text, so that 0.1f is written 0.1 and read back as the same
            // Single.
            char digits[32];
            const auto r = std::to_chars(digits, digits + sizeof digits, v.to_single());
            return json::parse(std::string_view(digits, std::size_t(r.ptr - digits)));
        }
        case VarType::Double:
            return v.to_double();
        case VarType::String:
            return v.to_string();
        default:
            throw HostError(err::TypeMismatch, HostError::standard_description(err::TypeMismatch) +
                                                   ": " + what + " is a " +
                                                   std::string(var_type_name(v.type())) +
                                                   ", which a form file cannot hold");
    }
}

// The controls of a list as JSON, with what each container holds.
json controls_json(const std::vector<FormFileControl>& list, int depth = 0) {
    const NestingLevel level(depth, err::InvalidPropertyValue, "a control of the form",
                             HostForm::max_levels);
    json controls = json::array();
    for (const FormFileControl& c : list) {
        json j = json::object();
        if (c.progid.empty())
            j["kind"] = std::string(element_kind_name(c.kind));
        else
            j["progid"] = c.progid;
        j["name"] = c.name;
        j["left"] = c.at.left;
        j["top"] = c.at.top;
        j["width"] = c.at.width;
        j["height"] = c.at.height;
        if (!c.at.tag.empty()) j["tag"] = c.at.tag;
        if (!c.settings.empty()) {
            json s = json::object();
            for (const auto& setting : c.settings)
                s[setting.name] =
                    json_value(setting.value, "the setting '" + setting.name + "' of " + c.name);
            j["settings"] = std::move(s);
        }
        if (c.stored) {
            // The bag's keys are its own, each once: appended without a search.
            json bag = json::object();
            auto& members = bag.get_ref<json::object_t&>();
            for (const auto& [key, value] : c.bag.entries())
                members.emplace_back(key,
                                     json_value(value, "the bag value '" + key + "' of " + c.name));
            j["bag"] = std::move(bag);
        }
        if (!c.controls.empty()) j["controls"] = controls_json(c.controls, depth);
        controls.push_back(std::move(j));
    }
    return controls;
}

}  // namespace

std::string text(const FormFileDocument& doc) {
    json form = json::object();
    form["name"] = doc.name;
    form["caption"] = doc.caption;
    form["left"] = doc.left;
    form["top"] = doc.top;
    form["width"] = doc.width;
    form["height"] = doc.height;
    form["border"] = doc.borderless ? "none" : "fixed";
    form["scale"] = doc.scale == ScaleMode::Pixels ? "pixels" : "twips";
    json out = json::object();
    out["form"] = std::move(form);
    out["controls"] = controls_json(doc.controls);
    return out.dump(2) + "\n";
}

void save(HostForm& form, const std::string& path) {
    // The whole text first: a control that fails to write its properties, or a value that a
    // form file cannot hold, leaves the old file untouched.
    replace_file(path, text(capture(form)));
}

}  // namespace lustrin::form_file
