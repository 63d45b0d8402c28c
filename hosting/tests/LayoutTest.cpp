// The layout loader: a JSON document becomes a control's designed elements; anything malformed is
// error 380 naming the fault.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/Layout.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"
#include "hosting/Resources.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

// A 4 x 3 PNG embedded under "layouttest", as a library embeds its skins.
const std::vector<std::uint8_t>& png_bytes() {
    // The lambda is called on the spot, so the PNG is encoded on the first call and later calls
    // return the same vector.
    static const std::vector<std::uint8_t> bytes = [] {
        // The sides differ so that a mixed-up width and height would show. BuildsTheTree relies on
        // both: it expects a picture width of 4, a picture height of 3, and an unstretched image
        // of 60 x 45.
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(QColor(10, 20, 30));
        QByteArray data;
        QBuffer buffer(&data);
        // QBuffer writes into data, and it has to be open for writing before save() can use it as
        // a device.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The bytes are copied out because the QByteArray is local to the lambda and goes away
        // when it returns.
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }();
    return bytes;
}

// Builds a layout onto a fresh surface root. build_layout fills an element that already exists, so
// the "surface" keys land on this root and the "children" go beneath it. The last argument is the
// library name under which the fixture registers the picture, so "skin/cell.png" can be found. A
// malformed document throws out of here, and the half-made root goes with it.
std::shared_ptr<Element> build(std::string_view json) {
    auto root = std::make_shared<Element>(ElementKind::Surface, "UserControl");
    build_layout(*root, json, "layouttest");
    return root;
}

// Gives the tests of this file the fake services and the embedded picture that the layouts refer
// to.
class LayoutTest : public ::testing::Test, public test::WithFakeServices {
protected:
    void SetUp() override {
        // SetUp runs before each test, but a static local is made once, so the picture is
        // registered a single time and stays registered until the program ends.
        static const ResourceRegistration embedded("layouttest", {{"skin/cell.png", png_bytes()}});
    }
};

