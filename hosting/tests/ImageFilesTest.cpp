/*
 * Checks how picture files and in-memory bytes become 32-bit ARGB pictures, and which numbered
 * error and message each kind of bad input gives. The helpers at the top make the input: Qt
 * encodes ordinary images, and small builders assemble headers and frames byte by byte where Qt
 * cannot write what is needed. Each test then passes a path to load_picture_file or bytes to
 * decode_picture_bytes, and compares pixels, size or the thrown HostError. Tests that touch the
 * disk work in a QTemporaryDir of their own, so the order of the tests does not matter. The
 * PngSuite fixture instead reads a folder of test images found through an environment variable,
 * and skips its tests where there is none.
 */
#include "hosting/qt/ImageFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hosting/HostError.h"
#include "testing/TestSupport.h"

namespace lustrin::qt {
namespace {

using test::error_number_of;
using test::thrown_error;

// The span borrows the array's memory and owns nothing, so the array must outlive it. A temporary
// argument lives to the end of the full expression, which is long enough for the nested calls
// below.
std::span<const std::uint8_t> span_of(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// A failed save is reported but does not stop the test; the caller then goes on with whatever
// bytes were written.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Written without QFile, which would take a name beginning with ':' for a Qt resource.
std::string write_file(const QTemporaryDir& dir, const std::string& name, const QByteArray& bytes) {
    // A name may contain a folder, as in "closed/picture.png", but that folder must exist already:
    // opening the stream creates only the file. An existing file of that name is replaced.
    const std::string path = dir.path().toStdString() + '/' + name;
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.constData(), bytes.size());
    EXPECT_TRUE(file.good()) << path;
    return path;
}

// PNG stores its numbers with the high byte first, BMP and GIF with the low byte first. For 5000,
// which is 0x1388, be32 gives 00 00 13 88, le32 gives 88 13 00 00 and le16 gives 88 13.
QByteArray be32(std::uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}
QByteArray le32(std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(b, 4);
}
QByteArray le16(std::uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    return QByteArray(b, 2);
}

// The CRC-32 that PNG puts after each chunk, computed bit by bit with the lowest bit first.
std::uint32_t png_crc(const QByteArray& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast keeps a byte above 0x7F from being sign-extended, which would flip the upper 24
        // bits of c as well.
        c ^= std::uint8_t(byte);
        // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The length counts the data alone, while the CRC covers the type and the data. An empty chunk
// such as IEND therefore has length 0 and still carries a CRC.
QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(std::uint32_t(data.size())) + body + be32(png_crc(body));
}

// A PNG of the given size (8-bit RGBA) whose pixel data is an empty zlib stream.
QByteArray png_header_only(std::uint32_t px_width, std::uint32_t px_height) {
    // The lengths are given explicitly because the bytes include zeros, at which a plain C string
    // would end.
    const QByteArray ihdr =
        be32(px_width) + be32(px_height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray empty_zlib("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
           png_chunk("IDAT", empty_zlib) + png_chunk("IEND", {});
}

// A 24-bit BMP header of the given size, without pixel data.
QByteArray bmp_header_only(std::int32_t px_width, std::int32_t px_height) {
    // The pixels would start at byte 54, just after the 14-byte file header and the 40-byte info
    // header, and that is where the data ends. A negative height passes through le32 as two's
    // complement: -16000 becomes 0xFFFFC180, which marks rows stored from the top down.
    return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(px_width) + le32(px_height) +
           le16(1) + le16(24) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
}

// GIFs written by hand (Qt writes none): a two-colour palette of red and blue, and frames of
// 2 x 2 pixels coded with 3-bit then 4-bit LZW codes.
QByteArray gif_screen(std::uint16_t px_width, std::uint16_t px_height) {
    // Red is palette entry 0 and blue is entry 1. The frames bring no palette of their own, so a
    // frame means something only after this block.
    return "GIF89a" + le16(px_width) + le16(px_height) +
           QByteArray("\x80\x00\x00\xFF\x00\x00\x00\x00\xFF", 9);
}
const QByteArray gif_frame_red_blue =  // red blue / blue red
    QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x02\x05\x00", 16);
const QByteArray gif_frame_blue_red =  // blue red / red blue
    QByteArray("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x0C\x10\x05\x00", 16);
const QByteArray gif_trailer("\x3B", 1);

// Colour a on the left half, b on the right; halves of 16 pixels keep JPEG's blocks and colour
// subsampling from mixing them.
QImage two_halves(QRgb a, QRgb b) {
    QImage image(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image.setPixel(x, y, x < 16 ? a : b);
    return image;
}

// The largest difference in any one of the four channels, alpha included. For 0xFFFF0000 and
// 0xFFF80103 the channels differ by 0, 7, 1 and 3, so the result is 7.
int channel_difference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return most;
}

TEST(ImageFiles, PngLoadsPixelForPixelWithoutPremultiplying) {
    QImage image(3, 2, QImage::Format_ARGB32);
    // The pixels with low alpha are the telling ones. Multiplied by its alpha, 0x00123456 would
    // become 0 and its colour could not be recovered; 0x01FFFFFF and 0xC0204080 would lose
    // precision.
    const QRgb pixels[2][3] = {{0xFFFF0000, 0x8000FF00, 0x00123456},
                               {0xFF000000, 0x01FFFFFF, 0xC0204080}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.setPixel(x, y, pixels[y][x]);
    QTemporaryDir dir;
    const std::string path = write_file(dir, "picture.png", encoded(image, "png"));

    const PictureRef picture = load_picture_file(path);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->px_width(), 3);
    ASSERT_EQ(picture->px_height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture->pixel(x, y), pixels[y][x]) << "at " << x << "," << y;
}

TEST(ImageFiles, ReadsEachFormatByItsContentWhateverTheName) {
    const QRgb red = 0xFFFF0000, blue = 0xFF2040C0;
    const QImage halves = two_halves(red, blue);
    // The tolerance applies to each channel. Only JPEG needs one, being lossy, and its samples are
    // taken well inside each half, away from the seam at x = 16.
    struct Case {
        const char* name;
        QByteArray bytes;
        int px_width, px_height;
        std::vector<std::tuple<int, int, QRgb>> samples;
        int tolerance;
    };
    const Case cases[] = {
        {"halves.bmp", encoded(halves, "bmp"), 32, 16, {{0, 0, red}, {31, 15, blue}}, 0},
        {"halves.png", encoded(halves, "png"), 32, 16, {{0, 0, red}, {31, 15, blue}}, 0},
        {"halves.ico", encoded(halves, "ico"), 32, 16, {{0, 0, red}, {31, 15, blue}}, 0},
        {"halves.jpg", encoded(halves, "jpeg"), 32, 16, {{4, 8, red}, {27, 8, blue}}, 8},
        {"squares.gif",
         gif_screen(2, 2) + gif_frame_red_blue + gif_trailer,
         2,
         2,
         {{0, 0, 0xFFFF0000}, {1, 0, 0xFF0000FF}, {0, 1, 0xFF0000FF}, {1, 1, 0xFFFF0000}},
         0},
        // The name says nothing: a PNG called .bmp, a BMP without extension.
        {"png-named.bmp", encoded(halves, "png"), 32, 16, {{0, 0, red}, {31, 15, blue}}, 0},
        {"bmp-without-extension", encoded(halves, "bmp"), 32, 16, {{0, 0, red}}, 0},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureRef picture = load_picture_file(write_file(dir, c.name, c.bytes));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->px_width(), c.px_width);
        EXPECT_EQ(picture->px_height(), c.px_height);
        for (const auto& [x, y, expected] : c.samples) {
            EXPECT_LE(channel_difference(picture->pixel(x, y), expected), c.tolerance)
                << std::hex << picture->pixel(x, y) << " at " << std::dec << x << "," << y;
        }
        // The same bytes must give the same pixels with and without a file. This comparison is
        // exact even for JPEG, since both sides decode the same data.
        const PictureRef from_bytes = decode_picture_bytes(span_of(c.bytes));
        EXPECT_EQ(from_bytes->pixels(), picture->pixels());
    }
}

// Qt 6.4 alone decodes these into shifted pixels.
TEST(ImageFiles, Rgb16PngKeepsItsTransparentColour) {
    // This format makes Qt write 16 bits a channel without alpha, the kind of PNG in which
    // transparency is given by one key colour in a tRNS chunk.
    QImage image(3, 1, QImage::Format_RGBX64);
    image.setPixelColor(0, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9ABC));
    image.setPixelColor(1, 0, QColor::fromRgba64(0xFFFF, 0x0000, 0x8000));
    // Cut to 8 bits this is the same colour as the first pixel, 0x12569A, so a key compared after
    // the reduction would wrongly make it transparent.
    image.setPixelColor(2, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9ABD));  // one step off the key
    QByteArray png = encoded(image, "png");
    // The IHDR data starts at byte 16, after the 8-byte signature, the 4-byte length and the
    // 4-byte type. Skipping width and height, 8 more bytes, leads to the depth and the colour
    // type.
    ASSERT_EQ(png.mid(16 + 8, 2), QByteArray("\x10\x02", 2));  // 16 bits, RGB without alpha
    // A chunk begins with its length, 4 bytes before its type, so this inserts in front of the
    // whole IDAT chunk. tRNS has to come before the image data to take effect.
    png.insert(png.indexOf("IDAT") - 4,
               png_chunk("tRNS", QByteArray("\x12\x34\x56\x78\x9A\xBC", 6)));

