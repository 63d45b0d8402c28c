#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Object.h"
#include "SystemColor.h"
#include "Variant.h"

namespace lustrin {

enum class ElementKind : std::uint8_t {
    Surface,     // a user control's own surface: the root of its layout
    Form,        // a host form's client area: the root of a form
    Image,       // windowless picture
    Label,       // windowless text
    Shape,       // windowless rectangle outline
    PictureBox,  // windowed box with its own scale
    Frame,       // windowed captioned box
    TextBox,
    ComboBox,
    ScrollBar,
    Button,
    Control,  // a constituent control: an object (user control, picture strip) with an extender
};

std::string_view element_kind_name(ElementKind kind);
// "Image", "PictureBox", ... as written in layouts and form files (case-blind); error 5 if unknown.
ElementKind element_kind_from_name(std::string_view name);

// Surfaces and forms are roots: never the child of another element.
constexpr bool is_root_kind(ElementKind kind) {
    return kind == ElementKind::Surface || kind == ElementKind::Form;
}
// The controls that stand on their own: every kind but the roots and Control, which is made
// around the object it holds (a user control, a picture strip).
constexpr bool is_intrinsic_control(ElementKind kind) {
    return !is_root_kind(kind) && kind != ElementKind::Control;
}

// The kinds that take the keyboard's focus unless their TabStop says otherwise.
constexpr bool tab_stop_by_default(ElementKind kind) {
    switch (kind) {
        case ElementKind::TextBox:
        case ElementKind::ComboBox:
        case ElementKind::ScrollBar:
        case ElementKind::Button:
        case ElementKind::PictureBox:
        case ElementKind::Control:
            return true;
        default:
            return false;
    }
}

// The unit in which a container places its children.
enum class ScaleMode : std::uint8_t { Twips, Pixels };

struct Font {
    std::string name = "MS Sans Serif";
    float size = 8.25f;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

// The system colours "window background", "window text" and "button face".
inline constexpr std::int32_t SysWindowBackground = system_color(5);
inline constexpr std::int32_t SysWindowText = system_color(8);
inline constexpr std::int32_t SysButtonFace = system_color(15);

class Element;
class ElementEventSink;

// The object inside a constituent control's element when it is a control with a surface of its
// own: told when the host changes the extender's size, and asked for the surface to draw.
class ExtenderClient {
public:
    virtual ~ExtenderClient() = default;
    virtual void extender_resized(Element& extender) = 0;
    virtual Element& surface() = 0;
};

// Told of every change that can alter what an element tree looks like. The realisation repaints
// from it; `before` is true when told just before a change of place or size (so that the old
// area can be repainted too) and false after the change.
class ElementObserver {
public:
    virtual ~ElementObserver() = default;
    virtual void element_changed(Element& element, bool before) = 0;
    virtual void element_removed(Element& element) {}
};

// One element of a control's or form's tree. Its place and size are in its container's scale
// (twips, or pixels where the container says so), kept exactly as set. Children are listed
// topmost first; windowless children are always drawn beneath windowed ones, whatever the order.
// A name that outlives every element made with it (a layout template's, kept for the process):
// such elements share the text instead of keeping a copy each.
struct LastingName {
    const std::string& text;
};

// The font of `font`'s settings kept for the process: elements refer to one copy of each font.
const Font& lasting_font(const Font& font);

class Element : public Object {
public:
    Element(ElementKind kind, std::string name, int index = -1);
    Element(ElementKind kind, LastingName name, int index = -1);
    ~Element() override;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const TypeInfo& type_info() const override;
    Variant invoke(DispId id, Call call, std::span<Variant> args) override;
    Variant invoke_named(std::string_view name, Call call, std::span<Variant> args) override;
    bool names_are_type_members() const override { return false; }
    using Object::invoke;

    ElementKind kind() const { return m_kind; }
    const std::string& name() const { return *m_name; }
    int index() const { return m_index; }  // -1 when not an element of an array
    // "grafico(3)", or the plain name.
    std::string display_name() const;
    // Images, labels and shapes are windowless; every other kind has a window of its own.
    bool windowed() const {
        return m_kind != ElementKind::Image && m_kind != ElementKind::Label &&
               m_kind != ElementKind::Shape;
    }
    bool is_root() const { return m_kind == ElementKind::Surface || m_kind == ElementKind::Form; }

