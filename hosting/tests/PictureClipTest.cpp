// The picture strip reached late-bound by its DISPIDs, cutting cells from a bitmap made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/Picture.h"
#include "hosting/PictureClip.h"

namespace lustrin {
namespace {

// 32 x 32 with a colour of its own at every pixel (red across, green down) and an alpha that
// changes along the diagonals, so that a cell cut from the wrong place, or transposed, differs.
PictureRef distinct_pixels() {
    constexpr int size = 32;
    std::vector<std::uint32_t> argb;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            // The remainder is taken before the multiplication, so alpha runs from 255 down to
            // 135. At (5, 7) it is 255 - 12 * 8 = 159, and the whole pixel is 0x9F283802.
            const std::uint32_t alpha = 255 - (x + y) % 16 * 8;
            argb.push_back(alpha << 24 | (x * 8) << 16 | (y * 8) << 8 | (x ^ y));
        }
    return std::make_shared<const Picture>(size, size, std::move(argb));
}

// Signed 16-bit fields, as the clip members take them, so that tests can also describe negative
// positions and sizes.
struct Cell {
    std::int16_t x, y, width, height;
};

// The value is taken by copy because invoke needs a span over a Variant it may modify; the local
// lives until the call returns.
void put(Object& strip, DispId id, Variant value) {
    strip.invoke(id, Call::Let, std::span<Variant>(&value, 1));
}

// Four separate puts, so the strip passes through mixtures of the old and the new cell. This works
// only because a put does not check the cell against the picture.
void put_cell(Object& strip, const Cell& c) {
    put(strip, PictureClip::kClipX, Variant(c.x));
    put(strip, PictureClip::kClipY, Variant(c.y));
    put(strip, PictureClip::kClipWidth, Variant(c.width));
    put(strip, PictureClip::kClipHeight, Variant(c.height));
}

// The cell is checked here, when the clip is read; one that cannot be cut throws a HostError.
PictureRef clip_of(Object& strip) {
    return strip.invoke(PictureClip::kClip, Call::Get, {}).to_picture();
}

// The pixels of `cell` read one by one from the source.
std::vector<std::uint32_t> pixels_of(const Picture& source, const Cell& c) {
    // Row by row from the top, the order in which Picture keeps its pixels, so the result compares
    // directly with pixels().
    std::vector<std::uint32_t> out;
    for (int y = c.y; y < c.y + c.height; ++y)
        for (int x = c.x; x < c.x + c.width; ++x) out.push_back(source.pixel(x, y));
    return out;
}

class PictureClipTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so no test works on a bad source
    // picture.
    void SetUp() override {
        source = distinct_pixels();
        ASSERT_EQ(source->px_width(), 32);
        ASSERT_EQ(source->px_height(), 32);
        // Cells at other places must differ, or a misplaced cut would pass.
        ASSERT_NE(source->pixel(0, 0), source->pixel(31, 0));
        ASSERT_NE(source->pixel(0, 0), source->pixel(0, 31));
        Variant p(source);
        strip->invoke(PictureClip::kPicture, Call::Set, std::span<Variant>(&p, 1));
    }
    PictureRef source;
    // Google Test builds a new fixture for each test, so no cell carries over from one test to the
    // next.
    std::shared_ptr<PictureClip> strip = std::make_shared<PictureClip>();
};

TEST_F(PictureClipTest, ClipCutsTheCellsPixels) {
    // The whole picture, corners, an off-grid cell that is not square, and single-pixel columns
    // and rows, where an off-by-one or a swap of width and height would show.
    const Cell cells[] = {
        {0, 0, 32, 32}, {0, 0, 8, 8},   {8, 0, 8, 8},   {24, 24, 8, 8},
        {5, 7, 3, 11},  {31, 0, 1, 32}, {0, 31, 32, 1}, {31, 31, 1, 1},
    };
    for (const Cell& c : cells) {
        put_cell(*strip, c);
        const PictureRef cut = clip_of(*strip);
        ASSERT_NE(cut, nullptr);
        ASSERT_EQ(cut->px_width(), c.width);
        ASSERT_EQ(cut->px_height(), c.height);
        EXPECT_EQ(cut->pixels(), pixels_of(*source, c))
            << "cell " << c.x << "," << c.y << " " << c.width << "x" << c.height;
        // Holds for the whole-picture cell too: even then the clip is a new object and not the
        // source itself.
        EXPECT_NE(cut, source);
    }
    EXPECT_EQ(strip->invoke(PictureClip::kPicture, Call::Get, {}).to_picture(), source);
}