    const PictureRef picture = decode_picture_bytes(span_of(png));
    ASSERT_EQ(picture->px_width(), 3);
    // Only the alpha of the transparent pixel is checked; its colour is left open.
    EXPECT_EQ(picture->pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(picture->pixel(1, 0), 0xFFFF0080u);
    EXPECT_EQ(picture->pixel(2, 0), 0xFF12569Au);
}

TEST(ImageFiles, OnlyTheFirstFrameIsRead) {
    const QByteArray gif = gif_screen(2, 2) + gif_frame_red_blue + gif_frame_blue_red + gif_trailer;
    // Qt sees the second frame, so the file really has two different ones.
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Each read() moves the reader on to the next frame, so the order of these two checks matters.
    ASSERT_EQ(reader.read().pixel(0, 0), 0xFFFF0000u);
    ASSERT_EQ(reader.read().pixel(0, 0), 0xFF0000FFu);

    const PictureRef picture = decode_picture_bytes(span_of(gif));
    EXPECT_EQ(picture->pixels(),
              (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}));
}

// 53 only where nothing is there; 75 for whatever is there but is no regular file, and for a
// path that cannot be followed. None of them waits: a FIFO without a writer, or /dev/zero read
// to its end, would hang the test.
TEST(ImageFiles, EachKindOfBadPathHasItsOwnError) {
    QTemporaryDir dir;
    const auto in_dir = [&](const char* name) { return dir.filePath(name).toStdString(); };
    const std::string fifo = in_dir("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = write_file(dir, "file.png", encoded(two_halves(0, 0), "png"));
    // symlink does not look at its target, so the first link can name one that does not exist yet.
    // The targets are relative to the folder that holds the link.
    ASSERT_EQ(::symlink("loop-b.png", in_dir("loop-a.png").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.png", in_dir("loop-b.png").c_str()), 0);
    ASSERT_EQ(::symlink("missing.png", in_dir("dangling.png").c_str()), 0);
    ASSERT_EQ(::symlink("file.png", in_dir("link.png").c_str()), 0);

    // The path with a NUL begins with the name of an existing picture. Passed on as a C string it
    // would end at the NUL and load file.png without an error, so it must be refused beforehand.
    const struct {
        std::string path;
        int number;
        const char* says;  // after the path
    } cases[] = {
        {in_dir("missing.png"), err::FileNotFound, ""},
        {in_dir("no/such/folder/picture.png"), err::FileNotFound, ""},
        {file + "/picture.png", err::FileNotFound, ""},  // a file where a folder should be
        {in_dir("dangling.png"), err::FileNotFound, ""},
        {"", err::FileNotFound, ""},
        {dir.path().toStdString(), err::PathFileAccess, " is a folder, not a file"},
        {fifo, err::PathFileAccess, " is a FIFO, not a file"},
        {"/dev/zero", err::PathFileAccess, " is a device, not a file"},
        {in_dir("loop-a.png"), err::PathFileAccess, " is a loop of symbolic links"},
        {file + std::string(1, '\0') + ".txt", err::PathFileAccess, " holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HostError e = thrown_error([&] { load_picture_file(c.path); });
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(),
                  HostError::standard_description(c.number) + ": '" + c.path + "'" + c.says);
    }
    // A link to a picture is the picture.
    EXPECT_EQ(load_picture_file(in_dir("link.png"))->px_width(), 32);
}

// Root reads a file of mode 000, so as root the reads are made with an ordinary user's rights:
// setfsuid changes the rights of this thread's file accesses only, and changing it away from 0
// drops the capabilities that let root read anything.
class OrdinaryUserFileAccess {
public:
    OrdinaryUserFileAccess() {
        // A process that is not root already has ordinary rights; m_active stays false and the
        // destructor does nothing.
        if (::geteuid() != 0) return;
        constexpr uid_t nobody = 65534;
        // setfsuid returns the previous id, whether or not the change succeeded, and the
        // destructor needs it to go back.
        m_previous = uid_t(::setfsuid(nobody));
        m_active = true;
    }
    ~OrdinaryUserFileAccess() {
        // The effective user id is still 0, so the thread may return to its former id and regains
        // root's file access with it.
        if (m_active) ::setfsuid(m_previous);
    }
    // A copy would restore the rights when the first of the two was destroyed, while the other was
    // still in use.
    OrdinaryUserFileAccess(const OrdinaryUserFileAccess&) = delete;
    OrdinaryUserFileAccess& operator=(const OrdinaryUserFileAccess&) = delete;

private:
    uid_t m_previous = 0;
    bool m_active = false;
};

TEST(ImageFiles, AFileThatMayNotBeReadIsError70) {
    QTemporaryDir dir;
    // QTemporaryDir makes a folder that only its owner may enter. When root owns it, the ordinary
    // user must be let in, or the test would be stopped at this folder and not at the file or
    // folder it is about.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const QByteArray png = encoded(two_halves(0, 0), "png");
    const std::string locked = write_file(dir, "locked.png", png);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // The folder is made open, filled, and only then closed, since nothing could be created in it
    // afterwards by an ordinary user.
    ASSERT_EQ(::mkdir(dir.filePath("closed").toLocal8Bit().constData(), 0700), 0);
    const std::string behind = write_file(dir, "closed/picture.png", png);
    const QByteArray closed = dir.filePath("closed").toLocal8Bit();
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);
    // Opened again after the reads, so that the folder can be removed by any user.
    const struct Reopen {
        // Borrowed from closed, which is declared earlier and so outlives this object. Locals are
        // destroyed in reverse order: as_user gives root its rights back first, then this chmod
        // runs as the folder's owner, and last the temporary folder is removed.
        const char* folder;
        ~Reopen() { ::chmod(folder, 0700); }
    } reopen{closed.constData()};

    const OrdinaryUserFileAccess as_user;
    // Asks the system directly whether the file can still be read, since a process may hold that
    // right without being root. If it can, there is no refusal to test.
    const int probe = ::open(locked.c_str(), O_RDONLY);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this process reads a file of mode 000 and cannot give up that right";
    }
    // The first file is itself unreadable. The second has ordinary permissions but lies in a
    // folder that may not be searched; both must give the same error and wording.
    for (const std::string& path : {locked, behind}) {
        SCOPED_TRACE(path);
        const HostError e = thrown_error([&] { load_picture_file(path); });
        EXPECT_EQ(e.number(), err::PermissionDenied);
        EXPECT_EQ(e.description(), "Permission denied: '" + path + "' may not be read");
    }
}

TEST(ImageFiles, DamagedOrForeignDataIsError481) {
    const QImage halves = two_halves(0xFFFF0000, 0xFF2040C0);
    const QByteArray png = encoded(halves, "png");
    const QByteArray bmp = encoded(halves, "bmp");
    const QByteArray jpeg = encoded(halves, "jpeg");
    const QByteArray ico = encoded(halves, "ico");
    const QByteArray gif = gif_screen(2, 2) + gif_frame_red_blue + gif_trailer;
    QByteArray bad_crc = png;
    // The data begins 4 bytes after the start of the type, so this alters its third byte, just
    // past the 2-byte zlib header. The chunk's CRC is left as it was and no longer matches.
    bad_crc[bad_crc.indexOf("IDAT") + 6] = char(bad_crc[bad_crc.indexOf("IDAT") + 6] ^ 0x55);
    // The GIF cuts are exact. The first ends after two of the three data bytes that the block
    // announces; the second drops the last two bytes of the file, the frame's terminating block
    // and the trailer.
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"png cut in half", png.left(png.size() / 2)},
        {"png signature only", png.left(8)},
        {"png with damaged pixel data", bad_crc},
        {"bmp one byte short", bmp.chopped(1)},
        {"bmp header only", bmp.left(54)},
        {"jpeg cut at 90%", jpeg.left(jpeg.size() * 9 / 10)},
        {"jpeg without its end marker", jpeg.chopped(2)},
        {"gif frame cut in its data", gif.left(gif.indexOf("\x03\x44") + 3)},
        {"gif frame without its terminating block", gif.left(gif.size() - 2)},
        {"ico cut at 90%", ico.left(ico.size() * 9 / 10)},
        {"text", "This is not a picture.\n"},
        {"empty", ""},
        // A format that Qt reads but pictures do not take.
        {"ppm", encoded(halves, "ppm")},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The one file is overwritten for each case, and its .png name is wrong for most of them,
        // which must not matter.
        const std::string path = write_file(dir, "case.png", c.bytes);
        const HostError from_file = thrown_error([&] { load_picture_file(path); });
        EXPECT_EQ(from_file.number(), err::InvalidPicture);
        // The message names the path when a file was read. For bytes there is no path to name, so
        // the reason follows the prefix directly.
        EXPECT_TRUE(from_file.description().starts_with("Invalid picture: '" + path + "' "))
            << from_file.description();
        const HostError from_bytes = thrown_error([&] { decode_picture_bytes(span_of(c.bytes)); });
        EXPECT_EQ(from_bytes.number(), err::InvalidPicture);
        EXPECT_TRUE(from_bytes.description().starts_with("Invalid picture: "))
            << from_bytes.description();
    }
}