    // Tree.
    Element* parent() const { return m_parent; }
    Element& root();
    // Topmost first: the windowed layer, then the windowless one.
    const std::vector<std::shared_ptr<Element>>& children() const {
        return m_children && m_children_ordered ? m_children->list : ordered_children();
    }
    // Appends beneath the existing children of the same layer.
    Element& add_child(std::shared_ptr<Element> child);
    void remove_child(Element& child);
    // Room for `count` more children, for a builder that knows how many it adds.
    void reserve_children(std::size_t count);
    // The first element of the subtree (this included) with the name and index; nullptr if none.
    Element* find(std::string_view name, int index = -1);
    // Like find, but "name(3)" picks an array element by its index.
    Element* find_path(std::string_view display_name);
    // Every element of the subtree (this excluded), depth first, in stacking order.
    std::vector<Element*> descendants();
    // Names of the children, topmost first as drawn: windowed ones, then windowless ones.
    std::vector<std::string> stack() const;
    // Counts the children added to and removed from the tree that this element is the root of,
    // anywhere in it: an index of the tree's elements is stale when the count moved on.
    std::uint64_t structure_changes() const { return m_links ? m_links->structure_changes : 0; }

    // 0 brings the element to the top of its siblings of the same layer, 1 sends it to the bottom.
    // Constant time, however many siblings there are.
    void zorder(std::int16_t position = 0);

    // Place and size, in the container's scale.
    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    void set_left(float v);
    void set_top(float v);
    void set_width(float v);
    void set_height(float v);
    void move(float left, float top, float width, float height);

    bool visible() const { return m_visible; }
    void set_visible(bool v);
    bool enabled() const { return m_enabled; }
    void set_enabled(bool v);

    // Containers: the unit of the children's places.
    ScaleMode scale_mode() const { return m_scale_mode; }
    void set_scale_mode(ScaleMode m);

    std::int32_t back_color() const { return m_look->back_color; }
    void set_back_color(std::int32_t c);
    std::int32_t fore_color() const { return m_look->fore_color; }
    void set_fore_color(std::int32_t c);
    std::int32_t border_color() const { return m_look->border_color; }
    void set_border_color(std::int32_t c);
    std::int16_t border_style() const { return m_look->border_style; }
    void set_border_style(std::int16_t s);
    // Shapes: the outline's thickness in pixels, drawn inside the shape's box (1 to 8192).
    std::int16_t border_width() const { return m_rare ? m_rare->border_width : 1; }
    void set_border_width(std::int16_t w);

    // Images take their picture's size unless they stretch it; boxes and surfaces show it from
    // their top-left corner.
    const PictureRef& picture() const { return m_look->picture; }
    void set_picture(PictureRef p);
    bool stretch() const { return m_stretch; }
    void set_stretch(bool s);

    const std::string& caption() const;
    void set_caption(std::string text);
    // 0 left, 1 right, 2 centre.
    std::int16_t alignment() const { return m_look->alignment; }
    void set_alignment(std::int16_t a);
    bool transparent() const { return m_transparent; }
    void set_transparent(bool t);
    bool word_wrap() const { return m_word_wrap; }
    void set_word_wrap(bool w);
    const Font& font() const { return *m_look->font; }
    void set_font(Font f);

    const std::string& tooltip() const;
    void set_tooltip(std::string t);
    const std::string& tag() const;
    void set_tag(std::string t);
    // Scroll bars: the value as it is kept, without the range check or the Change of
    // set_scroll_value (layouts and the widget that the user moved set it so).
    std::int32_t value() const { return m_rare ? m_rare->value : 0; }
    void set_value(std::int32_t v);

    // Surfaces: persistent drawing (a drawn background survives repaints; this painter redraws
    // everything from the model, so it always does) and key preview (the control hears the keys
    // of its elements before they do).
    bool auto_redraw() const { return m_auto_redraw; }
    void set_auto_redraw(bool b) { m_auto_redraw = b; }
    bool key_preview() const { return m_key_preview; }
    void set_key_preview(bool b) { m_key_preview = b; }

