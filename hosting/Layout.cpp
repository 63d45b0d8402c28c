#include "Layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "HostError.h"
#include "JsonPlace.h"
#include "Nesting.h"
#include "Picture.h"
#include "Registry.h"
#include "Resources.h"
#include "Services.h"
#include "Text.h"
#include "UserControl.h"

namespace lustrin {

// One element of a template: what it is and the settings that make an instance of it.
struct LayoutTemplate::Node {
    ElementKind kind = ElementKind::Surface;
    std::string name;
    int index = -1;
    // Its place in the container's tab order, set once all its siblings are there; -1: the place
    // it comes to.
    int tab_index = -1;
    // Replayed in order on each instance; each one calls a setter with a value read at parse time.
    std::vector<std::function<void(Element&)>> settings;
    // Constituent controls: the class of the object inside, its picture and its properties.
    std::string progid;
    PictureRef object_picture;
    std::vector<std::pair<std::string, Variant>> properties;
    std::vector<Node> children;

    template <class T, class V>
    void add(void (Element::*setter)(T), V value) {
        settings.emplace_back(
            [setter, value = std::move(value)](Element& e) { (e.*setter)(value); });
    }
};

namespace {

using nlohmann::json;
using Node = LayoutTemplate::Node;

[[noreturn]] void bad(const std::string& what) {
    throw HostError(err::InvalidPropertyValue, "Invalid layout: " + what);
}

std::string quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

[[noreturn]] void bad_value(std::string_view key, const json& v, const std::string& expected) {
    bad(quoted(key) + " is " + v.dump() + ", not " + expected);
}

// A whole number from `lo` to `hi`. A float is taken only when it has no fraction: it is compared
// as a double before any conversion, so that no value outside the type is ever converted.
std::int64_t whole(const json& v, std::string_view key, std::int64_t lo, std::int64_t hi) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (hi >= 0 && u <= std::uint64_t(hi) && std::int64_t(u) >= lo) return std::int64_t(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= lo && i <= hi) return i;
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Below hi + 1 rather than up to hi: a double next to INT64_MAX is 2^63 itself.
        if (std::floor(d) == d && d >= double(lo) && d < double(hi) + 1.0) return std::int64_t(d);
    }
    bad_value(key, v, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
}

template <class T>
T whole_of(const json& v, std::string_view key) {
    return T(whole(v, key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A number of single precision: finite and no larger than a float holds.
float single(const json& v, std::string_view key) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
            return float(d);
    }
    bad_value(key, v, "a number of single precision");
}

bool boolean(const json& v, std::string_view key) {
    if (!v.is_boolean()) bad_value(key, v, "true or false");
    return v.get<bool>();
}

std::string text(const json& v, std::string_view key) {
    if (!v.is_string()) bad_value(key, v, "a text");
    return v.get<std::string>();
}

// A colour is 32 bits whichever way it is written. In "&H...&" the closing '&' makes the number a
// Long, so "&HFFFF&" is 65535 (where "&HFFFF" alone would be the Integer -1).
std::int32_t colour(const json& v, std::string_view key) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n <= UINT32_MAX) return std::int32_t(std::uint32_t(n));
    } else if (v.is_number_integer()) {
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
    bad_value(key, v, "a colour: a 32-bit number or an \"&H00BBGGRR&\" text");
}

ScaleMode scale(const json& v) {
    const std::string s = text(v, "scale");
    if (equals_ignore_case(s, "pixels")) return ScaleMode::Pixels;
    if (equals_ignore_case(s, "twips")) return ScaleMode::Twips;
    bad("scale is \"twips\" or \"pixels\"");
}

// A property's value as the literal it stands for: a whole number is an Integer or a Long where
// it fits, a Double beyond.
Variant property_value(const json& v, std::string_view key) {
    if (v.is_boolean()) return Variant(v.get<bool>());
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const auto i = v.get<std::int64_t>();
        if (i >= INT16_MIN && i <= INT16_MAX) return Variant(std::int16_t(i));
        if (i >= INT32_MIN && i <= INT32_MAX) return Variant(std::int32_t(i));
        return Variant(v.get<double>());
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= std::uint64_t(INT16_MAX)) return Variant(std::int16_t(u));
        if (u <= std::uint64_t(INT32_MAX)) return Variant(std::int32_t(u));
        return Variant(v.get<double>());
    }
    if (v.is_number()) return Variant(v.get<double>());
    if (v.is_string()) return Variant(v.get<std::string>());
    if (v.is_null()) return Variant();
    bad_value("properties." + std::string(key), v, "a boolean, number, text or null");
}