TEST(ImageFiles, JpegEndIsFoundByItsStructure) {
    const QByteArray jpeg = encoded(two_halves(0xFFFF0000, 0xFF2040C0), "jpeg");
    // An application segment holding end markers of its own, as an embedded thumbnail does.
    const QByteArray segment("\xFF\xEF\x00\x06\xFF\xD9\xFF\xD9", 8);
    // The first two bytes are the start marker, so the segment comes right after it. Its length
    // field of 6 counts itself and the four bytes of the two false end markers.
    const QByteArray with_segment = jpeg.left(2) + segment + jpeg.mid(2);
    EXPECT_EQ(decode_picture_bytes(span_of(with_segment))->px_width(), 32);
    // Bytes after the true end marker are ignored, so checking only the last two bytes of the data
    // would not do.
    EXPECT_EQ(decode_picture_bytes(span_of(with_segment + "trailing bytes"))->px_width(), 32);

    // The false end markers near the start survive the cut, while the true one is gone. A plain
    // search for an end marker would take this file for complete.
    const QByteArray cut = with_segment.left(with_segment.size() * 6 / 10);
    const HostError e = thrown_error([&] { decode_picture_bytes(span_of(cut)); });
    EXPECT_EQ(e.number(), err::InvalidPicture);
    EXPECT_EQ(e.description(), "Invalid picture: the image data is truncated");
}

