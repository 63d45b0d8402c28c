#include "Layout.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "HostError.h"
#include "Registry.h"
#include "Resources.h"
#include "Services.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& what) {
    throw HostError(err::InvalidPropertyValue, "Invalid layout: " + what);
}

// A colour is 32 bits whichever way it is written. In "&H...&" the closing '&' makes the number a
// Long, so "&HFFFF&" is 65535 (where "&HFFFF" alone would be the Integer -1).
std::int32_t colour(const json& v) {
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n >= INT32_MIN && n <= std::int64_t(UINT32_MAX)) return std::int32_t(std::uint32_t(n));
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.size() > 3 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h') && s.back() == '&') {
            std::uint32_t n = 0;
            const char* last = s.data() + s.size() - 1;
            const auto [end, ec] = std::from_chars(s.data() + 2, last, n, 16);
            if (ec == std::errc() && end == last) return std::int32_t(n);
        }
    }
    bad("a colour is a 32-bit number or an \"&H00BBGGRR&\" text, not " + v.dump());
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
        const std::string kind_name = c["kind"].get<std::string>();
        ElementKind kind;
        try {
            kind = element_kind_from_name(kind_name);
        } catch (const HostError&) {
            bad("unknown kind '" + kind_name + "'");
        }
        if (kind == ElementKind::Surface || kind == ElementKind::Form)
            bad("a surface or form cannot be a child");
        const std::string name = c["name"].get<std::string>();
        if (name.empty()) bad("an element of kind " + kind_name + " has an empty name");
        const int index = c.value("index", -1);
        if (c.contains("index") && (index < 0 || index > 32767))
            bad("element '" + name + "' has index " + std::to_string(index) + ", not 0 to 32767");
        auto e = std::make_shared<Element>(kind, name, index);
        Element& ref = parent.add_child(e);
        apply(ref, c, id);
        if (kind == ElementKind::Control) {
            if (!c.contains("progid")) bad("element '" + ref.display_name() + "' has no progid");
            const std::string progid = c["progid"].get<std::string>();
            ObjectRef object = create_object(progid);
            if (c.contains("picture"))
                object->set("Picture", Variant(embedded_picture(id, c["picture"])));
            if (c.contains("properties"))
                for (const auto& [key, value] : c["properties"].items())
                    object->let(key, json_to_variant(value));
            host_constituent(ref, std::move(object), progid);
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
    if (!doc.is_object()) bad("a layout is a JSON object");
    try {
        if (doc.contains("surface")) apply(root, doc["surface"], resource_id);
        if (doc.contains("children")) build_children(root, doc["children"], resource_id);
    } catch (const json::exception& e) {
        bad(std::string("wrong type of value: ") + e.what());
    }
}

}  // namespace lustrin
