// Limits that hold whatever a file or a script asks for: each refused with its numbered error,
// leaving what was there as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyBag.h"
#include "hosting/Services.h"
#include "testing/FakeServices.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::thrown_error;

TEST(Limits, AFormHoldsTenThousandControlsAndRefusesTheNextWithError7) {
    auto form = std::make_shared<HostForm>("Form1");
    // Fills the form exactly to its limit, with names from L0 to L9999, so the next addition is
    // the first one too many.
    for (std::size_t i = 0; i < HostForm::max_controls; ++i)
        form->add_element(ElementKind::Label, "L" + std::to_string(i), {0, 0, 100, 100, ""});
    const HostError element = thrown_error([&] {
        form->add_element(ElementKind::Label, "OneMore", {0, 0, 100, 100, ""});
    });
    EXPECT_EQ(element.number(), 7);
    EXPECT_EQ(element.description(), "Out of memory: a form holds at most 10000 controls");
    // Hosted controls and plain elements count towards the same limit, so add_control is refused
    // although this form holds labels alone.
    const HostError control = thrown_error([&] {
        form->add_control("PicClip.PictureClip", "Strip", {0, 0, 100, 100, ""});
    });
    EXPECT_EQ(control.number(), 7);
    // The form keeps what it had and goes on answering.
    EXPECT_EQ(form->controls().size(), HostForm::max_controls);
    // The refused element must not be findable by name, or the form would have registered it
    // before checking the limit.
    EXPECT_EQ(form->control("OneMore"), nullptr);
    ASSERT_NE(form->control("L9999"), nullptr);
    // A late-bound reader of the Controls collection must see the same number as the direct call
    // above.
    EXPECT_EQ(form->get("Controls").to_object()->get("Count").to_long(), 10000);
}

TEST(Limits, AFormFileListingMoreControlsThanAFormHoldsIsRefusedBeforeReadingThem) {
    std::string list;
    // The loop runs to max_controls inclusive, which gives 10001 entries. They are empty objects
    // without kind or name, so an error about the count shows that it was checked before any entry
    // was read.
    for (std::size_t i = 0; i <= HostForm::max_controls; ++i) list += i ? ",{}" : "{}";
    const HostError e =
        thrown_error([&] { form_file::parse("{\"controls\": [" + list + "]}", "many.json"); });
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
    EXPECT_EQ(e.description(),
              "many.json:1:14: a form holds at most 10000 controls, this file lists 10001");
    // Controls inside a frame count with the frame.
    std::string inner;
    // Here the inner list has exactly 10000 entries, which would fit alone. The frame around them
    // is the 10001st control, and the error points to the inner list at column 58.
    for (std::size_t i = 0; i < HostForm::max_controls; ++i) inner += i ? ",{}" : "{}";
    const HostError nested = thrown_error([&] {
        form_file::parse("{\"controls\": [{\"kind\": \"Frame\", \"name\": \"f\", \"controls\": [" +
                             inner + "]}]}",
                         "many.json");
    });
    EXPECT_EQ(nested.description(),
              "many.json:1:58: a form holds at most 10000 controls, this file lists at least "
              "10001");
}

