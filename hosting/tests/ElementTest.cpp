// The element tree: stacking, paths, pictures and scales, a text box's selection, what the observer
// is told, extenders, and element arrays.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hosting/Dispatch.h"
#include "hosting/Element.h"
#include "hosting/ElementArray.h"
#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"
#include "hosting/Text.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::error_of;

// Makes an element that belongs to no tree yet. An index of -1 marks a plain element; from 0 up it
// is an element of an array, whose display name carries the index, as in grafico(3).
std::shared_ptr<Element> make(ElementKind kind, std::string name, int index = -1) {
    return std::make_shared<Element>(kind, std::move(name), index);
}

std::vector<std::string> names_of(const Element& parent) {
    std::vector<std::string> out;
    for (const auto& c : parent.children()) out.push_back(c->display_name());
    return out;
}

// Records what the root's observer is told, as "before NAME" and "after NAME".
class RecordingObserver : public ElementObserver {
public:
    // The name is copied at once, with the index for array elements, so the record stays valid
    // after the element is gone. Setting up a tree may be told as well, so tests clear heard just
    // before the change they look at.
    void element_changed(Element& e, bool before) override {
        heard.push_back((before ? "before " : "after ") + e.display_name());
    }
    void element_removed(Element& e) override { heard.push_back("removed " + e.display_name()); }
    std::vector<std::string> heard;
};

TEST(ElementZOrder, ZeroBringsToTheTopAndOneSendsToTheBottomOfTheElementsOwnLayer) {
    struct Op {
        const char* name;
        std::int16_t position;
    };
    struct Case {
        std::vector<Op> ops;
        std::vector<std::string> stack;
    };
    // Added as box, lab, frame, img, text: windowed ones (box, frame, text) always come first.
    const Case cases[] = {
        {{}, {"box", "frame", "text", "lab", "img"}},
        {{{"img", 0}}, {"box", "frame", "text", "img", "lab"}},
        {{{"lab", 1}}, {"box", "frame", "text", "img", "lab"}},
        {{{"box", 1}}, {"frame", "text", "box", "lab", "img"}},
        {{{"text", 0}}, {"text", "box", "frame", "lab", "img"}},
        {{{"frame", 0}, {"box", 0}}, {"box", "frame", "text", "lab", "img"}},
        {{{"lab", 0}}, {"box", "frame", "text", "lab", "img"}},
        {{{"img", 1}}, {"box", "frame", "text", "lab", "img"}},
        {{{"text", 1}, {"img", 0}, {"frame", 1}}, {"box", "text", "frame", "img", "lab"}},
    };
    // Each case starts from a fresh tree and applies its moves in order. In the last one text is
    // at the bottom already, img passes lab, and frame then goes beneath text, which gives box,
    // text, frame and img, lab.
    for (const auto& c : cases) {
        auto root = make(ElementKind::Surface, "root");
        root->add_child(make(ElementKind::PictureBox, "box"));
        root->add_child(make(ElementKind::Label, "lab"));
        root->add_child(make(ElementKind::Frame, "frame"));
        root->add_child(make(ElementKind::Image, "img"));
        root->add_child(make(ElementKind::TextBox, "text"));
        std::string ops;
        for (const auto& op : c.ops) {
            root->find(op.name)->zorder(op.position);
            ops += std::string(op.name) + ":" + std::to_string(op.position) + " ";
        }
        EXPECT_EQ(root->stack(), c.stack) << ops;
        EXPECT_EQ(names_of(*root), c.stack) << ops;  // children are kept as drawn, topmost first
    }
}