TEST_F(LayoutTest, BuildsTheTreeWithKindsNamesIndexesScalesColoursAndFonts) {
    // One document covers nesting, control arrays, colours as text and as numbers, fonts, pictures
    // and a hosted object. The spellings "pictureBOX" and "clipx" are there on purpose: kinds and
    // property names must match whatever their case.
    const auto root = build(R"({
      "surface": { "scale": "pixels", "back_color": "&H00FFFFFF&", "width": 3945, "height": 390 },
      "children": [
        { "kind": "Control", "name": "Recorte", "progid": "PicClip.PictureClip", "visible": false,
          "picture": "skin/cell.png", "properties": { "ClipWidth": 2, "clipx": 1 } },
        { "kind": "Label", "name": "Note", "caption": "hi", "tag": "t", "tooltip": "tip" },
        { "kind": "PictureBox", "name": "Picture1", "left": 0, "top": 0, "width": 259, "height": 19,
          "back_color": "&H80000005&", "fore_color": "&H80000008&", "border_style": 1,
          "scale": "twips",
          "children": [
            { "kind": "pictureBOX", "name": "grafico", "index": 3, "left": 60, "width": 2850,
              "height": 240, "scale": "pixels",
              "children": [
                { "kind": "Label", "name": "Caption", "left": 15, "width": 32, "height": 14,
                  "caption": "0 %", "alignment": 2, "transparent": true, "word_wrap": true,
                  "font": { "name": "Arial Narrow", "size": 9, "italic": true },
                  "fore_color": 255 } ] },
            { "kind": "PictureBox", "name": "grafico", "index": 0, "width": 135, "height": 240,
              "enabled": false },
            { "kind": "Image", "name": "Image1", "left": 135, "top": 15, "width": 240,
              "height": 225, "stretch": true, "picture": "skin/cell.png" },
            { "kind": "Image", "name": "Cap", "picture": "skin/cell.png" },
            { "kind": "CommandButton", "name": "Ok", "caption": "OK" },
            { "kind": "Shape", "name": "Edge", "border_color": "&HFF00&" } ] } ] })");

    EXPECT_EQ(root->scale_mode(), ScaleMode::Pixels);
    EXPECT_EQ(root->back_color(), 0x00FFFFFF);
    EXPECT_EQ(root->width(), 3945);
    // The stacking order isn't the document's order. "Note" comes before "Picture1" in the JSON,
    // yet the label is listed after both the control and the picture box.
    EXPECT_EQ(root->stack(), (std::vector<std::string>{"Recorte", "Picture1", "Note"}));

    Element* box = root->find_path("Picture1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind(), ElementKind::PictureBox);
    EXPECT_EQ(box->scale_mode(), ScaleMode::Twips);
    // A system colour has its top bit set, so &H80000005& is stored in the signed 32-bit field as
    // -2147483643. The cast makes the expected value the same signed number.
    EXPECT_EQ(box->back_color(), std::int32_t(0x80000005u));
    EXPECT_EQ(box->fore_color(), SysWindowText);
    EXPECT_EQ(box->border_style(), 1);
    // The button "Ok" is written after both images but is listed ahead of them, while the images
    // and the shape follow as a group. Within the two groups the document's order is kept, so
    // grafico(3) stays ahead of grafico(0) whatever their indexes. An array element is listed as
    // its name with the index in brackets.
    EXPECT_EQ(box->stack(), (std::vector<std::string>{"grafico(3)", "grafico(0)", "Ok", "Image1",
                                                      "Cap", "Edge"}));

    // find_path is called on the root, yet this box sits inside Picture1, and "Caption" further
    // down is one level deeper still. A bare name is enough to reach them.
    Element* cover = root->find_path("grafico(3)");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->index(), 3);
    EXPECT_EQ(cover->scale_mode(), ScaleMode::Pixels);
    // The box's own scale is pixels, but its left and width come back as the numbers in the
    // document. The scale it declares doesn't convert its own position and size.
    EXPECT_EQ(cover->left(), 60);
    EXPECT_EQ(cover->width(), 2850);
    EXPECT_FALSE(root->find_path("grafico(0)")->enabled());

    Element* caption = root->find_path("Caption");
    // The ASSERT ends the test here if the label is missing, since the lines below dereference the
    // pointer.
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->parent(), cover);
    EXPECT_EQ(caption->kind(), ElementKind::Label);
    EXPECT_EQ(caption->caption(), "0 %");
    EXPECT_EQ(caption->alignment(), 2);
    EXPECT_TRUE(caption->transparent());
    EXPECT_TRUE(caption->word_wrap());
    EXPECT_EQ(caption->fore_color(), 255);
    // The layout's font sets "italic" alone, which is the fourth field. The other two flags stay
    // false when their keys are left out.
    EXPECT_EQ(caption->font(), (Font{"Arial Narrow", 9.0f, false, true, false}));

    Element* note = root->find_path("Note");
    EXPECT_EQ(note->tag(), "t");
    EXPECT_EQ(note->tooltip(), "tip");
    // A label without a "font" key has the default font, not one taken over from another element.
    EXPECT_EQ(note->font(), Font{});
    // The document's "CommandButton" becomes the kind Button, so the text of a kind need not equal
    // the name of the enumerator.
    EXPECT_EQ(root->find_path("Ok")->kind(), ElementKind::Button);
    EXPECT_EQ(root->find_path("Edge")->border_color(), 0xFF00);

    // Pictures: a stretched image keeps its box, one that does not takes its picture's size.
    Element* stretched = root->find_path("Image1");
    ASSERT_NE(stretched->picture(), nullptr);
    EXPECT_EQ(stretched->picture()->px_width(), 4);
    EXPECT_EQ(stretched->width(), 240);
    EXPECT_EQ(stretched->height(), 225);
    Element* cap = root->find_path("Cap");
    // The picture is 4 x 3 pixels and a pixel is 15 twips here, so the box becomes 4 * 15 = 60
    // wide and 3 * 15 = 45 high.
    EXPECT_EQ(cap->width(), 60);
    EXPECT_EQ(cap->height(), 45);

    Element* strip = root->find_path("Recorte");
    EXPECT_EQ(strip->kind(), ElementKind::Control);
    EXPECT_FALSE(strip->visible());
    EXPECT_EQ(strip->progid(), "PicClip.PictureClip");
    EXPECT_EQ(strip->picture(), nullptr);  // the picture goes to the object inside
    // The element is a holder, and the control made from the progid is its object. The picture and
    // the "properties" must have arrived there, which the checks below read back through the
    // concrete class.
    auto* clip = dynamic_cast<PictureClip*>(strip->object().get());
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->picture(), nullptr);
    EXPECT_EQ(clip->picture()->px_height(), 3);
    EXPECT_EQ(clip->clip_width(), 2);
    EXPECT_EQ(clip->clip_x(), 1);
}