// What a parse needs besides the document: the library's files, each picture decoded once.
class Reader {
public:
    explicit Reader(std::string_view resource_id) : m_id(resource_id) {}

    PictureRef picture(const json& v) {
        const std::string path = text(v, "picture");
        auto [it, fresh] = m_pictures.try_emplace(path);
        if (fresh) {
            try {
                it->second = services().decode_picture(resource(m_id, path));
            } catch (...) {
                m_pictures.erase(it);
                throw;
            }
        }
        return it->second;
    }

    // Settings shared by the surface and every element.
    void settings(Node& n, const json& j) {
        const auto has = [&](const char* key) { return j.contains(key); };
        if (has("scale")) n.add(&Element::set_scale_mode, scale(j["scale"]));
        if (has("back_color"))
            n.add(&Element::set_back_color, colour(j["back_color"], "back_color"));
        if (has("fore_color"))
            n.add(&Element::set_fore_color, colour(j["fore_color"], "fore_color"));
        if (has("border_color"))
            n.add(&Element::set_border_color, colour(j["border_color"], "border_color"));
        if (has("border_style"))
            n.add(&Element::set_border_style,
                  whole_of<std::int16_t>(j["border_style"], "border_style"));
        if (has("border_width"))
            n.add(&Element::set_border_width,
                  std::int16_t(whole(j["border_width"], "border_width", 1, 8192)));
        if (has("stretch")) n.add(&Element::set_stretch, boolean(j["stretch"], "stretch"));
        if (has("caption")) n.add(&Element::set_caption, text(j["caption"], "caption"));
        if (has("alignment"))
            n.add(&Element::set_alignment, std::int16_t(whole(j["alignment"], "alignment", 0, 2)));
        if (has("transparent"))
            n.add(&Element::set_transparent, boolean(j["transparent"], "transparent"));
        if (has("word_wrap")) n.add(&Element::set_word_wrap, boolean(j["word_wrap"], "word_wrap"));
        if (has("visible")) n.add(&Element::set_visible, boolean(j["visible"], "visible"));
        if (has("enabled")) n.add(&Element::set_enabled, boolean(j["enabled"], "enabled"));
        if (has("tooltip")) n.add(&Element::set_tooltip, text(j["tooltip"], "tooltip"));
        if (has("tag")) n.add(&Element::set_tag, text(j["tag"], "tag"));
        // Scroll bars: the range and steps before the value, which must lie in the range.
        if (has("min"))
            n.add(&Element::set_scroll_min, std::int32_t(whole_of<std::int16_t>(j["min"], "min")));
        if (has("max"))
            n.add(&Element::set_scroll_max, std::int32_t(whole_of<std::int16_t>(j["max"], "max")));
        if (has("small_change"))
            n.add(&Element::set_small_change,
                  std::int32_t(whole(j["small_change"], "small_change", 0, 32767)));
        if (has("large_change"))
            n.add(&Element::set_large_change,
                  std::int32_t(whole(j["large_change"], "large_change", 0, 32767)));
        // Set without the Change that a program's setting raises: the control is still being
        // built and hears nothing yet.
        if (has("value"))
            n.settings.emplace_back([v = whole_of<std::int32_t>(j["value"], "value")](Element& e) {
                const auto [lo, hi] = std::minmax({e.scroll_min(), e.scroll_max()});
                if (v < lo || v > hi)
                    bad("'value' " + std::to_string(v) + " is outside " +
                        std::to_string(e.scroll_min()) + " to " + std::to_string(e.scroll_max()));
                e.set_value(v);
            });
        // Combo boxes: 0 an editable text with a list, 2 a list only; the list's items.
        if (has("style")) {
            const auto style = std::int16_t(whole(j["style"], "style", 0, 2));
            if (style == 1) bad("'style' is 0 or 2");
            n.add(&Element::set_combo_style, style);
        }
        if (has("list")) {
            const json& list = j["list"];
            if (!list.is_array()) bad_value("list", list, "a list of texts");
            std::vector<std::string> items;
            for (const json& item : list) items.push_back(text(item, "list"));
            n.settings.emplace_back([items = std::move(items)](Element& e) {
                for (const auto& item : items) e.add_item(item);
            });
        }
        if (has("auto_redraw"))
            n.add(&Element::set_auto_redraw, boolean(j["auto_redraw"], "auto_redraw"));
        if (has("key_preview"))
            n.add(&Element::set_key_preview, boolean(j["key_preview"], "key_preview"));
        if (has("tab_stop")) n.add(&Element::set_tab_stop, boolean(j["tab_stop"], "tab_stop"));
        if (has("tab_index")) n.tab_index = int(whole(j["tab_index"], "tab_index", 0, 32767));
        if (has("can_get_focus"))
            n.add(&Element::set_can_get_focus, boolean(j["can_get_focus"], "can_get_focus"));
        if (has("default")) n.add(&Element::set_default, boolean(j["default"], "default"));
        if (has("cancel")) n.add(&Element::set_cancel, boolean(j["cancel"], "cancel"));
        if (has("password_char"))
            n.add(&Element::set_password_char, text(j["password_char"], "password_char"));
        if (has("font")) n.add(&Element::set_font, font(j["font"]));
        // Place and size come before the picture, so that a stretched image keeps its box and
        // one that does not takes its picture's size. What is not given stays as it is.
        std::optional<float> place[4];
        const char* const keys[4] = {"left", "top", "width", "height"};
        for (int i = 0; i < 4; ++i)
            if (has(keys[i])) place[i] = single(j[keys[i]], keys[i]);
        if (place[0] || place[1] || place[2] || place[3])
            n.settings.emplace_back(
                [l = place[0], t = place[1], w = place[2], h = place[3]](Element& e) {
                    e.move(l.value_or(e.left()), t.value_or(e.top()), w.value_or(e.width()),
                           h.value_or(e.height()));
                });
        if (has("picture")) {
            if (n.kind == ElementKind::Control)
                n.object_picture = picture(j["picture"]);
            else
                n.add(&Element::set_picture, picture(j["picture"]));
        }
    }