TEST(ElementZOrder, ALonelyElementOfItsLayerStaysOnItsSideAndLateBindingTakesPositions) {
    auto root = make(ElementKind::Surface, "root");
    Element& lab = root->add_child(make(ElementKind::Label, "lab"));
    Element& box = root->add_child(make(ElementKind::PictureBox, "box"));
    Element& frame = root->add_child(make(ElementKind::Frame, "frame"));
    EXPECT_EQ(root->stack(), (std::vector<std::string>{"box", "frame", "lab"}));
    lab.zorder(0);
    EXPECT_EQ(names_of(*root), (std::vector<std::string>{"box", "frame", "lab"}));
    box.zorder(1);
    EXPECT_EQ(names_of(*root), (std::vector<std::string>{"frame", "box", "lab"}));

    std::vector<Variant> bottom = {Variant(std::int16_t(1))};
    frame.call("zOrDeR", bottom);
    EXPECT_EQ(root->stack(), (std::vector<std::string>{"box", "frame", "lab"}));
    frame.call("ZOrder");  // no argument: to the top
    EXPECT_EQ(root->stack(), (std::vector<std::string>{"frame", "box", "lab"}));

    // Only 0 and 1 are positions; anything else is refused and moves nothing.
    for (std::int16_t wrong : {std::int16_t(2), std::int16_t(-1)}) {
        std::vector<Variant> arg = {Variant(wrong)};
        // Reaching ADD_FAILURE means the call did not throw. The order is compared after the
        // catch, so a call that moves the element before it refuses fails as well.
        try {
            box.call("ZOrder", arg);
            ADD_FAILURE() << "ZOrder " << wrong << " was taken";
        } catch (const HostError& e) {
            EXPECT_EQ(e.number(), err::InvalidCall);
        }
        EXPECT_EQ(root->stack(), (std::vector<std::string>{"frame", "box", "lab"}));
    }
}

// Long mixed runs of additions, removals and z-order changes, with the list read at random
// moments (so that it is sometimes in order and sometimes not when the next change comes),
// against a plain list moved by hand: the order, and a change told exactly when something moved.
TEST(ElementZOrder, MixedRunsKeepTheOrderOfAPlainListAndTellOnlyRealMoves) {
    std::mt19937 random(7);
    // n must not be 0: n - 1 would wrap around to the largest size_t. The steps below see to it,
    // since some() is reached only with three or more elements in the model.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int run = 0; run < 20; ++run) {
        auto root = make(ElementKind::Surface, "root");
        RecordingObserver observer;
        root->set_observer(&observer);
        std::vector<std::shared_ptr<Element>> model;  // topmost first, windowed ones first
        // Finds the border between the layers by binary search, which needs the windowed elements
        // to stand first. Its iterators point into model and may not be used after an insert or
        // erase, so each step asks again.
        auto layer_range = [&](bool windowed) {
            const auto mid = std::partition_point(model.begin(), model.end(),
                                                  [](const auto& e) { return e->windowed(); });
            return windowed ? std::pair(model.begin(), mid) : std::pair(mid, model.end());
        };
        // Half the picks are at or next to a layer's edge, where the changes need most care.
        auto some = [&] {
            if (pick(2) == 0) return model[pick(model.size())];
            auto [begin, end] = layer_range(pick(2) == 0);
            // With one layer empty there is no edge to pick, and front() gives an element of the
            // other; the model itself is never empty here.
            if (begin == end) return model.front();
            // k is 0 or 1, cut to 0 in a layer of one element, so the pick is the first or second
            // from the top or from the bottom.
            const std::size_t n = std::size_t(end - begin),
                              k = std::min<std::size_t>(pick(2), n - 1);
            return pick(2) == 0 ? *(begin + std::ptrdiff_t(k)) : *(end - 1 - std::ptrdiff_t(k));
        };
        int made = 0;
        for (int step = 0; step < 400; ++step) {
            // Below three elements a step adds one. Otherwise 0 adds, 1 removes and the eight
            // values from 2 to 9 change the order, even ones to the top and odd ones to the
            // bottom.
            const std::size_t op = model.size() < 3 ? 0 : pick(10);
            std::string what;
            if (op == 0) {
                const bool windowed = pick(2) == 0;
                auto e = make(windowed ? ElementKind::PictureBox : ElementKind::Label,
                              "e" + std::to_string(made++));
                // A new element goes to the bottom of its own layer: with box above lab, a new
                // windowed e gives box, e, lab.
                model.insert(layer_range(windowed).second, e);
                root->add_child(e);
                what = "add " + e->name();
            } else if (op == 1) {
                // This copy of the pointer keeps the element alive after both lists let it go, so
                // that its name can still be read.
                auto e = some();
                model.erase(std::find(model.begin(), model.end(), e));
                root->remove_child(*e);
                what = "remove " + e->name();
            } else {
                auto e = some();
                const std::int16_t position = op % 2 == 0 ? 0 : 1;
                auto [begin, end] = layer_range(e->windowed());
                const auto at = std::find(begin, end, e);
                // Has to be worked out before the rotation: an element already first, or already
                // last for position 1, does not move, and the observer must then hear nothing.
                const bool moves = position == 0 ? at != begin : std::next(at) != end;
                // Rotating moves one element and keeps the order of the rest. In a, b, c the first
                // form takes c to the front, giving c, a, b, and the second takes a to the end,
                // giving b, c, a.
                if (position == 0)
                    std::rotate(begin, at, std::next(at));
                else
                    std::rotate(at, std::next(at), end);
                observer.heard.clear();
                e->zorder(position);
                what = e->name() + ".zorder " + std::to_string(position);
                EXPECT_EQ(observer.heard.size(), moves ? 1u : 0u) << what;
            }
            if (pick(4) == 0 || step == 399) {
                ASSERT_EQ(root->children(), model)
                    << "run " << run << " step " << step << " " << what;
            }
        }
    }
}