// Instances of one kept template share their designed looks: a change of look on an element of
// one instance (or on an array element loaded from it) leaves the other instances, and the
// elements the change was copied from, as designed.
TEST_F(LayoutTest, ALookChangedOnOneInstanceLeavesTheOthersAsDesigned) {
    // Made once, outside the loops, so all 18 passes (six changes on three targets) build from the
    // same template. Its looks differ from the values that the changes set, such as alignment 2
    // against 1 and border 1 against 2.
    const LayoutTemplate layout(R"({
        "surface": { "back_color": 255, "scale": "pixels" },
        "children": [
          { "kind": "Label", "name": "L", "left": 1, "top": 2, "width": 30, "height": 10,
            "back_color": 65280, "fore_color": 16711680, "alignment": 2, "caption": "x",
            "font": { "name": "Arial", "size": 12, "bold": true } },
          { "kind": "PictureBox", "name": "B", "width": 5, "height": 5, "border_style": 1,
            "picture": "skin/cell.png" } ] })",
                                "layouttest", true);
    // Pairs a setter with a reader of the same look. The reader returns text so that colours,
    // fonts and pictures can be compared by one loop.
    struct Change {
        const char* what;
        std::function<void(Element&)> change;  // to a value that no element was designed with
        std::function<std::string(const Element&)> read;
    };
    const Change changes[] = {
        {"back colour", [](Element& e) { e.set_back_color(7); },
         [](const Element& e) { return std::to_string(e.back_color()); }},
        {"fore colour", [](Element& e) { e.set_fore_color(7); },
         [](const Element& e) { return std::to_string(e.fore_color()); }},
        {"alignment", [](Element& e) { e.set_alignment(1); },
         [](const Element& e) { return std::to_string(e.alignment()); }},
        {"font",
         [](Element& e) {
             // The name equals the designed font of "L", so it is the size that tells them apart
             // there: "Arial" with 12 before, "Arial" with 8 after. That is why the reader joins
             // name and size.
             e.set_font(Font{"Arial", 8});
         },
         [](const Element& e) { return e.font().name + std::to_string(e.font().size); }},
        {"border", [](Element& e) { e.set_border_style(2); },
         [](const Element& e) { return std::to_string(e.border_style()); }},
        {"picture", [](Element& e) { e.set_picture(std::make_shared<const Picture>(1, 1, 0u)); },
         [](const Element& e) {
             // An element may have no picture, as "L" has none, so null gets a text of its own. On
             // "B" the width goes from 4 to 1.
             return e.picture() ? std::to_string(e.picture()->px_width()) : std::string("none");
         }},
    };
    for (const Change& c : changes) {
        for (const char* target : {"UserControl", "L", "B"}) {
            // Both instances are made anew in each pass, so a change made in an earlier pass can't
            // be mistaken for a leak in this one.
            auto a = std::make_shared<Element>(ElementKind::Surface, "UserControl");
            auto b = std::make_shared<Element>(ElementKind::Surface, "UserControl");
            layout.build(*a);
            layout.build(*b);
            // The order matters: the three elements of a come first, then those of b in the same
            // sequence. An element at position i in a has its twin at i + 3.
            const std::vector<const Element*> all = {a.get(), a->find("L"), a->find("B"),
                                                     b.get(), b->find("L"), b->find("B")};
            std::vector<std::string> before;
            // The looks are read before anything is changed, because these texts are what the
            // other elements are held to afterwards.
            for (const Element* e : all) before.push_back(c.read(*e));
            // For "UserControl" the search must return the root itself, so find has to answer to
            // the name of the element it is called on.
            Element& changed = *a->find(target);
            // The copy is taken from b while the direct change goes to a. That way b is exposed to
            // both: a leak from its twin and a leak back from its copy.
            const auto copy = b->find(target)->clone_settings(1);
            // The copy must start out with the look of its source. Otherwise the check that the
            // copy has changed would prove nothing.
            ASSERT_EQ(c.read(*copy), c.read(*b->find(target)));
            c.change(changed);
            c.change(*copy);
            // The changed element belongs to a, so this is 0, 1 or 2 and at + 3 stays within the
            // six entries.
            const std::size_t at =
                std::size_t(std::find(all.begin(), all.end(), &changed) - all.begin());
            EXPECT_NE(c.read(changed), before[at]) << c.what << " on " << target;
            EXPECT_NE(c.read(*copy), before[at + 3]) << c.what << " on a copy of " << target;
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Five elements are left to check: the two others in a and all three in b,
                // including the source of the copy.
                if (all[i] != &changed) {
                    EXPECT_EQ(c.read(*all[i]), before[i])
                        << c.what << " on " << target << " reached " << all[i]->name() << " of "
                        << (i < 3 ? "the same" : "another") << " instance";
                }
            }
        }
    }
}