    Font font(const json& f) {
        if (!f.is_object()) bad_value("font", f, "an object");
        Font font;
        if (f.contains("name")) font.name = text(f["name"], "font.name");
        if (f.contains("size")) font.size = single(f["size"], "font.size");
        if (f.contains("bold")) font.bold = boolean(f["bold"], "font.bold");
        if (f.contains("italic")) font.italic = boolean(f["italic"], "font.italic");
        if (f.contains("underline")) font.underline = boolean(f["underline"], "font.underline");
        return font;
    }

    void children(Node& parent, const json& list) {
        if (!list.is_array()) bad("\"children\" is a list");
        if (list.empty()) return;
        const NestingLevel level(m_depth, err::InvalidPropertyValue, "Invalid layout: an element",
                                 LayoutTemplate::MaxNesting);
        parent.children.reserve(list.size());
        for (const json& c : list) {
            if (!c.is_object()) bad("every element is an object");
            if (!c.contains("kind") || !c.contains("name"))
                bad("every element has a kind and a name");
            const std::string kind_name = text(c["kind"], "kind");
            ElementKind kind;
            try {
                kind = element_kind_from_name(kind_name);
            } catch (const HostError&) {
                bad("unknown kind '" + kind_name + "'");
            }
            if (is_root_kind(kind)) bad("a surface or form cannot be a child");
            Node& n = parent.children.emplace_back();
            n.kind = kind;
            n.name = text(c["name"], "name");
            if (n.name.empty()) bad("an element of kind " + kind_name + " has an empty name");
            if (c.contains("index")) n.index = int(whole(c["index"], "index", 0, 32767));
            settings(n, c);
            if (kind == ElementKind::Control) {
                if (!c.contains("progid")) bad("element '" + display(n) + "' has no progid");
                n.progid = text(c["progid"], "progid");
                if (c.contains("properties")) {
                    const json& props = c["properties"];
                    if (!props.is_object()) bad_value("properties", props, "an object");
                    for (const auto& [key, value] : props.items())
                        n.properties.emplace_back(key, property_value(value, key));
                }
            }
            if (c.contains("children")) children(n, c["children"]);
        }
    }

private:
    static std::string display(const Node& n) {
        return n.index < 0 ? n.name : n.name + "(" + std::to_string(n.index) + ")";
    }