TEST(ElementTree, FindPathPicksArrayElementsByIndexAndNothingElse) {
    auto root = make(ElementKind::Surface, "UserControl");
    Element& box = root->add_child(make(ElementKind::PictureBox, "Picture1"));
    // Added out of order, so that a lookup by position instead of index would return the wrong
    // one.
    for (int i : {3, 0, 1}) box.add_child(make(ElementKind::PictureBox, "grafico", i));
    box.find("grafico", 3)->add_child(make(ElementKind::Label, "Caption"));
    // Names with parentheses of their own, as a layout may give them.
    box.add_child(make(ElementKind::Label, "I(", 0));
    box.add_child(make(ElementKind::Label, "f(x)"));

    struct Case {
        const char* path;
        const char* found;  // display name and parent, or nullptr for none
        const char* parent;
    };
    // The last parentheses count as an index only when they hold plain digits. I((0) is therefore
    // I( with index 0, while f(x) is found by its whole name and grafico(x) finds nothing, as no
    // element is called that. A bare name finds plain elements alone, which is why I( by itself
    // gives none.
    const Case cases[] = {
        {"grafico(3)", "grafico(3)", "Picture1"},
        {"GRAFICO(0)", "grafico(0)", "Picture1"},
        {"Caption", "Caption", "grafico(3)"},
        {"picture1", "Picture1", "UserControl"},
        {"grafico", nullptr, nullptr},  // every grafico is an array element
        {"grafico(2)", nullptr, nullptr},
        {"grafico()", nullptr, nullptr},
        {"grafico(x)", nullptr, nullptr},
        {"grafico(3x)", nullptr, nullptr},
        {"grafico( 3)", nullptr, nullptr},
        {"Picture1(-1)", nullptr, nullptr},
        {"I((0)", "I((0)", "Picture1"},
        {"f(x)", "f(x)", "Picture1"},
        {"I(", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Element* e = root->find_path(c.path);
        if (!c.found) {
            // The message calls e->display_name(), which works with a null e because it is
            // evaluated only when the expectation fails, and then e is not null.
            EXPECT_EQ(e, nullptr) << "'" << c.path << "' found " << e->display_name();
            continue;
        }
        ASSERT_NE(e, nullptr) << c.path;
        EXPECT_EQ(e->display_name(), c.found);
        ASSERT_NE(e->parent(), nullptr);
        EXPECT_EQ(e->parent()->display_name(), c.parent);
    }
    EXPECT_EQ(&box.find("grafico", 3)->root(), root.get());
    // Picture1, its three grafico, the Caption in one of them, I((0) and f(x) make seven; the root
    // itself is not counted.
    EXPECT_EQ(root->descendants().size(), 7u);
}

TEST(ElementPicture, AnImageThatDoesNotStretchTakesItsPictureSizeInItsContainersUnit) {
    struct Case {
        ElementKind kind;
        ScaleMode container;
        bool stretch;
        float tpp_y;
        float width, height;  // after the picture, 4 x 3 pixels, is set on a 100 x 200 element
    };
    // At 15 twips to a pixel 4 x 3 pixels become 60 x 45; with 20 vertically the height alone
    // changes, to 3 * 20 = 60. In a container that counts in pixels the twips do not matter and
    // the size is 4 x 3. A stretching image and a picture box keep their 100 x 200.
    const Case cases[] = {
        {ElementKind::Image, ScaleMode::Twips, false, 15, 60, 45},
        {ElementKind::Image, ScaleMode::Twips, false, 20, 60, 60},  // each axis its own scale
        {ElementKind::Image, ScaleMode::Pixels, false, 20, 4, 3},
        {ElementKind::Image, ScaleMode::Twips, true, 15, 100, 200},
        {ElementKind::Image, ScaleMode::Pixels, true, 15, 100, 200},
        {ElementKind::PictureBox, ScaleMode::Twips, false, 15, 100, 200},
    };
    const auto picture = std::make_shared<const Picture>(4, 3, 0xFF00FF00u);
    for (const auto& c : cases) {
        test::WithFakeServices services;
        services.fake.tpp_y = c.tpp_y;
        auto root = make(ElementKind::Surface, "root");
        root->set_scale_mode(c.container);
        Element& e = root->add_child(make(c.kind, "e"));
        e.move(10, 20, 100, 200);
        e.set_stretch(c.stretch);
        e.set("Picture", Variant(picture));
        EXPECT_EQ(e.picture(), picture);
        EXPECT_EQ(e.width(), c.width) << element_kind_name(c.kind) << " stretch " << c.stretch;
        EXPECT_EQ(e.height(), c.height) << element_kind_name(c.kind) << " stretch " << c.stretch;
        EXPECT_EQ(e.left(), 10);
    }
}

TEST(ElementPicture, TurningStretchOffTakesThePictureSize) {
    test::WithFakeServices services;
    auto root = make(ElementKind::Surface, "root");
    Element& img = root->add_child(make(ElementKind::Image, "img"));
    img.set_stretch(true);
    img.move(0, 0, 1000, 1000);
    // While stretching, the picture leaves the size alone, but the image keeps it: turning Stretch
    // off afterwards takes its 8 x 2 pixels at 15 twips each, 120 x 30, without the picture being
    // set again.
    img.set_picture(std::make_shared<const Picture>(8, 2, 0u));
    EXPECT_EQ(img.width(), 1000);
    img.let("Stretch", Variant(False));
    EXPECT_EQ(img.width(), 120);
    EXPECT_EQ(img.height(), 30);
}

// The selection is in characters as Text's character_count counts them, malformed bytes
// included: a stray continuation byte is a character of its own.
TEST(ElementInput, TheSelectionCountsTheCharactersThatTextCounts) {
    struct Case {
        const char* what;
        const char* text;
        std::int32_t characters;  // -1: as many as character_count finds
    };
    // A hex escape swallows every hex digit that follows, so the character after one must not be 0
    // to 9 or a to f; the x and o here are not. The second text has four bytes and three
    // characters.
    const Case cases[] = {
        {"plain", "abc", 3},
        {"two-byte character", "A\xC3\xB1o", 3},
        {"stray continuation byte", "\x80xyz", 4},
        {"sequence cut short at the end", "ab\xE2\x82", -1},
        {"overlong form", "\xC0\xAFx", -1},
    };
    for (const auto& c : cases) {
        const std::int32_t want =
            c.characters >= 0 ? c.characters : std::int32_t(character_count(c.text));
        auto box = make(ElementKind::TextBox, "txt");
        box->set_text(c.text);
        // Asking for 1000 characters from the start is cut to as many as there are, which makes
        // the length readable as a count.
        box->let("SelLength", Variant(std::int32_t(1000)));
        EXPECT_EQ(box->get("SelLength").to_long(), want) << c.what;
        box->set_sel_start(1000);
        EXPECT_EQ(box->sel_start(), want) << c.what;
        EXPECT_EQ(box->sel_length(), 0) << c.what;
    }
}

TEST(ElementObserver, PlaceAndSizeChangesAreToldBeforeAndAfterLookChangesAfter) {
    test::WithFakeServices services;
    struct Case {
        const char* what;
        std::function<void(Element&)> change;
        std::vector<std::string> heard;
    };
    // Changes that can alter the covered area are told twice, so that the observer can see both
    // the old area and the new; the others once, when done.
    const std::vector<std::string> both = {"before lab", "after lab"};
    const std::vector<std::string> after = {"after lab"};
    const Case cases[] = {
        {"left", [](Element& e) { e.set_left(10); }, both},
        {"top by name", [](Element& e) { e.let("Top", Variant(std::int16_t(7))); }, both},
        {"width", [](Element& e) { e.set_width(50); }, both},
        {"height", [](Element& e) { e.set_height(50); }, both},
        {"visible", [](Element& e) { e.set_visible(false); }, both},
        {"picture", [](Element& e) { e.set_picture(std::make_shared<const Picture>(1, 1, 0u)); },
         both},
        {"caption", [](Element& e) { e.set_caption("x"); }, after},
        {"back colour", [](Element& e) { e.set_back_color(0xFF); }, after},
        {"font", [](Element& e) { e.let("FontBold", Variant(True)); }, after},
        {"zorder", [](Element& e) { e.zorder(1); }, after},
    };
    for (const auto& c : cases) {
        auto root = make(ElementKind::Surface, "root");
        RecordingObserver observer;
        root->set_observer(&observer);
        Element& lab = root->add_child(make(ElementKind::Label, "lab"));
        // Gives lab a neighbour in its own layer to go beneath; alone there, zorder(1) would move
        // nothing and tell nothing.
        root->add_child(make(ElementKind::Label, "other"));
        observer.heard.clear();
        c.change(lab);
        EXPECT_EQ(observer.heard, c.heard) << c.what;
    }
}

// Setting what is already there repaints nothing.
TEST(ElementObserver, SettingTheSameValueTellsNothing) {
    test::WithFakeServices services;
    const auto picture = std::make_shared<const Picture>(2, 2, 0u);
    struct Case {
        const char* what;
        std::function<void(Element&)> change;
    };
    // Each case repeats what the element holds already. Place, picture, caption, back colour,
    // alignment and stretch come from the set-up below; visible, enabled, fore colour, font, scale
    // and value are a new element's defaults, so changing a default means changing its case.
    const Case cases[] = {
        {"left", [](Element& e) { e.set_left(30); }},
        {"top", [](Element& e) { e.set_top(40); }},
        {"width by name", [](Element& e) { e.let("Width", Variant(std::int32_t(500))); }},
        {"height", [](Element& e) { e.set_height(600); }},
        {"move", [](Element& e) { e.move(30, 40, 500, 600); }},
        {"visible", [](Element& e) { e.let("Visible", Variant(True)); }},
        {"enabled", [](Element& e) { e.set_enabled(true); }},
        {"caption", [](Element& e) { e.let("Caption", Variant("hello")); }},
        {"back colour", [](Element& e) { e.set_back_color(0x123456); }},
        {"fore colour", [](Element& e) { e.set_fore_color(SysWindowText); }},
        {"font name", [](Element& e) { e.let("FontName", Variant("MS Sans Serif")); }},
        {"alignment", [](Element& e) { e.set_alignment(2); }},
        {"stretch", [](Element& e) { e.set_stretch(true); }},
        {"picture", [&](Element& e) { e.set("Picture", Variant(picture)); }},
        {"scale", [](Element& e) { e.set_scale_mode(ScaleMode::Twips); }},
        {"zorder to the top when on top", [](Element& e) { e.zorder(0); }},
        {"value", [](Element& e) { e.set_value(0); }},
    };
    for (const auto& c : cases) {
        auto root = make(ElementKind::Surface, "root");
        RecordingObserver observer;
        root->set_observer(&observer);
        Element& img = root->add_child(make(ElementKind::Image, "img"));
        root->add_child(make(ElementKind::Image, "below"));
        img.set_stretch(true);
        img.set_picture(picture);
        img.move(30, 40, 500, 600);
        img.set_caption("hello");
        img.set_back_color(0x123456);
        img.set_alignment(2);
        observer.heard.clear();
        c.change(img);
        // The call to front() runs only if the expectation fails, when heard has an entry; on an
        // empty vector it would be undefined.
        EXPECT_TRUE(observer.heard.empty()) << c.what << ": told " << observer.heard.front();
    }
}

TEST(ElementObserver, ChangesInsideAControlsSurfaceReachTheFormThroughTheExtender) {
    auto form = make(ElementKind::Form, "Form1");
    RecordingObserver observer;
    form->set_observer(&observer);
    Element& extender = form->add_child(make(ElementKind::Control, "Progreso1"));
    // The surface is the root of a second tree; until set_host ties it to the extender, what
    // happens in it has no way to the form's observer.
    auto surface = make(ElementKind::Surface, "UserControl");
    Element& inner = surface->add_child(make(ElementKind::PictureBox, "grafico", 3));
    Element& deep = inner.add_child(make(ElementKind::Label, "Caption"));

    observer.heard.clear();
    deep.set_caption("50 %");
    EXPECT_TRUE(observer.heard.empty()) << "told before the surface was placed";

    // From here a change climbs from the element to its surface, on to the extender and up to the
    // form, whose observer hears the name of the element that changed and not the extender's.
    surface->set_host(&extender);
    deep.set_caption("60 %");
    inner.set_left(15);
    EXPECT_EQ(observer.heard,
              (std::vector<std::string>{"after Caption", "before grafico(3)", "after grafico(3)"}));

    // Removal is told the same way, so that the window drops what it kept for the element.
    observer.heard.clear();
    // Removal ends with "removed" in place of "after", and deep must not be used once it is gone,
    // so a new label takes its place.
    inner.remove_child(deep);
    EXPECT_EQ(observer.heard, (std::vector<std::string>{"before Caption", "removed Caption"}));
    Element& deep_again = inner.add_child(make(ElementKind::Label, "Caption"));

    // A surface with an observer of its own is drawn by that one.
    RecordingObserver own;
    surface->set_observer(&own);
    observer.heard.clear();
    deep_again.set_caption("70 %");
    EXPECT_TRUE(observer.heard.empty());
    EXPECT_EQ(own.heard, std::vector<std::string>{"after Caption"});

    // Both ties have to be cut: with its own observer gone but the host kept, the notice would go
    // to the form again.
    surface->set_observer(nullptr);
    surface->set_host(nullptr);
    deep_again.set_caption("80 %");
    EXPECT_TRUE(observer.heard.empty());
}

// An object with members of its own, placed in a Control element.
class Dial : public Object {
public:
    // Built at the first call and shared by all Dial objects from then on; type_info() and
    // invoke() both read it, so a member has to be listed here to be reached by name. Each field
    // ties a name and an id to a data member.
    static const Dispatch<Dial>& table() {
        static const Dispatch<Dial> t = Dispatch<Dial>("_Dial")
                                            .field("Value", 0, &Dial::value)
                                            .field("BackColor", 1, &Dial::back_color)
                                            .field("Left", 2, &Dial::left);
        return t;
    }
    const TypeInfo& type_info() const override { return table().type_info(); }
    // Overriding one invoke hides the base's other overloads, and the using declaration below
    // brings them back.
    Variant invoke(DispId id, Call call, std::span<Variant> args) override {
        return table().invoke(*this, id, call, args);
    }
    using Object::invoke;
    std::int32_t value = 0;
    std::int32_t back_color = 0;
    std::int32_t left = -1;  // hidden by the extender's Left
};

TEST(ElementExtender, AnswersItsOwnMembersAndForwardsEveryOtherNameToTheObject) {
    auto form = make(ElementKind::Form, "Form1");
    Element& ext = form->add_child(make(ElementKind::Control, "Dial1"));
    auto dial = std::make_shared<Dial>();
    ext.set_object(dial, "Test.Dial");

    ext.let("vAlUe", Variant(std::int16_t(42)));
    // BackColor is a member of Element too, yet with an object in place the name goes to the dial
    // and the element's own colour keeps its default. Left, Tag and Visible stay with the
    // extender, so dial->left is still -1.
    ext.let("BackColor", Variant(std::int32_t(0xFF)));
    ext.let("LEFT", Variant(std::int16_t(300)));
    ext.let("Tag", Variant("t"));
    ext.let("Visible", Variant(False));
    EXPECT_EQ(dial->value, 42);
    EXPECT_EQ(dial->back_color, 0xFF);
    EXPECT_EQ(ext.back_color(), SysButtonFace);
    EXPECT_EQ(dial->left, -1);
    EXPECT_EQ(ext.left(), 300);
    EXPECT_EQ(ext.tag(), "t");
    EXPECT_FALSE(ext.visible());
    EXPECT_EQ(ext.get("Value"), Variant(std::int32_t(42)));

    const auto e = error_of([&] { ext.get("Nonesuch"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->number(), err::NotSupported);
    EXPECT_NE(e->description().find("Nonesuch"), std::string::npos) << e->description();

    // Without an object the element answers everything itself.
    Element& empty = form->add_child(make(ElementKind::Control, "Empty1"));
    empty.let("BackColor", Variant(std::int32_t(7)));
    EXPECT_EQ(empty.back_color(), 7);
}

// An array of three images at indexes 0 and 3 (gaps allowed) beside a windowed box, in a
// container of their own.
class ElementArrayTest : public ::testing::Test, public test::WithFakeServices {
protected:
    // Makes two images, 3 added before 0, so that order in the tree and order by index differ.
    // From the top, box then holds frame, grafico(3), grafico(0), caption. The two images get
    // different places so that a copy made from the wrong one shows.
    void SetUp() override {
        box = &root->add_child(make(ElementKind::PictureBox, "box"));
        box->add_child(make(ElementKind::Frame, "frame"));
        auto zero = make(ElementKind::Image, "grafico", 0);
        auto three = make(ElementKind::Image, "grafico", 3);
        box->add_child(three);
        box->add_child(zero);
        box->add_child(make(ElementKind::Label, "caption"));
        zero->set_stretch(true);
        zero->move(10, 20, 300, 400);
        zero->set_picture(picture);
        zero->set_tag("first");
        three->move(99, 99, 99, 99);
    }
    std::shared_ptr<Element> root = make(ElementKind::Surface, "root");
    Element* box = nullptr;
    const PictureRef picture = std::make_shared<const Picture>(3, 3, 0xFFFF0000u);
};

TEST_F(ElementArrayTest, ItemsCountAndIndexesKeepTheirGaps) {
    // The name matches in any case and the elements are looked for in the whole tree, as they lie
    // in box and not directly under root.
    ElementArray a(*root, "GRAFICO");
    EXPECT_EQ(a.count(), 2);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 3}));
    EXPECT_EQ(a.item(3).left(), 99);
    EXPECT_EQ(a.item(0).tag(), "first");
    EXPECT_TRUE(a.contains(3));
    EXPECT_FALSE(a.contains(1));
    for (int missing : {1, 2, 4, -1}) {
        const auto e = error_of([&] { a.item(missing); });
        ASSERT_TRUE(e) << missing;
        EXPECT_EQ(e->number(), err::NoSuchElement);
        EXPECT_NE(e->description().find(std::to_string(missing)), std::string::npos)
            << e->description();
    }
    EXPECT_EQ(ElementArray(*root, "caption").count(), 0);  // a plain element is no array
}

