/*
 * Checks that host fonts and colours turn into the Qt values expected of them, comparing each
 * result with a literal.
 */
#include "hosting/qt/PaintPrimitives.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <cstdint>

#include "hosting/qt/ElementPainter.h"
#include "hosting/tests/RenderFixture.h"

namespace lustrin::qt {
namespace {

TEST_F(RenderTest, FontsAreTheLiberationFacesAtTheirPixelSize) {
    struct Case {
        Font font;
        const char* family;
        // Points times 96/72: 8.25 gives 11, 9.75 gives 13, and 10 gives 13.33, expected as 13.
        int px_size;
    } cases[] = {
        {Font{"MS Sans Serif", 8.25f}, "Liberation Sans", 11},
        {Font{"ms sans serif", 12.0f, true}, "Liberation Sans", 16},
        {Font{"Arial Narrow", 9.75f}, "Liberation Sans Narrow", 13},
        {Font{"Liberation Serif", 10.0f}, "Liberation Serif", 13},
    };
    ElementPainter painter;
    for (const Case& k : cases) {
        // QFontInfo reports the face Qt really matched, not the one requested, so a missing font
        // fails here.
        const QFontInfo info(painter.font(k.font));
        EXPECT_EQ(info.family().toStdString(), k.family) << k.font.name;
        EXPECT_EQ(info.pixelSize(), k.px_size) << k.font.name;
        EXPECT_EQ(info.bold(), k.font.bold) << k.font.name;
    }
}

TEST_F(RenderTest, ColoursAreBlueGreenRedAndSystemColoursComeFromThePalette) {
    // The low byte is red: 0x11, 0x22, 0x33 from the bottom up become RRGGBB 112233, with opaque
    // alpha on top.
    EXPECT_EQ(host_color(0x00332211).rgb(), 0xFF112233u);
    EXPECT_EQ(host_color(SysWindowBackground).rgb(), 0xFFFFFFFFu);
    EXPECT_EQ(host_color(SysWindowText).rgb(), 0xFF000000u);
    EXPECT_EQ(host_color(SysButtonFace).rgb(), 0xFFF0F0F0u);
    EXPECT_EQ(host_color(std::int32_t(0x80000010u)).rgb(), 0xFFA0A0A0u);
    // An index as high as 0xFF still yields a colour, opaque black.
    EXPECT_EQ(host_color(std::int32_t(0x800000FFu)).rgb(), 0xFF000000u);
}

}  // namespace
}  // namespace lustrin::qt