TEST_F(PictureClipTest, EachPutStandsAloneWhateverTheOrder) {
    // From the whole picture to the bottom-right corner: on the way, a cell put half-way reaches
    // outside the picture, which no single put may refuse.
    const Cell target = {24, 20, 8, 12};
    const std::vector<std::uint32_t> expected = pixels_of(*source, target);
    std::array<DispId, 4> order = {PictureClip::kClipHeight, PictureClip::kClipWidth,
                                   PictureClip::kClipX, PictureClip::kClipY};
    // next_permutation stops after the last ordering, so starting from an unsorted array would
    // skip the earlier ones and the count would fall short of 24.
    std::sort(order.begin(), order.end());
    int orders = 0;
    do {
        // Back to the whole picture before each order, so that it starts from the same state.
        // Putting ClipX first then makes the cell reach from 24 to 56 in a picture 32 wide.
        put_cell(*strip, {0, 0, 32, 32});
        for (DispId id : order) {
            const std::int16_t v = id == PictureClip::kClipX       ? target.x
                                   : id == PictureClip::kClipY     ? target.y
                                   : id == PictureClip::kClipWidth ? target.width
                                                                   : target.height;
            put(*strip, id, Variant(v));
            EXPECT_EQ(strip->invoke(id, Call::Get, {}), Variant(v));
        }
        EXPECT_EQ(clip_of(*strip)->pixels(), expected)
            << "order " << order[0] << order[1] << order[2] << order[3];
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

TEST_F(PictureClipTest, AClipTakenEarlierIsUnchangedByLaterCutsAndANewSource) {
    const Cell first = {0, 0, 4, 4};
    put_cell(*strip, first);
    const PictureRef earlier = clip_of(*strip);
    const std::vector<std::uint32_t> kept = earlier->pixels();
    const PictureRef again = clip_of(*strip);
    EXPECT_NE(earlier, again) << "each Clip is a new picture";
    EXPECT_EQ(again->pixels(), kept);

    put_cell(*strip, {16, 16, 4, 4});
    const PictureRef later = clip_of(*strip);
    EXPECT_NE(later->pixels(), kept);
    // Just large enough for the cell set above: 16 + 4 = 20. Its single colour makes the expected
    // clip 16 equal pixels.
    auto other = std::make_shared<const Picture>(20, 20, 0xFF0000FFu);
    // Set by name, in lower case although the member is called Picture. The cell is not put again,
    // so it must survive the change of picture.
    strip->set("picture", Variant(PictureRef(other)));
    EXPECT_EQ(clip_of(*strip)->pixels(), std::vector<std::uint32_t>(16, 0xFF0000FFu));

    EXPECT_EQ(earlier->pixels(), kept);
    EXPECT_EQ(earlier->pixels(), pixels_of(*source, first));
}

TEST_F(PictureClipTest, ACellThatCannotBeCutIsError380SayingWhy) {
    struct Case {
        Cell cell;
        const char* says;
    };
    // Right and bottom edges are exclusive: 30 + 8 = 38 and 25 + 8 = 33 both pass 32, and a cell
    // at 32 starts just beyond the last pixel, 31. A zero or negative size is reported as empty.
    const Case cases[] = {
        {{30, 0, 8, 8}, "outside"}, {{0, 25, 8, 8}, "outside"}, {{-1, 0, 4, 4}, "outside"},
        {{0, -3, 4, 4}, "outside"}, {{0, 0, 33, 1}, "outside"}, {{0, 0, 0, 4}, "empty"},
        {{0, 0, 4, 0}, "empty"},    {{0, 0, -4, 4}, "empty"},   {{32, 32, 1, 1}, "outside"},
    };
    for (const auto& c : cases) {
        // Outside the try block, so a put that threw would fail the test: bad cells must be
        // accepted here and refused only when cut.
        put_cell(*strip, c.cell);
        try {
            clip_of(*strip);
            ADD_FAILURE() << "cut " << c.cell.x << "," << c.cell.y << " " << c.cell.width << "x"
                          << c.cell.height;
        } catch (const HostError& e) {
            EXPECT_EQ(e.number(), err::InvalidPropertyValue);
            EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
        }
    }
}

TEST(PictureClip, WithoutAPictureNothingIsCutAndPutsOutside16BitsOverflow) {
    PictureClip strip;
    // The cell itself is valid, which leaves the absent picture as the only reason to refuse.
    put_cell(strip, {0, 0, 1, 1});
    try {
        clip_of(strip);
        ADD_FAILURE() << "cut from no picture";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), err::InvalidPropertyValue);
        EXPECT_NE(e.description().find("no picture"), std::string::npos) << e.description();
    }
    try {
        // 40000 is above 32767, the largest 16-bit value; it must raise Overflow and not wrap
        // round to -25536.
        put(strip, PictureClip::kClipX, Variant(std::int32_t(40000)));
        ADD_FAILURE() << "ClipX took 40000";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), err::Overflow);
    }
}