    // The keyboard. TabIndex is the element's place in the order in which Tab visits its
    // container's children, from 0: unique among siblings, a new child comes last, and moving one
    // renumbers the others (past the end: the last place; negative: 380). TabStop false leaves
    // the element out of that order; it is true for the kinds that take the focus (text box,
    // combo box, scroll bar, button, picture box, constituent control) and false for the others.
    // An image set to true takes the focus as a button that its control paints does; a picture
    // box set to false (a control's drawing panel) takes none (FocusOrder.h).
    std::int16_t tab_index() const { return m_tab_index; }
    void set_tab_index(std::int16_t index);
    bool tab_stop() const { return m_tab_stop; }
    void set_tab_stop(bool b) { m_tab_stop = b; }
    // Surfaces: whether the control takes the focus itself when none of its elements can.
    bool can_get_focus() const { return m_can_get_focus; }
    void set_can_get_focus(bool b) { m_can_get_focus = b; }
    // Buttons: Enter anywhere on the form presses the default button, Escape the cancel button.
    // Making a button either one makes no other button of its tree that one.
    bool is_default() const { return m_default; }
    void set_default(bool b);
    bool is_cancel() const { return m_cancel; }
    void set_cancel(bool b);
    // Text boxes: the character shown in place of each one of the text, which stays as typed
    // (the first character of what is set; empty shows the text itself).
    const std::string& password_char() const;
    void set_password_char(std::string c);
    // Gives the element the focus through whoever hears its tree (the form); 5 when it cannot
    // take it (hidden, disabled, no kind that takes the focus, not on a form).
    void set_focus();

    // What the user edits in text boxes, combo boxes and scroll bars. Setting a different text or
    // value raises Change to the tree's event sink, as the user's edit does; set_caption and
    // set_value change them silently. All of it lives in a side structure that only the elements
    // which set it allocate.
    // `tell` false: the change without its Change, for a realisation that tells it itself.
    void set_text(std::string text, bool tell = true);
    // Text boxes: the selection, in characters. The start is at most the text's length (a larger
    // one is taken as the length), the length at most what follows the start; negative: 380.
    // Setting the text puts the selection at its start, empty.
    std::int32_t sel_start() const;
    std::int32_t sel_length() const;
    void set_sel_start(std::int32_t start);
    void set_sel_length(std::int32_t length);
    // Combo boxes: the list, and the item picked from it (-1: none). Picking an item, by the
    // user or by set_list_index, sets the text to it without a Change and raises Click; a text
    // typed or set that is not the picked item's leaves no item picked.
    const std::vector<std::string>& list() const;
    // Inserts at `index` (-1: at the end); past the end: 5.
    void add_item(std::string item, std::int32_t index = -1);
    void remove_item(std::int32_t index);
    void clear_list();
    std::int32_t list_index() const;
    // -1 to the list's count - 1, else 380.
    void set_list_index(std::int32_t index);
    // As set_list_index without the Click: what the user's pick does before its event is told.
    void pick_list_item(std::int32_t index);
    // 0 an editable text with a drop-down list, 2 a drop-down list only.
    std::int16_t combo_style() const;
    void set_combo_style(std::int16_t style);
    // Scroll bars: the range (Min may exceed Max: the bar then runs the other way) and the steps
    // of a click on an arrow and on the track. Value outside the range: 380. Moving the range
    // moves a value outside it to the nearer end, with a Change.
    std::int32_t scroll_min() const;
    std::int32_t scroll_max() const;
    std::int32_t small_change() const;
    std::int32_t large_change() const;
    void set_scroll_min(std::int32_t v);
    void set_scroll_max(std::int32_t v);
    void set_small_change(std::int32_t v);
    void set_large_change(std::int32_t v);
    void set_scroll_value(std::int32_t v);

    // Tells the tree's event sink of an event of this element without arguments ("Change").
    void tell_event(std::string_view event);

    // Constituent controls: the object placed here and its class.
    const ObjectRef& object() const;
    void set_object(ObjectRef o, std::string progid);
    const std::string& progid() const;