TEST(ImageFiles, GifNeedsOnlyItsFirstFrameComplete) {
    // There is no trailer after the frame: its own terminating block is enough to make it
    // complete.
    const QByteArray first = gif_screen(2, 2) + gif_frame_red_blue;
    EXPECT_EQ(decode_picture_bytes(span_of(first))->pixel(0, 0), 0xFFFF0000u);
    // Twelve of the frame's 16 bytes reach just past the length of its data block, so the second
    // frame is announced but has no pixel data.
    const QByteArray second_cut = first + gif_frame_blue_red.left(12);
    EXPECT_EQ(decode_picture_bytes(span_of(second_cut))->pixel(0, 0), 0xFFFF0000u);
}

TEST(ImageFiles, OversizedHeaderIsRefusedBeforeDecoding) {
    QByteArray jpeg = encoded(two_halves(0xFFFF0000, 0xFF2040C0), "jpeg");
    // From the start of this marker, 2 bytes of marker, 2 of length and 1 of sample depth come
    // before the height and the width, hence sof + 5 and the 4 bytes replaced.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    jpeg.replace(sof + 5, 4, QByteArray("\x13\x88\x13\x88", 4));  // 5000 x 5000
    // The limit is 64 MiB, 67108864 bytes, at 4 bytes a pixel. 5000 x 5000 needs 100000000 bytes,
    // and 4096 x 4097 needs 67125248, one row of 16384 bytes too many. 100000 x 100000 is
    // 10000000000 pixels, a product that does not fit in 32 bits.
    struct Case {
        const char* what;
        QByteArray bytes;
        int px_width, px_height;
        bool qt_reports_size = true;
    };
    // None carries the pixels that its header announces: read any further, each would be refused
    // as truncated or undecodable instead.
    const Case cases[] = {
        {"png", png_header_only(5000, 5000), 5000, 5000},
        {"png one row past the limit", png_header_only(4096, 4097), 4096, 4097},
        {"png past 32 bits of pixels", png_header_only(100000, 100000), 100000, 100000},
        // Qt's BMP decoder refuses sides past 16384 as not being BMP at all.
        {"bmp", bmp_header_only(16000, 16000), 16000, 16000},
        {"bmp stored top down", bmp_header_only(16000, -16000), 16000, 16000},
        // Qt reports the size of the first frame, and decodes a picture of the screen's.
        {"gif", gif_screen(5000, 5000) + gif_frame_red_blue.left(12), 5000, 5000, false},
        {"jpeg", jpeg.chopped(2), 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        // Shows that Qt understands the header and sees the announced size, so the refusal below
        // is about the size and not about a malformed header.
        const QSize header_size = QImageReader(&buffer).size();  // negative height: top down
        if (c.qt_reports_size) {
            ASSERT_EQ(QSize(header_size.width(), std::abs(header_size.height())),
                      QSize(c.px_width, c.px_height));
        }

        // The message gives the height without its sign, so the BMP stored top down is reported as
        // 16000 x 16000 too.
        const HostError e = thrown_error([&] { decode_picture_bytes(span_of(c.bytes)); });
        EXPECT_EQ(e.number(), err::InvalidPicture);
        EXPECT_EQ(e.description(), "Invalid picture: the image data is " +
                                       std::to_string(c.px_width) + " x " +
                                       std::to_string(c.px_height) +
                                       " pixels, larger than the 64 MiB that a picture may take");
    }
}

TEST(ImageFiles, PictureOfExactlyTheLimitIsAccepted) {
    // 4096 x 4096 at 4 bytes a pixel is 64 MiB; a 1-bit PNG of it is a few kilobytes.
    QImage image(4096, 4096, QImage::Format_Mono);
    // Index 0 is white and index 1 black. The single black pixel in the far corner shows that the
    // picture was decoded to its very last pixel.
    image.setColorTable({0xFFFFFFFF, 0xFF000000});
    image.fill(0);
    image.setPixel(4095, 4095, 1);
    const QByteArray png = encoded(image, "png");
    const PictureRef picture = decode_picture_bytes(span_of(png));
    ASSERT_EQ(picture->px_width(), 4096);
    ASSERT_EQ(picture->px_height(), 4096);
    EXPECT_EQ(picture->pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(picture->pixel(4095, 4095), 0xFF000000u);
}

TEST(ImageFiles, PathBeginningWithColonIsAPlainFile) {
    QTemporaryDir dir;
    // A folder whose whole name is a colon, so that ":/green.png" is an ordinary relative path
    // that looks just like a Qt resource path.
    ASSERT_TRUE(std::filesystem::create_directory(dir.path().toStdString() + "/:"));
    const QByteArray png = encoded(two_halves(0xFF00FF00, 0xFF00FF00), "png");
    write_file(dir, ":/green.png", png);
    write_file(dir, ":green.png", png);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The paths must be relative to begin with a colon, which makes the temporary folder the
    // current one. The current folder belongs to the whole process and is put back before the
    // temporary folder is removed.
    std::filesystem::current_path(dir.path().toStdString());
    std::vector<PictureRef> pictures;
    for (const char* path : {":/green.png", ":green.png"}) {
        // A HostError is turned into a test failure here, so that the other path is still tried
        // and the current folder is restored.
        try {
            pictures.push_back(load_picture_file(path));
        } catch (const HostError& e) {
            ADD_FAILURE() << path << ": " << e.what();
        }
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(pictures.size(), 2u);
    for (const PictureRef& picture : pictures) EXPECT_EQ(picture->pixel(0, 0), 0xFF00FF00u);
}

TEST(ImageFiles, QtResourceIsNeverRead) {
    QString resource;
    // Walks the resources compiled into this process or its libraries, and stops at the first
    // entry that is a file and not a folder.
    for (QDirIterator it(":", QDirIterator::Subdirectories); it.hasNext() && resource.isEmpty();) {
        it.next();
        if (it.fileInfo().isFile()) resource = it.filePath();
    }
    if (resource.isEmpty()) GTEST_SKIP() << "no Qt resource in this process to be mistaken for";
    // Qt's resources in this process are no pictures: read, this one would be error 481.
    EXPECT_EQ(error_number_of([&] { load_picture_file(resource.toStdString()); }),
              err::FileNotFound)
        << resource.toStdString();
}

TEST(ImageFiles, QImageConversionsKeepStraightAlpha) {
    // Half-transparent, fully transparent and opaque: the middle pixel would lose its colour if
    // either direction went through premultiplied pixels.
    const Picture picture(3, 1, std::vector<std::uint32_t>{0x80FF0000, 0x00123456, 0xFF00FF00});
    const QImage image = to_qimage(picture);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 1));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, 0), picture.pixel(x, 0));
    EXPECT_EQ(from_qimage(image)->pixels(), picture.pixels());

    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(0x40);
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({0xFF000000, 0x7F102030});
    indexed.setPixel(0, 0, 1);
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.fill(0x00ABCDEF);
    // In the premultiplied case the red channel is stored as 0x80 and must be divided by alpha
    // again to return to 0xFF. The palette entry keeps its own alpha of 0x7F, and formats without
    // alpha come out opaque.
    struct Case {
        const char* what;
        QImage image;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"premultiplied", image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 0x80FF0000},
        {"grey", grey, 0xFF404040},
        {"indexed", indexed, 0x7F102030},
        {"without alpha", rgb, 0xFFABCDEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(from_qimage(c.image)->pixel(0, 0), c.expected);
    }
    // A null image gives a null reference, not an exception or an empty picture.
    EXPECT_EQ(from_qimage(QImage()), nullptr);
}