TEST(PictureClip, MembersAreAtTheirDispidsAndClipIsReadOnly) {
    const TypeInfo& info = PictureClip::static_type_info();
    const std::pair<DispId, const char*> members[] = {
        {1, "Picture"},   {4, "ClipX"},      {5, "ClipY"},
        {6, "ClipWidth"}, {7, "ClipHeight"}, {14, "Clip"},
    };
    for (const auto& [id, name] : members) {
        const MemberInfo* m = info.find(id);
        ASSERT_NE(m, nullptr) << id;
        EXPECT_EQ(m->name, name);
        // Lookup by name and by DISPID must give the same MemberInfo, not just an equal one.
        EXPECT_EQ(info.find(name), m);
    }
    // With the loop above, this shows that the type has no members beyond those listed.
    EXPECT_EQ(info.members().size(), std::size(members));
    EXPECT_EQ(info.find("Clip")->type, VarType::Picture);
    EXPECT_FALSE(info.find("Clip")->can_let);
    EXPECT_TRUE(info.find("Picture")->can_set);

    PictureClip strip;
    // A proper picture, so the refusal concerns the member and not the type of the value.
    Variant v(std::make_shared<const Picture>(1, 1, 0u));
    try {
        strip.invoke(PictureClip::kClip, Call::Set, std::span<Variant>(&v, 1));
        ADD_FAILURE() << "Clip was assigned";
    } catch (const HostError& e) {
        EXPECT_EQ(e.number(), 383);
    }
}

// Every cut is a picture of its own; cuts of one cell that live at the same time share their
// pixels, which no picture can change.
TEST(Picture, CutsOfOneCellAreOwnPicturesSharingTheirPixels) {
    // Rows are 1 2 3 and 4 5 6, so the 2 x 2 cell at (1, 0) holds 2 3 5 6.
    const Picture source(3, 2, std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6});
    auto first = source.cut(1, 0, 2, 2);
    auto second = source.cut(1, 0, 2, 2);
    EXPECT_NE(first, second);
    // Compares addresses, not contents: both cuts refer to one pixel vector.
    EXPECT_EQ(&first->pixels(), &second->pixels());
    EXPECT_EQ(second->pixels(), (std::vector<std::uint32_t>{2, 3, 5, 6}));
    const auto other = source.cut(0, 1, 3, 1);
    EXPECT_NE(&other->pixels(), &first->pixels());
    EXPECT_EQ(other->pixels(), (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_EQ(other->px_width(), 3);
    // Cut afresh once no cut of the cell lives.
    first.reset();
    second.reset();
    const auto again = source.cut(1, 0, 2, 2);
    EXPECT_EQ(again->pixels(), (std::vector<std::uint32_t>{2, 3, 5, 6}));
    // Coordinates count from the cut's own corner: (1, 1) here is (2, 1) in the source.
    EXPECT_EQ(again->pixel(1, 1), 6u);
}

}  // namespace
}  // namespace lustrin