TEST_F(LayoutTest, ScrollBarsTakeTheirRangeAndCombosTheirListAndStyle) {
    const auto root = build(R"({ "children": [
        { "kind": "ScrollBar", "name": "Rojo", "min": 0, "max": 255, "value": 0,
          "small_change": 1, "large_change": 16, "width": 2475, "height": 300 },
        { "kind": "ComboBox", "name": "Colorde", "caption": "Combo1", "style": 2,
          "list": ["Fondo", "Borde"] } ] })");
    const Element& bar = *root->find("Rojo");
    EXPECT_EQ(bar.scroll_min(), 0);
    EXPECT_EQ(bar.scroll_max(), 255);
    EXPECT_EQ(bar.large_change(), 16);
    const Element& combo = *root->find("Colorde");
    EXPECT_EQ(combo.list(), (std::vector<std::string>{"Fondo", "Borde"}));
    // A list from the layout leaves nothing chosen, which is index -1. The caption "Combo1" stands
    // although it isn't an entry of the list.
    EXPECT_EQ(combo.list_index(), -1);
    EXPECT_EQ(combo.caption(), "Combo1");
    EXPECT_EQ(combo.combo_style(), 2);
}

TEST_F(LayoutTest, ColoursAreNumbersOrLongHexTexts) {
    struct Case {
        // This is the JSON value as it stands in the document, so a text carries its own quotes
        // and a number has none.
        const char* json;
        std::uint32_t colour;
    };
    // A colour is accepted as an unsigned or a signed number when the 32 bits agree: 2147483653 is
    // 2^31 + 5 and -2147483643 is -2^31 + 5, and both are 0x80000005.
    const Case cases[] = {
        {R"("&H80000005&")", 0x80000005u},
        {R"("&H00FFFFFF&")", 0x00FFFFFFu},
        {R"("&h8000000f&")", 0x8000000Fu},
        {R"("&HFFFF&")", 0x0000FFFFu},  // a Long, not -1
        {R"("&HFF00&")", 0x0000FF00u},
        {R"("&H0&")", 0u},
        {"255", 255u},
        {"2147483653", 0x80000005u},
        {"-2147483643", 0x80000005u},
    };
    for (const auto& c : cases) {
        const auto root = build(std::string(R"({"surface": {"back_color": )") + c.json + "}}");
        // back_color() is signed, so the cast compares the bit patterns and lets the table be
        // written in unsigned hex.
        EXPECT_EQ(std::uint32_t(root->back_color()), c.colour) << c.json;
    }
}

