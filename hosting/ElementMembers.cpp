// The late-bound face of elements: the members that hosts and scripts call by name or DISPID.
#include "Element.h"

#include "Dispatch.h"
#include "HostError.h"

namespace lustrin {

// Late binding. Members of every kind share one table; the names are those that hosts use.
namespace {

enum : DispId {
    kName = 1,
    kIndex,
    kLeft,
    kTop,
    kWidth,
    kHeight,
    kVisible,
    kEnabled,
    kZOrder,
    kTag,
    kToolTipText,
    kMove,
    kExtenderLast = kMove,
    kBackColor = 100,
    kForeColor,
    kBorderColor,
    kBorderStyle,
    kScaleMode,
    kPicture,
    kStretch,
    kCaption,
    kAlignment,
    kBackStyle,
    kWordWrap,
    kFontName,
    kFontSize,
    kFontBold,
    kFontItalic,
    kFontUnderline,
    kValue,
    kText,
    kSelStart,
    kSelLength,
    kListCount,
    kListIndex,
    kList,
    kAddItem,
    kRemoveItem,
    kClear,
    kStyle,
    kMin,
    kMax,
    kSmallChange,
    kLargeChange,
    kBorderWidth = 160,
};

constexpr std::string_view kEnabled_name = "Enabled";

// Extender members of a constituent control are answered by the element; the rest go to the
// object inside.
bool is_extender_member(DispId id) {
    return id >= kName && id <= kExtenderLast;
}

using E = Element;

template <class V>
using Get = std::function<V(E&)>;
template <class V>
using Let = std::function<void(E&, V)>;

Font with_font(const E& e, auto change) {
    Font f = e.font();
    change(f);
    return f;
}

Dispatch<Element> make_element_table() {
    return Dispatch<Element>("Element", "ElementEvents")
        .property_fn<std::string>("Name", kName, [](E& e) { return e.name(); })
        .property_fn<std::int16_t>("Index", kIndex, [](E& e) { return std::int16_t(e.index()); })
        .property_fn<float>(
            "Left", kLeft, [](E& e) { return e.left(); }, [](E& e, float v) { e.set_left(v); })
        .property_fn<float>(
            "Top", kTop, [](E& e) { return e.top(); }, [](E& e, float v) { e.set_top(v); })
        .property_fn<float>(
            "Width", kWidth, [](E& e) { return e.width(); }, [](E& e, float v) { e.set_width(v); })
        .property_fn<float>(
            "Height", kHeight, [](E& e) { return e.height(); },
            [](E& e, float v) { e.set_height(v); })
        .property_fn<VBool>(
            "Visible", kVisible, [](E& e) { return VBool(e.visible()); },
            [](E& e, VBool v) { e.set_visible(bool(v)); })
        .property_fn<VBool>(
            "Enabled", kEnabled, [](E& e) { return VBool(e.enabled()); },
            [](E& e, VBool v) { e.set_enabled(bool(v)); })
        .method_fn("ZOrder", kZOrder,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() > 1) throw detail::wrong_argument_count("ZOrder");
                       const std::int16_t position =
                           a.empty() || a[0].is_empty() ? std::int16_t(0) : a[0].to_integer();
                       if (position != 0 && position != 1)
                           throw HostError(
                               err::InvalidCall,
                               "Invalid procedure call or argument: ZOrder takes 0 or 1");
                       e.zorder(position);
                       return Variant();
                   },
                   {ParamInfo{"Position", VarType::Integer, false}})
        .property_fn<std::string>(
            "Tag", kTag, [](E& e) { return e.tag(); },
            [](E& e, std::string v) { e.set_tag(std::move(v)); })
        .property_fn<std::string>(
            "ToolTipText", kToolTipText, [](E& e) { return e.tooltip(); },
            [](E& e, std::string v) { e.set_tooltip(std::move(v)); })
        .method_fn("Move", kMove,
                   [](E& e, std::span<Variant> a) {
                       if (a.empty() || a.size() > 4) throw detail::wrong_argument_count("Move");
                       e.move(a[0].to_single(), a.size() > 1 ? a[1].to_single() : e.top(),
                              a.size() > 2 ? a[2].to_single() : e.width(),
                              a.size() > 3 ? a[3].to_single() : e.height());
                       return Variant();
                   })
        .property_fn<std::int32_t>(
            "BackColor", kBackColor, [](E& e) { return e.back_color(); },
            [](E& e, std::int32_t v) { e.set_back_color(v); })
        .property_fn<std::int32_t>(
            "ForeColor", kForeColor, [](E& e) { return e.fore_color(); },
            [](E& e, std::int32_t v) { e.set_fore_color(v); })
        .property_fn<std::int32_t>(
            "BorderColor", kBorderColor, [](E& e) { return e.border_color(); },
            [](E& e, std::int32_t v) { e.set_border_color(v); })
        .property_fn<std::int16_t>(
            "BorderStyle", kBorderStyle, [](E& e) { return e.border_style(); },
            [](E& e, std::int16_t v) { e.set_border_style(v); })
        .property_fn<std::int16_t>(
            "BorderWidth", kBorderWidth, [](E& e) { return e.border_width(); },
            [](E& e, std::int16_t v) { e.set_border_width(v); })
        .property_fn<std::int16_t>(
            "ScaleMode", kScaleMode,
            [](E& e) { return std::int16_t(e.scale_mode() == ScaleMode::Pixels ? 3 : 1); },
            [](E& e, std::int16_t m) {
                if (m != 1 && m != 3)
                    throw HostError(err::InvalidPropertyValue,
                                    "Invalid property value: ScaleMode is 1 (twips) or 3 (pixels)");
                e.set_scale_mode(m == 3 ? ScaleMode::Pixels : ScaleMode::Twips);
            })
        .property_fn<PictureRef>(
            "Picture", kPicture, [](E& e) { return e.picture(); },
            [](E& e, PictureRef p) { e.set_picture(std::move(p)); })
        .property_fn<VBool>(
            "Stretch", kStretch, [](E& e) { return VBool(e.stretch()); },
            [](E& e, VBool v) { e.set_stretch(bool(v)); })
        .property_fn<std::string>(
            "Caption", kCaption, [](E& e) { return e.caption(); },
            [](E& e, std::string v) { e.set_caption(std::move(v)); })
        .property_fn<std::int16_t>(
            "Alignment", kAlignment, [](E& e) { return e.alignment(); },
            [](E& e, std::int16_t v) { e.set_alignment(v); })
        .property_fn<std::int16_t>(
            "BackStyle", kBackStyle, [](E& e) { return std::int16_t(e.transparent() ? 0 : 1); },
            [](E& e, std::int16_t v) { e.set_transparent(v == 0); })
        .property_fn<VBool>(
            "WordWrap", kWordWrap, [](E& e) { return VBool(e.word_wrap()); },
            [](E& e, VBool v) { e.set_word_wrap(bool(v)); })
        .property_fn<std::string>(
            "FontName", kFontName, [](E& e) { return e.font().name; },
            [](E& e, std::string v) { e.set_font(with_font(e, [&](Font& f) { f.name = v; })); })
        .property_fn<float>(
            "FontSize", kFontSize, [](E& e) { return e.font().size; },
            [](E& e, float v) { e.set_font(with_font(e, [&](Font& f) { f.size = v; })); })
        .property_fn<VBool>(
            "FontBold", kFontBold, [](E& e) { return VBool(e.font().bold); },
            [](E& e, VBool v) { e.set_font(with_font(e, [&](Font& f) { f.bold = bool(v); })); })
        .property_fn<VBool>(
            "FontItalic", kFontItalic, [](E& e) { return VBool(e.font().italic); },
            [](E& e, VBool v) { e.set_font(with_font(e, [&](Font& f) { f.italic = bool(v); })); })
        .property_fn<VBool>(
            "FontUnderline", kFontUnderline, [](E& e) { return VBool(e.font().underline); },
            [](E& e, VBool v) {
                e.set_font(with_font(e, [&](Font& f) { f.underline = bool(v); }));
            })
        .property_fn<std::int32_t>(
            "Value", kValue, [](E& e) { return e.value(); },
            [](E& e, std::int32_t v) {
                if (e.kind() == ElementKind::ScrollBar)
                    e.set_scroll_value(v);
                else
                    e.set_value(v);
            })
        .property_fn<std::string>(
            "Text", kText, [](E& e) { return e.caption(); },
            [](E& e, std::string v) { e.set_text(std::move(v)); })
        .property_fn<std::int32_t>(
            "SelStart", kSelStart, [](E& e) { return e.sel_start(); },
            [](E& e, std::int32_t v) { e.set_sel_start(v); })
        .property_fn<std::int32_t>(
            "SelLength", kSelLength, [](E& e) { return e.sel_length(); },
            [](E& e, std::int32_t v) { e.set_sel_length(v); })
        .property_fn<std::int32_t>("ListCount", kListCount,
                                   [](E& e) { return std::int32_t(e.list().size()); })
        .property_fn<std::int32_t>(
            "ListIndex", kListIndex, [](E& e) { return e.list_index(); },
            [](E& e, std::int32_t v) { e.set_list_index(v); })
        .method_fn("List", kList,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() != 1) throw detail::wrong_argument_count("List");
                       const std::int32_t i = a[0].to_long();
                       if (i < -1)
                           throw HostError(381, "Invalid property array index: List(" +
                                                    std::to_string(i) + ")");
                       // Past the end, or -1, reads as an empty text.
                       if (i < 0 || std::size_t(i) >= e.list().size()) return Variant("");
                       return Variant(e.list()[std::size_t(i)]);
                   },
                   {ParamInfo{"Index", VarType::Long, false}})
        .method_fn(
            "AddItem", kAddItem,
            [](E& e, std::span<Variant> a) {
                if (a.empty() || a.size() > 2) throw detail::wrong_argument_count("AddItem");
                e.add_item(a[0].to_string(),
                           a.size() > 1 && !a[1].is_empty() ? a[1].to_long() : -1);
                return Variant();
            },
            {ParamInfo{"Item", VarType::String, false}, ParamInfo{"Index", VarType::Long, false}})
        .method_fn("RemoveItem", kRemoveItem,
                   [](E& e, std::span<Variant> a) {
                       if (a.size() != 1) throw detail::wrong_argument_count("RemoveItem");
                       e.remove_item(a[0].to_long());
                       return Variant();
                   },
                   {ParamInfo{"Index", VarType::Long, false}})
        .method_fn("Clear", kClear,
                   [](E& e, std::span<Variant> a) {
                       if (!a.empty()) throw detail::wrong_argument_count("Clear");
                       e.clear_list();
                       return Variant();
                   })
        .property_fn<std::int16_t>(
            "Style", kStyle, [](E& e) { return e.combo_style(); },
            [](E& e, std::int16_t v) { e.set_combo_style(v); })
        .property_fn<std::int32_t>(
            "Min", kMin, [](E& e) { return e.scroll_min(); },
            [](E& e, std::int32_t v) { e.set_scroll_min(v); })
        .property_fn<std::int32_t>(
            "Max", kMax, [](E& e) { return e.scroll_max(); },
            [](E& e, std::int32_t v) { e.set_scroll_max(v); })
        .property_fn<std::int32_t>(
            "SmallChange", kSmallChange, [](E& e) { return e.small_change(); },
            [](E& e, std::int32_t v) { e.set_small_change(v); })
        .property_fn<std::int32_t>(
            "LargeChange", kLargeChange, [](E& e) { return e.large_change(); },
            [](E& e, std::int32_t v) { e.set_large_change(v); });
}