TEST_F(ElementArrayTest, LoadMakesAHiddenCopyOfTheLowestOnTopOfItsLayer) {
    ElementArray a(*root, "grafico");
    // Index 0 is the model, as the lowest in the array, hence the expected place, tag and picture.
    // The copy goes into the model's container, box, and not under the root that the array was
    // made with.
    Element& e = a.load(1);
    EXPECT_EQ(e.display_name(), "grafico(1)");
    EXPECT_EQ(e.parent(), box);
    EXPECT_FALSE(e.visible());
    EXPECT_TRUE(e.loaded_at_run_time());
    EXPECT_FALSE(a.item(0).loaded_at_run_time());
    EXPECT_EQ(e.left(), 10);
    EXPECT_EQ(e.top(), 20);
    EXPECT_EQ(e.width(), 300);
    EXPECT_EQ(e.height(), 400);
    EXPECT_EQ(e.picture(), picture);
    EXPECT_TRUE(e.stretch());
    EXPECT_EQ(e.tag(), "first");
    EXPECT_EQ(box->stack(), (std::vector<std::string>{"frame", "grafico(1)", "grafico(3)",
                                                      "grafico(0)", "caption"}));
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(&a.item(1), &e);
}

TEST_F(ElementArrayTest, LoadAndUnloadRefuseWhatTheyCannotDo) {
    ElementArray a(*root, "grafico");
    a.load(5);
    struct Case {
        const char* what;
        std::function<void()> action;
        int error;
    };
    // Error 360 answers an index already in use, whether designed or loaded, and 362 an attempt to
    // unload an element that was not loaded at run time. The array called "nothing" has no element
    // to copy, so even index 0 is refused.
    const Case cases[] = {
        {"load a designed index", [&] { a.load(3); }, 360},
        {"load a loaded index", [&] { a.load(5); }, 360},
        {"load a negative index", [&] { a.load(-1); }, err::SubscriptOutOfRange},
        {"unload a designed element", [&] { a.unload(0); }, 362},
        {"unload a missing element", [&] { a.unload(4); }, err::NoSuchElement},
        {"load into no array", [&] { ElementArray(*root, "nothing").load(0); }, err::NoSuchElement},
    };
    for (const auto& c : cases) {
        const auto e = error_of(c.action);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->number(), c.error) << c.what << ": " << e->what();
    }
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 3, 5}));
}