TEST_F(LayoutTest, AMalformedLayoutIsError380NamingTheFault) {
    struct Case {
        const char* json;
        int error;
        // A fragment that the description must contain. For 1e10 it stops after "is 1", so the
        // test doesn't depend on how large numbers are printed.
        const char* says;
    };
    // The numbers sit just past, or far past, what their keys hold: 32768 is one more than a
    // 16-bit integer takes, 4294967296 is 2^32, and 1e39 is above the largest float, about 3.4e38.
    // The scroll bar with "max" 9 leaves "min" out, and the message shows that it counts as 0.
    const Case cases[] = {
        {"{", 380, "not JSON"},
        {"[]", 380, "object"},
        {R"({"children": {}})", 380, "list"},
        {R"({"children": [{"kind": "Label"}]})", 380, "name"},
        {R"({"children": [{"name": "x"}]})", 380, "kind"},
        {R"({"children": [{"kind": "Gizmo", "name": "g"}]})", 380, "Gizmo"},
        {R"({"children": [{"kind": "Surface", "name": "s"}]})", 380, "surface"},
        {R"({"children": [{"kind": "Label", "name": ""}]})", 380, "name"},
        {R"({"children": [{"kind": "Label", "name": 5}]})", 380, "'name' is 5"},
        {R"({"children": [{"kind": "Image", "name": "g", "index": -2}]})", 380, "index"},
        {R"({"children": [{"kind": "Label", "name": "l", "width": "wide"}]})", 380, "'width'"},
        {R"({"children": [{"kind": "Label", "name": "l", "width": -5}]})", 380, "negative"},
        {R"({"children": [{"kind": "Label", "name": "l", "alignment": 7}]})", 380, "alignment"},
        {R"({"children": [{"kind": "Label", "name": "l", "font": 5}]})", 380, "'font' is 5"},
        {R"({"surface": {"scale": "inches"}})", 380, "scale"},
        {R"({"surface": {"back_color": "red"}})", 380, "colour"},
        {R"({"surface": {"back_color": "&HFFFFFFFFF&"}})", 380, "colour"},
        {R"({"surface": {"back_color": true}})", 380, "colour"},
        {R"({"surface": {"back_color": 4294967296}})", 380, "colour"},
        // Every number is checked against the type of its key before it is converted.
        {R"({"surface": {"border_style": 1e10}})", 380, "'border_style' is 1"},
        {R"({"surface": {"border_style": 32768}})", 380, "'border_style' is 32768"},
        {R"({"surface": {"border_style": 1.5}})", 380, "'border_style' is 1.5"},
        {R"({"children": [{"kind": "Label", "name": "l", "alignment": 1e10}]})", 380,
         "'alignment' is 1"},
        {R"({"children": [{"kind": "Image", "name": "g", "index": 4294967296}]})", 380,
         "'index' is 4294967296"},
        {R"({"children": [{"kind": "Image", "name": "g", "index": 32768}]})", 380, "'index'"},
        {R"({"children": [{"kind": "Label", "name": "l", "left": 1e39}]})", 380, "'left' is 1"},
        {R"({"children": [{"kind": "Label", "name": "l", "height": -1e39}]})", 380, "'height'"},
        {R"({"children": [{"kind": "Label", "name": "l", "font": {"size": 1e39}}]})", 380,
         "'font.size'"},
        {R"({"surface": {"back_color": 18446744073709551615}})", 380, "'back_color'"},
        {R"({"surface": {"visible": 1}})", 380, "'visible' is 1"},
        {R"({"children": [{"kind": "Control", "name": "c"}]})", 380, "progid"},
        {R"({"children": [{"kind": "ScrollBar", "name": "s", "max": 40000}]})", 380, "'max'"},
        {R"({"children": [{"kind": "ScrollBar", "name": "s", "max": 9, "value": 10}]})", 380,
         "outside 0 to 9"},
        {R"({"children": [{"kind": "ComboBox", "name": "c", "style": 1}]})", 380, "'style'"},
        {R"({"children": [{"kind": "ComboBox", "name": "c", "list": ["a", 2]}]})", 380,
         "'list' is 2"},
        // Well formed, but naming what is not there.
        {R"({"children": [{"kind": "Control", "name": "c", "progid": "Nope.Nothing"}]})", 429,
         "Nope.Nothing"},
        {R"({"children": [{"kind": "Image", "name": "i", "picture": "skin/none.png"}]})",
         err::FileNotFound, "skin/none.png"},
    };
    for (const auto& c : cases) {
        try {
            build(c.json);
            // Reached when no error was thrown. It records a failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "built " << c.json;
        } catch (const HostError& e) {
            EXPECT_EQ(e.number(), c.error) << c.json << ": " << e.what();
            EXPECT_NE(e.description().find(c.says), std::string::npos)
                << c.json << ": " << e.description();
        }
    }
}

