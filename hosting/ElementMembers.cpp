// The late-bound face of elements: the members that hosts and scripts call by name or DISPID.
#include "Element.h"

#include "Dispatch.h"
#include "HostError.h"
#include "Picture.h"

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
    kTabIndex,
    kTabStop,
    kSetFocus,
    kExtenderLast = kSetFocus,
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
    kDefault = 170,
    kCancel,
    kPasswordChar,
};

constexpr std::string_view kEnabled_name = "Enabled";

// Extender members of a constituent control are answered by the element; the rest go to the
// object inside.
bool is_extender_member(DispId id) {
    return id >= kName && id <= kExtenderLast;
}

}  // namespace

// Binds the members to the table; a friend of Element, whose members of the late-bound shape are
// private.
class ElementMembers {
public:
    static Dispatch<Element> make_table();
};

Dispatch<Element> ElementMembers::make_table() {
    using E = Element;
    return Dispatch<Element>("Element", "ElementEvents")
        .property_get<&E::name>("Name", kName)
        .property_get<&E::index_number>("Index", kIndex)
        .property<&E::left, &E::set_left>("Left", kLeft)
        .property<&E::top, &E::set_top>("Top", kTop)
        .property<&E::width, &E::set_width>("Width", kWidth)
        .property<&E::height, &E::set_height>("Height", kHeight)
        .property<&E::visible, &E::set_visible>("Visible", kVisible)
        .property<&E::enabled, &E::set_enabled>("Enabled", kEnabled)
        .method_fn("ZOrder", kZOrder, &E::zorder_method,
                   {ParamInfo{"Position", VarType::Integer, false}})
        .property<&E::tag, &E::set_tag>("Tag", kTag)
        .property<&E::tooltip, &E::set_tooltip>("ToolTipText", kToolTipText)
        .method_fn("Move", kMove, &E::move_method)
        .property<&E::tab_index, &E::set_tab_index>("TabIndex", kTabIndex)
        .property<&E::tab_stop, &E::set_tab_stop>("TabStop", kTabStop)
        .method<&E::set_focus>("SetFocus", kSetFocus)
        .property<&E::back_color, &E::set_back_color>("BackColor", kBackColor)
        .property<&E::fore_color, &E::set_fore_color>("ForeColor", kForeColor)
        .property<&E::border_color, &E::set_border_color>("BorderColor", kBorderColor)
        .property<&E::border_style, &E::set_border_style>("BorderStyle", kBorderStyle)
        .property<&E::border_width, &E::set_border_width>("BorderWidth", kBorderWidth)
        .property<&E::scale_mode_number, &E::set_scale_mode_number>("ScaleMode", kScaleMode)
        .property<&E::picture, &E::set_picture>("Picture", kPicture)
        .property<&E::stretch, &E::set_stretch>("Stretch", kStretch)
        .property<&E::caption, &E::set_caption>("Caption", kCaption)
        .property<&E::alignment, &E::set_alignment>("Alignment", kAlignment)
        .property<&E::back_style, &E::set_back_style>("BackStyle", kBackStyle)
        .property<&E::word_wrap, &E::set_word_wrap>("WordWrap", kWordWrap)
        .property<&E::font_part<&Font::name>, &E::set_font_part<&Font::name>>("FontName", kFontName)
        .property<&E::font_part<&Font::size>, &E::set_font_part<&Font::size>>("FontSize", kFontSize)
        .property<&E::font_part<&Font::bold>, &E::set_font_part<&Font::bold>>("FontBold", kFontBold)
        .property<&E::font_part<&Font::italic>, &E::set_font_part<&Font::italic>>("FontItalic",
                                                                                  kFontItalic)
        .property<&E::font_part<&Font::underline>, &E::set_font_part<&Font::underline>>(
            "FontUnderline", kFontUnderline)
        .property<&E::value, &E::let_value>("Value", kValue)
        .property<&E::caption, &E::let_text>("Text", kText)
        .property<&E::sel_start, &E::set_sel_start>("SelStart", kSelStart)
        .property<&E::sel_length, &E::set_sel_length>("SelLength", kSelLength)
        .property_get<&E::list_count>("ListCount", kListCount)
        .property<&E::list_index, &E::set_list_index>("ListIndex", kListIndex)
        .method<&E::list_item>("List", kList, {"Index"})
        .method_fn(
            "AddItem", kAddItem, &E::add_item_method,
            {ParamInfo{"Item", VarType::String, false}, ParamInfo{"Index", VarType::Long, false}})
        .method<&E::remove_item>("RemoveItem", kRemoveItem, {"Index"})
        .method<&E::clear_list>("Clear", kClear)
        .property<&E::combo_style, &E::set_combo_style>("Style", kStyle)
        .property<&E::scroll_min, &E::set_scroll_min>("Min", kMin)
        .property<&E::scroll_max, &E::set_scroll_max>("Max", kMax)
        .property<&E::small_change, &E::set_small_change>("SmallChange", kSmallChange)
        .property<&E::large_change, &E::set_large_change>("LargeChange", kLargeChange)
        .property<&E::is_default, &E::set_default>("Default", kDefault)
        .property<&E::is_cancel, &E::set_cancel>("Cancel", kCancel)
        .property<&E::password_char, &E::set_password_char>("PasswordChar", kPasswordChar);
}