    // Roots only: who hears the events of the tree's elements. Not owned.
    void set_event_sink(ElementEventSink* s) { links().event_sink = s; }
    // The sink of this element's root (nullptr if none).
    ElementEventSink* event_sink();

    // Surfaces only: the element of another tree that holds this one (a control's extender on
    // its form). Changes are told through it to the observer of the outer tree. Not owned.
    void set_host(Element* extender) { links().host = extender; }
    Element* host() const { return m_links ? m_links->host : nullptr; }

    // Roots only: whoever draws the tree. Not owned.
    void set_observer(ElementObserver* o) { links().observer = o; }
    ElementObserver* observer() const { return m_links ? m_links->observer : nullptr; }

    // Elements that an element array loaded while running (not designed).
    bool loaded_at_run_time() const { return m_loaded_at_run_time; }
    void set_loaded_at_run_time(bool b) { m_loaded_at_run_time = b; }

    // A copy of the element's own settings (not its children), for loading array elements.
    std::shared_ptr<Element> clone_settings(int new_index) const;

    // Shares the element's look (colours, borders, picture, font, alignment) with every element
    // that was given an equal one this way: a layout's builder calls it for what it makes, so
    // that the instances of a control keep one copy of each designed look. Looks shared so are
    // kept for the process; the first change an element makes gets it a copy of its own.
    void share_look();

    // Changes of place, size or look are told to the root's observer.
    void changed(bool before = false);

    // Holds back the change notices of everything inside the root `root` (a control's surface)
    // while it lives, and then tells one change of the root, if anything inside it changed: a
    // routine that moves a dozen pieces repaints once. The root's own changes are told as they
    // happen. Children are drawn clipped to their container, so the root's box covers their old
    // places and their new ones.
    class HeldChanges {
    public:
        explicit HeldChanges(Element& root);
        ~HeldChanges();
        HeldChanges(const HeldChanges&) = delete;
        HeldChanges& operator=(const HeldChanges&) = delete;

    private:
        std::shared_ptr<Element> m_root;
    };

private:
    // The late-bound members that the typed ones above do not serve as they are: values that
    // travel as numbers of their own (ScaleMode 1 or 3, BackStyle 0 or 1, Index as an Integer),
    // the parts of the font, the lets that do more than the typed setters (a scroll bar's Value
    // checks its range, Text raises Change), the list's count and items, and the methods with
    // optional arguments. ElementMembers binds them with the rest in the member table.
    friend class ElementMembers;
    std::int16_t index_number() const { return m_index; }
    std::int16_t scale_mode_number() const { return m_scale_mode == ScaleMode::Pixels ? 3 : 1; }
    void set_scale_mode_number(std::int16_t mode);
    std::int16_t back_style() const { return m_transparent ? 0 : 1; }
    void set_back_style(std::int16_t style) { set_transparent(style == 0); }
    template <auto Part>
    auto font_part() const {
        return font().*Part;
    }
    template <auto Part>
    void set_font_part(std::remove_cvref_t<decltype(Font().*Part)> v) {
        Font f = font();
        f.*Part = std::move(v);
        set_font(std::move(f));
    }
    void let_value(std::int32_t v);
    void let_text(std::string text) { set_text(std::move(text)); }
    std::int32_t list_count() const { return std::int32_t(list().size()); }
    Variant list_item(std::int32_t index);
    Variant zorder_method(std::span<Variant> args);
    Variant move_method(std::span<Variant> args);
    Variant add_item_method(std::span<Variant> args);

    // The observer of the outermost tree: through the extender that holds a control's surface.
    ElementObserver* observer_of_tree();