    std::string_view m_id;
    std::map<std::string, PictureRef, std::less<>> m_pictures;
    int m_depth = 0;
};

void build_children(Element& parent, const std::vector<Node>& nodes, bool lasting) {
    if (nodes.empty()) return;
    parent.reserve_children(nodes.size());
    std::vector<std::pair<int, Element*>> places;
    for (const Node& n : nodes) {
        Element& e = parent.add_child(
            lasting ? std::make_shared<Element>(n.kind, LastingName{n.name}, n.index)
                    : std::make_shared<Element>(n.kind, n.name, n.index));
        for (const auto& set : n.settings) set(e);
        if (lasting) e.share_look();
        if (n.kind == ElementKind::Control) {
            ObjectRef object = create_object(n.progid);
            if (n.object_picture) object->set("Picture", Variant(n.object_picture));
            for (const auto& [key, value] : n.properties) object->let(key, value);
            host_constituent(e, std::move(object), n.progid);
        }
        build_children(e, n.children, lasting);
        if (n.tab_index >= 0) places.emplace_back(n.tab_index, &e);
    }
    // Places in the tab order, lowest first, so that each lands where the layout says whatever
    // the places of those still to come.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, e] : places) e->set_tab_index(std::int16_t(place));
}

}  // namespace

LayoutTemplate::LayoutTemplate(std::string_view text, std::string_view resource_id,
                               bool for_process)
    : m_root(std::make_unique<Node>()), m_for_process(for_process) {
    // Each level of elements is two levels of the document ("children", then the element), and
    // the deepest element may hold an object (its font).
    json doc;
    try {
        doc = parse_json(text, err::InvalidPropertyValue, "Invalid layout: the document",
                         2 * MaxNesting + 4);
    } catch (const json::exception& e) {
        bad(std::string("not JSON: ") + e.what());
    }
    if (!doc.is_object()) bad("a layout is a JSON object");
    Reader reader(resource_id);
    try {
        if (doc.contains("surface")) {
            if (!doc["surface"].is_object()) bad_value("surface", doc["surface"], "an object");
            reader.settings(*m_root, doc["surface"]);
        }
        if (doc.contains("children")) reader.children(*m_root, doc["children"]);
    } catch (const json::exception& e) {
        bad(std::string("wrong type of value: ") + e.what());
    }
}

LayoutTemplate::~LayoutTemplate() = default;

void LayoutTemplate::build(Element& root) const {
    for (const auto& set : m_root->settings) set(root);
    if (m_for_process) root.share_look();
    build_children(root, m_root->children, m_for_process);
}

const LayoutTemplate& layout_template(std::string_view resource_id, std::string_view path) {
    // Keyed by the embedded bytes as well, so that a library loaded again with other contents
    // gets a template of its own.
    using Key = std::tuple<std::string, std::string, const void*, std::size_t>;
    static std::mutex lock;
    // Never destroyed: elements that outlive the program's statics still refer to the texts.
    static auto& templates = *new std::map<Key, std::unique_ptr<const LayoutTemplate>>;
    const auto bytes = resource(resource_id, path);
    Key key{std::string(resource_id), std::string(path), bytes.data(), bytes.size()};
    std::lock_guard hold(lock);
    auto& slot = templates[key];
    if (!slot) {
        const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        try {
            slot = std::make_unique<const LayoutTemplate>(json, resource_id, true);
        } catch (...) {
            templates.erase(key);
            throw;
        }
    }
    return *slot;
}

void build_layout(Element& root, std::string_view json, std::string_view resource_id) {
    LayoutTemplate(json, resource_id).build(root);
}

}  // namespace lustrin