TEST(Limits, AFormIsAtMost32767PixelsASideAnd256MiBOfPixelsAndRefusesMoreWithError380) {
    struct Case {
        const char* name;
        float twips_per_pixel;
        float width, height;  // twips, set in this order
        const char* error;    // the description, "" when both are taken
    };
    const std::string most = "Invalid property value: a form is at most 32767 pixels ";
    const std::string larger =
        " pixels is larger than the 256 MiB of 4-byte pixels that a form may take";
    // At 15 twips a pixel, 32767 * 15 + 7 twips is about 32767.47 pixels and rounds down, while +
    // 8 is about 32767.53 and rounds up to 32768. The area limit is met exactly by 8192 * 8192 * 4
    // bytes = 256 MiB, so one more row is too much.
    const Case cases[] = {
        {"32767 pixels wide", 15, 32767 * 15, 3600, ""},
        {"a fraction that rounds to 32767", 15, 32767 * 15 + 7, 3600, ""},
        {"one that rounds to 32768", 15, 32767 * 15 + 8, 3600, "wide; this one would be 32768"},
        {"1e23 twips wide", 15, 1e23f, 3600, "wide; this one would be 6.67e+21"},
        {"1e23 twips high", 15, 4800, 1e23f, "high; this one would be 6.67e+21"},
        {"the largest ever", 15, 3.4e38f, 3600, "wide; this one would be 2.27e+37"},
        {"256 MiB of pixels", 15, 8192 * 15, 8192 * 15, ""},
        {"a row more", 15, 8192 * 15, 8193 * 15, "a form of 8192 x 8193"},
        {"the limit at the screen's scale", 1, 32767, 240, ""},
        {"beyond it at that scale", 1, 32768, 240, "wide; this one would be 32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeServices services;
        services.tpp_x = services.tpp_y = c.twips_per_pixel;
        // Installed for this pass, since the form turns twips into pixels by the scale of the
        // services. The fake is declared first and so outlives the installation.
        ScopedServices installed(services);
        // From nothing, so that only what the case sets counts.
        auto form = std::make_shared<HostForm>("Form1");
        form->set_width(0);
        form->set_height(0);
        // The size that a refused setting must leave behind, which is the zero set just above.
        const float width = 0, height = 0;
        // The width goes first, so a refused width throws before the height is tried. A refused
        // height comes after the width was taken.
        const std::optional<HostError> e = test::error_of([&] {
            form->set_width(c.width);
            form->set_height(c.height);
        });
        if (std::string_view(c.error).empty()) {
            EXPECT_FALSE(e) << e->description();
            EXPECT_EQ(form->width(), c.width);
            EXPECT_EQ(form->height(), c.height);
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->number(), err::InvalidPropertyValue);
        // The table holds the distinctive part of the message. The wording depends on which limit
        // was hit: a side that is too long, or too many pixels in all.
        const std::string expected =
            std::string_view(c.error).starts_with("a form of")
                ? "Invalid property value: " + std::string(c.error) + larger
                : most + c.error;
        EXPECT_EQ(e->description(), expected);
        // The setting refused leaves the size as it was; a width taken before a refused height
        // stays.
        EXPECT_EQ(form->height(), height);
        // A message with "wide" means that the width was the refused setting, so it must still be
        // 0.
        if (e->description().find("wide") != std::string::npos) {
            EXPECT_EQ(form->width(), width);
        }
    }

    // A form file that asks for more is refused before any control is made; so is code that
    // sets the size late-bound.
    test::FakeServices services;
    ScopedServices installed(services);
    // Parsing accepts the width, and the refusal comes from build.
    const FormFileDocument doc = form_file::parse(
        R"({"form": {"width": 1e23}, "controls": [{"kind": "Label", "name": "l"}]})", "big.json");
    const HostError file = thrown_error([&] { form_file::build(doc, {}); });
    EXPECT_EQ(file.number(), err::InvalidPropertyValue);
    EXPECT_EQ(file.description(), most + "wide; this one would be 6.67e+21");
    auto form = std::make_shared<HostForm>("Form1");
    EXPECT_EQ(thrown_error([&] { form->let("Height", Variant(1e23f)); }).number(),
              err::InvalidPropertyValue);
    // The new form keeps the height it started with, 3600 twips.
    EXPECT_EQ(form->height(), 3600);
}

TEST(Limits, ABagTakesKeysAndTextsOfOneMebibyteAndRefusesLongerOnesWithError380) {
    PropertyBag bag;
    const std::string most(PropertyBag::max_text_bytes, 'x');
    // The longest text is tried as a value and then as a key, because the limit applies to both
    // and must include the full 1048576 bytes.
    bag.write("Nota", Variant(most));
    bag.write(most, Variant(std::int16_t(1)));
    EXPECT_EQ(bag.read("Nota", Variant()).to_string().size(), PropertyBag::max_text_bytes);

    // One byte more, written over an entry that exists, so the old value can be checked
    // afterwards.
    const HostError value = thrown_error([&] { bag.write("Nota", Variant(most + "x")); });
    EXPECT_EQ(value.number(), err::InvalidPropertyValue);
    EXPECT_EQ(value.description(),
              "Invalid property value: a property bag takes keys and texts of at most 1 MiB; "
              "the value of 'Nota' has 1048577 bytes");
    const HostError key = thrown_error([&] { bag.write(most + "x", Variant(std::int16_t(1))); });
    EXPECT_EQ(key.number(), err::InvalidPropertyValue);
    // Nothing changed.
    EXPECT_EQ(bag.read("Nota", Variant()).to_string(), most);
    // The entries are "Nota" and the long key. A refused key must not leave a third.
    EXPECT_EQ(bag.entries().size(), 2u);

    // A form file's bag is read under the same limit, and the refusal names its place.
    const std::string doc =
        "{\"controls\": [{\"progid\": \"Faldren.Progreso\", \"name\": \"b\",\n"
        "  \"bag\": {\"Nota\": \"" +
        most + "x\"}}]}";
    const HostError file = thrown_error([&] { form_file::parse(doc, "long.json"); });
    EXPECT_EQ(file.number(), err::InvalidPropertyValue);
    EXPECT_EQ(file.description().rfind("long.json:2:", 0), 0u) << file.description().substr(0, 80);
    EXPECT_NE(file.description().find("at most 1 MiB"), std::string::npos);
}

}  // namespace
}  // namespace lustrin