    // Roots only: who hears and draws the tree, and the extender that holds it.
    struct Links {
        ElementObserver* observer = nullptr;
        ElementEventSink* event_sink = nullptr;
        Element* host = nullptr;
        std::uint16_t held = 0;     // HeldChanges alive on the root
        bool held_changed = false;  // something inside changed while held
        std::uint64_t structure_changes = 0;
    };
    // Text boxes, combo boxes and scroll bars: what the user edits beyond the text and value.
    struct Input {
        std::vector<std::string> list;
        std::int32_t list_index = -1;
        std::int32_t sel_start = 0, sel_length = 0;
        std::int32_t min = 0, max = 32767, small_change = 1, large_change = 1;
        std::int16_t combo_style = 0;
        std::string password_char;  // one character, or none
    };
    // What few elements set.
    struct Rare {
        Rare() = default;
        Rare(const Rare& o)
            : tooltip(o.tooltip),
              tag(o.tag),
              value(o.value),
              input(o.input ? std::make_unique<Input>(*o.input) : nullptr) {}
        std::string tooltip;
        std::string tag;
        std::int32_t value = 0;
        std::unique_ptr<Input> input;
        std::int16_t border_width = 1;
    };
    const Input* input() const { return m_rare ? m_rare->input.get() : nullptr; }
    Input& input_data();
    // Constituent controls: the object inside and its class (a text kept for the process).
    struct Hosted {
        ObjectRef object;
        const std::string* progid;
    };
    Links& links();
    Rare& rare();

    // How an element looks: counted references, copied on the first change by an element that
    // shares it.
    struct Look {
        Look() = default;
        Look(const Look& o)
            : font(o.font),
              picture(o.picture),
              back_color(o.back_color),
              fore_color(o.fore_color),
              border_color(o.border_color),
              border_style(o.border_style),
              alignment(o.alignment) {}
        const Font* font = nullptr;  // a lasting font
        PictureRef picture;
        std::int32_t back_color = SysButtonFace;
        std::int32_t fore_color = SysWindowText;
        std::int32_t border_color = 0;
        std::int16_t border_style = 0;
        std::int16_t alignment = 0;
        std::atomic<std::uint32_t> refs{1};
    };
    static Look* default_look(ElementKind kind);
    static Look* acquire(Look* look);
    static void release(Look* look);
    // The look, copied first if another element shares it.
    Look& own_look();

    // A container's children, topmost first. The order is kept by a list per layer linked
    // through the children themselves (m_above, m_below), so that a z-order change unlinks and
    // relinks one element and moves nothing else; the vector owns them and is put in that order
    // again when it is next read.
    struct Children {
        std::vector<std::shared_ptr<Element>> list;
        Element* top[2] = {nullptr, nullptr};  // per layer: 0 windowed, 1 windowless
        Element* bottom[2] = {nullptr, nullptr};
    };
    int layer() const { return windowed() ? 0 : 1; }
    // Links the element at the top (or the bottom) of its layer; unlinks it.
    void link(bool at_top);
    void unlink();
    const std::vector<std::shared_ptr<Element>>& ordered_children() const;

    // Laid out by size, so that an element costs what a widget does. Everything that only some
    // elements use sits behind a pointer that only those allocate.
    Element* m_parent = nullptr;
    std::unique_ptr<Children> m_children;  // none until the first child
    Element* m_above = nullptr;            // the siblings next to it in its layer
    Element* m_below = nullptr;
    const std::string* m_name;               // owned unless m_lasting_name
    Look* m_look;                            // one reference
    std::unique_ptr<std::string> m_caption;  // none while empty
    std::unique_ptr<Links> m_links;
    std::unique_ptr<Rare> m_rare;
    std::unique_ptr<Hosted> m_hosted;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    std::int16_t m_index;
    std::int16_t m_tab_index = 0;
    ElementKind m_kind;
    ScaleMode m_scale_mode = ScaleMode::Twips;
    bool m_visible : 1 = true;
    bool m_enabled : 1 = true;
    bool m_stretch : 1 = false;
    bool m_transparent : 1 = false;
    bool m_word_wrap : 1 = false;
    bool m_loaded_at_run_time : 1 = false;
    bool m_lasting_name : 1 = false;
    bool m_auto_redraw : 1 = false;
    bool m_key_preview : 1 = false;
    bool m_tab_stop : 1 = false;
    bool m_can_get_focus : 1 = true;
    bool m_default : 1 = false;
    bool m_cancel : 1 = false;
    // The children's vector is in their linked order (kept here rather than beside the list, so
    // that a container's side structure stays within the next smaller size of allocation).
    mutable bool m_children_ordered : 1 = true;
};

}  // namespace lustrin