// The PNG decoder test set: every colour type, depth, interlacing and chunk layout, and broken
// files that must be refused.
class PngSuite : public ::testing::Test {
protected:
    // One line of the manifest: name, "ok" or another word, width, height and reference file,
    // separated by blanks. A reference of "-" means that there are no pixels to compare.
    // Characters 6 and 7 of the name are taken as the bit depth, as in basn2c16.png.
    struct Entry {
        std::string name;
        bool ok;
        int px_width = 0, px_height = 0;
        std::string reference;
    };

    void SetUp() override {
        const char* source = std::getenv("LUSTRIN_SOURCE_DIR");
        // A skip in SetUp also keeps the test body from running, so the tests may rely on m_dir
        // and m_entries being filled.
        if (!source) GTEST_SKIP() << "LUSTRIN_SOURCE_DIR is not set";
        m_dir = std::filesystem::path(source) / ".." / "shared" / "testdata" / "pngsuite";
        std::ifstream manifest(m_dir / "MANIFEST");
        if (!manifest) GTEST_SKIP() << "no PngSuite at " << m_dir;
        for (std::string line; std::getline(manifest, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            Entry entry;
            std::string expect, width, height;
            fields >> entry.name >> expect >> width >> height >> entry.reference;
            entry.ok = expect == "ok";
            // The sizes are converted only for valid images, because std::stoi throws on a field
            // that is no number and a broken image may have none.
            if (entry.ok) {
                entry.px_width = std::stoi(width);
                entry.px_height = std::stoi(height);
            }
            m_entries.push_back(entry);
        }
        ASSERT_FALSE(m_entries.empty());
    }

    std::filesystem::path m_dir;
    std::vector<Entry> m_entries;
};

TEST_F(PngSuite, ValidImagesMatchTheirReferencePixels) {
    int compared = 0;
    for (const Entry& entry : m_entries) {
        if (!entry.ok) continue;
        SCOPED_TRACE(entry.name);
        PictureRef picture;
        try {
            picture = load_picture_file((m_dir / "png" / entry.name).string());
        } catch (const HostError& e) {
            // One image that fails to load is recorded and the rest are still compared.
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(picture->px_width(), entry.px_width);
        ASSERT_EQ(picture->px_height(), entry.px_height);
        // The references of the gamma images may or may not have the gamma applied.
        if (entry.reference == "-" || entry.name[0] == 'g') continue;
        std::ifstream file(m_dir / entry.reference, std::ios::binary);
        const std::vector<char> rgba{std::istreambuf_iterator<char>(file), {}};
        // The reference is raw pixels, 4 bytes each, row after row without a header. The size is
        // checked first because the loop below indexes by the picture's size without any further
        // check.
        ASSERT_EQ(rgba.size(), std::size_t(entry.px_width) * entry.px_height * 4);
        // 16-bit channels reduced to 8 may round either way.
        const int tolerance = entry.name.substr(6, 2) == "16" ? 1 : 0;
        int wrong = 0;
        for (int y = 0; y < entry.px_height; ++y) {
            for (int x = 0; x < entry.px_width; ++x) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(
                    &rgba[(std::size_t(y) * entry.px_width + x) * 4]);
                // The reference bytes are in the order red, green, blue, alpha: FF 80 00 40
                // becomes 0x40FF8000. Alpha is widened first so that the shift by 24 does not
                // reach the sign bit of an int.
                std::uint32_t expected = std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
                std::uint32_t actual = picture->pixel(x, y);
                if (p[3] == 0) {  // only the alpha of a transparent pixel counts
                    expected &= 0xFF000000;
                    actual &= 0xFF000000;
                }
                // The increment runs only when the tolerance is exceeded, so wrong counts each bad
                // pixel while only the first is printed.
                if (channel_difference(actual, expected) > tolerance && wrong++ == 0) {
                    ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex
                                  << actual << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        ++compared;
    }
    // Images without a usable reference are not counted, so this fails if the manifest shrinks or
    // most comparisons are skipped, instead of passing with little tested.
    EXPECT_GT(compared, 100);
}

TEST_F(PngSuite, BrokenImagesAreError481) {
    int broken = 0;
    for (const Entry& entry : m_entries) {
        if (entry.ok) continue;
        SCOPED_TRACE(entry.name);
        const std::string path = (m_dir / "png" / entry.name).string();
        EXPECT_EQ(error_number_of([&] { load_picture_file(path); }), err::InvalidPicture);
        ++broken;
    }
    // The exact number of broken files in the set; it has to be changed together with the
    // manifest.
    EXPECT_EQ(broken, 14);
}

}  // namespace
}  // namespace lustrin::qt