void Element::set_scale_mode_number(std::int16_t mode) {
    if (mode != 1 && mode != 3)
        throw HostError(err::InvalidPropertyValue,
                        "Invalid property value: ScaleMode is 1 (twips) or 3 (pixels)");
    set_scale_mode(mode == 3 ? ScaleMode::Pixels : ScaleMode::Twips);
}

// A scroll bar's Value is checked against its range and raises Change; other kinds keep the value.
void Element::let_value(std::int32_t v) {
    if (m_kind == ElementKind::ScrollBar)
        set_scroll_value(v);
    else
        set_value(v);
}

// Past the end, or -1, reads as an empty text.
Variant Element::list_item(std::int32_t index) {
    if (index < -1)
        throw HostError(381, "Invalid property array index: List(" + std::to_string(index) + ")");
    if (index < 0 || std::size_t(index) >= list().size()) return Variant("");
    return Variant(list()[std::size_t(index)]);
}

// ZOrder [position]: 0 or none to the top, 1 to the bottom.
Variant Element::zorder_method(std::span<Variant> a) {
    if (a.size() > 1) throw detail::wrong_argument_count("ZOrder");
    const std::int16_t position =
        a.empty() || a[0].is_empty() ? std::int16_t(0) : a[0].to_integer();
    if (position != 0 && position != 1)
        throw HostError(err::InvalidCall,
                        "Invalid procedure call or argument: ZOrder takes 0 or 1");
    zorder(position);
    return Variant();
}

// Move left [, top [, width [, height]]]: what is left out keeps its value.
Variant Element::move_method(std::span<Variant> a) {
    if (a.empty() || a.size() > 4) throw detail::wrong_argument_count("Move");
    move(a[0].to_single(), a.size() > 1 ? a[1].to_single() : top(),
         a.size() > 2 ? a[2].to_single() : width(), a.size() > 3 ? a[3].to_single() : height());
    return Variant();
}

// AddItem item [, index]: at the end when the index is left out.
Variant Element::add_item_method(std::span<Variant> a) {
    if (a.empty() || a.size() > 2) throw detail::wrong_argument_count("AddItem");
    add_item(a[0].to_string(), a.size() > 1 && !a[1].is_empty() ? a[1].to_long() : -1);
    return Variant();
}

namespace {

// Built apart from the guard, so that what every call runs stays small enough to be inlined.
const Dispatch<Element>& element_table() {
    static const Dispatch<Element> table = ElementMembers::make_table();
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
