#include "Layout.h"

#include <nlohmann/json.hpp>

#include "HostError.h"
#include "Registry.h"
#include "Resources.h"
#include "Services.h"
#include "Text.h"

namespace lustrin {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& what) {
    throw HostError(err::InvalidPropertyValue, "Invalid layout: " + what);
}

std::int32_t colour(const json& v) {
    if (v.is_number_integer()) return std::int32_t(v.get<std::int64_t>());
    if (v.is_string()) return std::int32_t(std::int64_t(leading_number(v.get<std::string>())));
    bad("a colour is a number or an \"&H...&\" text");
}

ScaleMode scale(const json& v) {
    const std::string s = v.get<std::string>();
    if (equals_ignore_case(s, "pixels")) return ScaleMode::Pixels;
    if (equals_ignore_case(s, "twips")) return ScaleMode::Twips;
    bad("scale is \"twips\" or \"pixels\"");
}

Variant json_to_variant(const json& v) {
    if (v.is_boolean()) return Variant(v.get<bool>());
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= INT16_MIN && i <= INT16_MAX) return Variant(std::int16_t(i));
        return Variant(std::int32_t(i));
    }
    if (v.is_number()) return Variant(v.get<double>());
    if (v.is_string()) return Variant(v.get<std::string>());
    if (v.is_null()) return Variant();
    bad("a property value is a boolean, number, text or null");
}

PictureRef embedded_picture(std::string_view id, const json& v) {
    return services().decode_picture(resource(id, v.get<std::string>()));
}

// Settings shared by the surface and every element.
void apply(Element& e, const json& j, std::string_view id) {
    if (j.contains("scale")) e.set_scale_mode(scale(j["scale"]));
    if (j.contains("back_color")) e.set_back_color(colour(j["back_color"]));
    if (j.contains("fore_color")) e.set_fore_color(colour(j["fore_color"]));
    if (j.contains("border_color")) e.set_border_color(colour(j["border_color"]));
    if (j.contains("border_style")) e.set_border_style(j["border_style"].get<std::int16_t>());
    if (j.contains("stretch")) e.set_stretch(j["stretch"].get<bool>());
    if (j.contains("caption")) e.set_caption(j["caption"].get<std::string>());
    if (j.contains("alignment")) e.set_alignment(j["alignment"].get<std::int16_t>());
    if (j.contains("transparent")) e.set_transparent(j["transparent"].get<bool>());
    if (j.contains("word_wrap")) e.set_word_wrap(j["word_wrap"].get<bool>());
    if (j.contains("visible")) e.set_visible(j["visible"].get<bool>());
    if (j.contains("enabled")) e.set_enabled(j["enabled"].get<bool>());
    if (j.contains("tooltip")) e.set_tooltip(j["tooltip"].get<std::string>());
    if (j.contains("tag")) e.set_tag(j["tag"].get<std::string>());
    if (j.contains("font")) {
        const json& f = j["font"];
        Font font;
        font.name = f.value("name", font.name);
        font.size = f.value("size", font.size);
        font.bold = f.value("bold", false);
        font.italic = f.value("italic", false);
        font.underline = f.value("underline", false);
        e.set_font(font);
    }
    // Place and size come before the picture, so that a stretched image keeps its box and one
    // that does not stretch takes its picture's size.
    e.move(j.value("left", e.left()), j.value("top", e.top()), j.value("width", e.width()),
           j.value("height", e.height()));
    if (j.contains("picture") && e.kind() != ElementKind::Control)
        e.set_picture(embedded_picture(id, j["picture"]));
}

void build_children(Element& parent, const json& list, std::string_view id) {
    if (!list.is_array()) bad("\"children\" is a list");
    for (const json& c : list) {
        if (!c.contains("kind") || !c.contains("name")) bad("every element has a kind and a name");
        const ElementKind kind = element_kind_from_name(c["kind"].get<std::string>());
        if (kind == ElementKind::Surface || kind == ElementKind::Form)
            bad("a surface or form cannot be a child");
        auto e = std::make_shared<Element>(kind, c["name"].get<std::string>(), c.value("index", -1));
        Element& ref = parent.add_child(e);
        apply(ref, c, id);
        if (kind == ElementKind::Control) {
            if (!c.contains("progid")) bad("element '" + ref.display_name() + "' has no progid");
            const std::string progid = c["progid"].get<std::string>();
            ObjectRef object = create_object(progid);
            if (c.contains("picture")) object->set("Picture", Variant(embedded_picture(id, c["picture"])));
            if (c.contains("properties"))
                for (const auto& [key, value] : c["properties"].items())
                    object->let(key, json_to_variant(value));
            ref.set_object(std::move(object), progid);
        }
        if (c.contains("children")) build_children(ref, c["children"], id);
    }
}

}  // namespace

void build_layout(Element& root, std::string_view text, std::string_view resource_id) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        bad(std::string("not JSON: ") + e.what());
    }
    try {
        if (doc.contains("surface")) apply(root, doc["surface"], resource_id);
        if (doc.contains("children")) build_children(root, doc["children"], resource_id);
    } catch (const json::exception& e) {
        bad(std::string("wrong type of value: ") + e.what());
    }
}

}  // namespace lustrin