// Built apart from the guard, so that what every call runs stays small enough to be inlined.
const Dispatch<Element>& element_table() {
    static const Dispatch<Element> table = make_element_table();
    return table;
}

}  // namespace

const TypeInfo& Element::type_info() const {
    return element_table().type_info();
}

Variant Element::invoke(DispId id, Call call, std::span<Variant> args) {
    // As by name: a constituent control's extender answers its own members and hands every other
    // DISPID (the default member among them) to the object inside.
    if (m_kind == ElementKind::Control && m_hosted && m_hosted->object && !is_extender_member(id))
        return m_hosted->object->invoke(id, call, args);
    return element_table().invoke(*this, id, call, args);
}

Variant Element::invoke_named(std::string_view name, Call call, std::span<Variant> args) {
    const MemberInfo* m = type_info().find(name);
    // A constituent control answers its extender's members itself and hands every other name
    // to the object inside. Enabled is the one extender member that a control may take over by
    // declaring its own: then the extender's Enabled is the control's.
    if (m_kind == ElementKind::Control && m_hosted && m_hosted->object &&
        (!m || !is_extender_member(m->dispid) ||
         (m->dispid == kEnabled && m_hosted->object->type_info().find(kEnabled_name))))
        return m_hosted->object->invoke(name, call, args);
    if (!m) return Object::invoke_named(name, call, args);
    return invoke(m->dispid, call, args);
}

}  // namespace lustrin