TEST_F(ElementArrayTest, UnloadRemovesALoadedElementAndTellsTheObserver) {
    RecordingObserver observer;
    root->set_observer(&observer);
    ElementArray a(*root, "grafico");
    // A weak pointer watches the element without keeping it alive, so expired() after unload shows
    // that neither the tree nor the array still holds it.
    std::weak_ptr<Object> loaded = a.load(2).shared_from_this();
    observer.heard.clear();
    a.unload(2);
    EXPECT_EQ(observer.heard,
              (std::vector<std::string>{"before grafico(2)", "removed grafico(2)"}));
    EXPECT_TRUE(loaded.expired());
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 3}));
    EXPECT_EQ(a.load(2).index(), 2);  // and it can be loaded again
}

// The array keeps an index of its elements: whatever else adds elements to the tree or takes
// them out (another array over the same tree, a container removed whole, an element added by
// hand), the array sees the tree as it is.
TEST_F(ElementArrayTest, SeesElementsThatOthersAddAndRemove) {
    ElementArray a(*root, "grafico");
    ElementArray other(*root, "grafico");
    // Reading the indexes before the other array changes the tree makes sure that this one has
    // looked once; the checks after that fail if it goes on with what it saw then.
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 3}));
    other.load(1);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(error_of([&] { a.load(1); })->number(), 360) << "loaded by the other array";
    a.load(2);
    other.unload(1);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(other.indexes(), (std::vector<int>{0, 2, 3}));
    // Added by hand deep inside, and a container with elements of the array taken out whole.
    Element& frame = *root->find("frame");
    // Index 7 sits one level deeper than the rest, in the frame, and leaves the array when the
    // frame is removed although nobody removes the image itself.
    frame.add_child(make(ElementKind::Image, "grafico", 7));
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 2, 3, 7}));
    EXPECT_EQ(a.item(7).parent(), &frame);
    box->remove_child(frame);
    EXPECT_EQ(a.indexes(), (std::vector<int>{0, 2, 3}));
    root->remove_child(*box);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(error_of([&] { a.item(0); })->number(), err::NoSuchElement);
}

