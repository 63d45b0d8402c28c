// Limits that hold whatever a file or a script asks for: each refused with its numbered error,
// leaving what was there as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosting/FormFile.h"
#include "hosting/HostError.h"
#include "hosting/HostForm.h"
#include "hosting/PropertyBag.h"
#include "testing/TestSupport.h"

namespace lustrin {
namespace {

using test::thrown_error;

TEST(Limits, AFormHoldsTenThousandControlsAndRefusesTheNextWithError7) {
    auto form = std::make_shared<HostForm>("Form1");
    for (std::size_t i = 0; i < HostForm::max_controls; ++i)
        form->add_element(ElementKind::Label, "L" + std::to_string(i), {0, 0, 100, 100, ""});
    const HostError element = thrown_error([&] {
        form->add_element(ElementKind::Label, "OneMore", {0, 0, 100, 100, ""});
    });
    EXPECT_EQ(element.number(), 7);
    EXPECT_EQ(element.description(), "Out of memory: a form holds at most 10000 controls");
    const HostError control = thrown_error([&] {
        form->add_control("PicClip.PictureClip", "Strip", {0, 0, 100, 100, ""});
    });
    EXPECT_EQ(control.number(), 7);
    // The form keeps what it had and goes on answering.
    EXPECT_EQ(form->controls().size(), HostForm::max_controls);
    EXPECT_EQ(form->control("OneMore"), nullptr);
    ASSERT_NE(form->control("L9999"), nullptr);
    EXPECT_EQ(form->get("Controls").to_object()->get("Count").to_long(), 10000);
}

TEST(Limits, AFormFileListingMoreControlsThanAFormHoldsIsRefusedBeforeReadingThem) {
    std::string list;
    for (std::size_t i = 0; i <= HostForm::max_controls; ++i) list += i ? ",{}" : "{}";
    const HostError e =
        thrown_error([&] { form_file::parse("{\"controls\": [" + list + "]}", "many.json"); });
    EXPECT_EQ(e.number(), err::InvalidPropertyValue);
    EXPECT_EQ(e.description(),
              "many.json:1:14: a form holds at most 10000 controls, this file lists 10001");
    // Controls inside a frame count with the frame.
    std::string inner;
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

TEST(Limits, ABagTakesKeysAndTextsOfOneMebibyteAndRefusesLongerOnesWithError380) {
    PropertyBag bag;
    const std::string most(PropertyBag::max_text_bytes, 'x');
    bag.write("Nota", Variant(most));
    bag.write(most, Variant(std::int16_t(1)));
    EXPECT_EQ(bag.read("Nota", Variant()).to_string().size(), PropertyBag::max_text_bytes);

    const HostError value = thrown_error([&] { bag.write("Nota", Variant(most + "x")); });
    EXPECT_EQ(value.number(), err::InvalidPropertyValue);
    EXPECT_EQ(value.description(),
              "Invalid property value: a property bag takes keys and texts of at most 1 MiB; "
              "the value of 'Nota' has 1048577 bytes");
    const HostError key = thrown_error([&] { bag.write(most + "x", Variant(std::int16_t(1))); });
    EXPECT_EQ(key.number(), err::InvalidPropertyValue);
    // Nothing changed.
    EXPECT_EQ(bag.read("Nota", Variant()).to_string(), most);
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