// Elements nest at most 64 levels deep; a deeper layout is refused before anything is built,
// however deep it goes.
TEST_F(LayoutTest, NestingDeeperThan64LevelsIsRefused) {
    // Writes a chain of boxes, one inside the other. For one level the result is {"children":
    // [{"kind": "PictureBox", "name": "b", "children": []}]}.
    const auto nested = [](int levels) {
        std::string json = R"({"children": )";
        for (int i = 0; i < levels; ++i)
            json += R"([{"kind": "PictureBox", "name": "b", "children": )";
        json += "[]";
        for (int i = 0; i < levels; ++i) json += "}]";
        return json + "}";
    };
    const auto root = build(nested(64));
    int depth = 0;
    // Follows the first child down to the element that has none. Each box holds one child, so the
    // steps taken equal the levels built.
    for (const Element* e = root.get(); !e->children().empty(); e = e->children().front().get())
        ++depth;
    EXPECT_EQ(depth, 64);
    struct Case {
        int levels;
        const char* says;
    };
    // Two limits are at work. An element adds an array and an object, so 65 elements make 2 * 65 +
    // 2 = 132 levels of JSON, which still reach the check on elements. With 3000 elements there
    // are 6002 levels, and the document itself is refused first.
    for (const Case c : {Case{65, "an element is nested deeper than 64 levels"},
                         Case{3000, "the document is nested deeper than"},
                         Case{100000, "the document is nested deeper than"}}) {
        const HostError e = test::thrown_error([&] { build(nested(c.levels)); });
        EXPECT_EQ(e.number(), 380) << c.levels;
        EXPECT_NE(e.description().find(c.says), std::string::npos)
            << c.levels << ": " << e.description();
    }
}

// Property values are the literals they stand for: a whole number beyond the Long range is a
// Double, which the property then refuses as too large instead of taking it cut to 32 bits.
TEST_F(LayoutTest, APropertyNumberBeyondLongIsNotCutTo32Bits) {
    const auto layout = [](const char* value) {
        return std::string(
                   R"({"children": [{"kind": "Control", "name": "c", "progid": "PicClip.PictureClip", "properties": {"ClipWidth": )") +
               value + "}}]}";
    };
    // An ordinary value goes through the same layout first, so the refusal below is down to the
    // number alone.
    const auto root = build(layout("7"));
    EXPECT_EQ(dynamic_cast<PictureClip&>(*root->find("c")->object()).clip_width(), 7);
    // 4294967303 is 2^32 + 7. Cut to 32 bits it would be 7, the very value accepted above, so a
    // cut would pass unnoticed if the number weren't chosen this way.
    EXPECT_EQ(test::error_number_of([&] { build(layout("4294967303")); }), err::Overflow);
}

// A layout that sets a property the control only reads (from a fuzzed layout) fails with the
// control's own error, naming the property, as a script's let does.
TEST_F(LayoutTest, APropertyTheControlOnlyReadsIsRefusedNamingIt) {
    const HostError e = test::thrown_error([&] {
        build(R"({"children": [{"kind": "Control", "name": "c", "progid": "PicClip.PictureClip",
                  "properties": {"ClipX": 1, "Clip": 50}}]})");
    });
    EXPECT_EQ(e.number(), 383);
    // The quotes are part of the search: 'Clip' with its closing quote can't be found in a message
    // that names 'ClipX'.
    EXPECT_NE(e.description().find("'Clip'"), std::string::npos) << e.description();
}

}  // namespace
}  // namespace lustrin