TEST(ElementArrayControls, ALoadedControlGetsANewObjectOfItsClass) {
    auto root = make(ElementKind::Surface, "root");
    Element& model = root->add_child(make(ElementKind::Control, "Recorte", 0));
    model.set_object(std::make_shared<PictureClip>(), PictureClip::ProgId);
    ElementArray a(*root, "Recorte");
    // The object is created from the model's progid instead of being shared with the model; two
    // elements with one object would change together.
    Element& e = a.load(1);
    ASSERT_NE(e.object(), nullptr);
    EXPECT_NE(e.object(), model.object());
    EXPECT_NE(dynamic_cast<PictureClip*>(e.object().get()), nullptr);
    EXPECT_EQ(e.progid(), PictureClip::ProgId);

    // A class that cannot be created leaves no element behind.
    Element& ghost = root->add_child(make(ElementKind::Control, "Ghost", 0));
    // The object itself is a PictureClip, but the name given with it belongs to no class that can
    // be created; load goes by the name and so fails.
    ghost.set_object(std::make_shared<PictureClip>(), "Nobody.Registered");
    const auto failure = error_of([&] { ElementArray(*root, "Ghost").load(1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number(), err::CantCreateObject);
    EXPECT_EQ(ElementArray(*root, "Ghost").indexes(), (std::vector<int>{0}));
}

}  // namespace
}  // namespace lustrin
