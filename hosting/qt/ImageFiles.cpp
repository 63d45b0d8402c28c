#include "ImageFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QRgba64>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "hosting/HostError.h"
#include "hosting/PathPolicy.h"
#include "hosting/RegularFile.h"

namespace lustrin::qt {

namespace {

// libpng reports a broken file on standard error itself ("libpng error: IHDR: CRC error"), past
// Qt's message handler, before Qt tells the reader that decoding failed; the runtime reports the
// failure as its own error 481. While a picture is decoded, standard error goes nowhere, so that
// a failure is told once. Decoding runs on the host's one thread.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() { restore(); }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
};

// Qt's own guard, for decoders whose header does not tell the size or tells it wrong (a PNG
// inside an ICO). Twice our limit, because Qt decodes 16-bit channels at 8 bytes a pixel before
// we convert them to 4; our own check on the decoded size still applies afterwards. The setting
// is process-wide; a stricter one set by the program is kept.
void limit_qt_allocations() {
    static const bool done = [] {
        constexpr int qt_limit_mib = int(2 * max_picture_bytes >> 20);
        const int current = QImageReader::allocationLimit();
        if (current == 0 || current > qt_limit_mib) QImageReader::setAllocationLimit(qt_limit_mib);
        return true;
    }();
    (void)done;
}

[[noreturn]] void throw_invalid(const std::string& subject, const std::string& why) {
    throw HostError(err::InvalidPicture, "Invalid picture: " + subject + " " + why);
}

bool is_accepted_format(const QByteArray& format) {
    return format == "bmp" || format == "png" || format == "jpeg" || format == "gif" ||
           format == "ico";
}

// Sizes come from headers: an unknown one is -1 x -1, and Qt reports the height of a BMP stored
// top down as negative.
void check_size(QSize px_size, const std::string& subject) {
    const std::int64_t px_width = std::abs(std::int64_t(px_size.width()));
    const std::int64_t px_height = std::abs(std::int64_t(px_size.height()));
    if (px_width * px_height * 4 > max_picture_bytes) {
        throw_invalid(subject, "is " + std::to_string(px_width) + " x " +
                                   std::to_string(px_height) +
                                   " pixels, larger than the 64 MiB that a picture may take");
    }
}

// Sequential reading of a device through a buffer of our own, for the structure walks below.
class ByteStream {
public:
    explicit ByteStream(QIODevice& device) : m_device(device) {}

    bool next(std::uint8_t& byte) {
        if (m_pos == m_end && !refill()) return false;
        byte = m_buffer[m_pos++];
        return true;
    }
    bool skip(std::int64_t count) {
        while (count > 0) {
            if (m_pos == m_end && !refill()) return false;
            const std::int64_t step = std::min<std::int64_t>(count, m_end - m_pos);
            m_pos += std::size_t(step);
            count -= step;
        }
        return true;
    }
    bool next_u16_be(int& value) {
        std::uint8_t hi, lo;
        if (!next(hi) || !next(lo)) return false;
        value = hi << 8 | lo;
        return true;
    }
    bool next_u32_be(std::uint32_t& value) {
        int hi, lo;
        if (!next_u16_be(hi) || !next_u16_be(lo)) return false;
        value = std::uint32_t(hi) << 16 | std::uint32_t(lo);
        return true;
    }

private:
    bool refill() {
        const qint64 got = m_device.read(reinterpret_cast<char*>(m_buffer.data()), m_buffer.size());
        if (got <= 0) return false;
        m_pos = 0;
        m_end = std::size_t(got);
        return true;
    }

    QIODevice& m_device;
    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(65536);
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// Qt's BMP, JPEG and GIF decoders return what they have when the data stops early, the rest of
// the picture left black or grey. These walks of the file's structure find that case; anything
// else that is wrong is left to the decoder to refuse.

std::uint32_t le32(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
int le16(const QByteArray& b, int at) {
    return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8;
}

bool bmp_is_truncated(QIODevice& device) {
    const QByteArray head = device.peek(54);
    if (head.size() < 26) return true;
    const std::int64_t data_offset = le32(head, 10);
    const std::uint32_t header_size = le32(head, 14);
    std::int64_t px_width, px_height, bits, compression = 0, image_bytes = 0;
    if (header_size == 12) {  // the old OS/2 header with 16-bit sizes
        px_width = le16(head, 18);
        px_height = le16(head, 20);
        bits = le16(head, 24);
    } else if (header_size >= 40) {
        if (head.size() < 38) return true;
        px_width = std::int32_t(le32(head, 18));
        px_height = std::int32_t(le32(head, 22));  // negative for rows stored top down
        bits = le16(head, 28);
        compression = le32(head, 30);
        image_bytes = le32(head, 34);
    } else {
        return false;
    }
    if (px_height < 0) px_height = -px_height;
    // Sizes past what a picture may take are refused before this from the decoder's header; a
    // header that the decoder could not read is left to it.
    constexpr std::int64_t max_side = 1 << 24;
    if (px_width <= 0 || px_width > max_side || px_height > max_side || bits <= 0) return false;
    // Qt starts reading the rows at the offset, or right after the header when the offset
    // points inside it.
    const std::int64_t rows_start = std::max<std::int64_t>(data_offset, 14 + header_size);
    std::int64_t rows_bytes;
    constexpr int bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6;
    if (compression == bi_rgb || compression == bi_bitfields || compression == bi_alphabitfields) {
        rows_bytes = (px_width * bits + 31) / 32 * 4 * px_height;
    } else if (compression == bi_rle8 || compression == bi_rle4) {
        rows_bytes = image_bytes;  // the only length that a run-length stream declares
    } else {
        return false;
    }
    return rows_start + rows_bytes > device.size();
}

// Complete when the end-of-image marker is found. Segment lengths are followed, so that a
// thumbnail inside an application segment, with its own end marker, is skipped as a whole.
bool jpeg_is_truncated(QIODevice& device) {
    ByteStream in(device);
    std::uint8_t byte;
    for (;;) {
        if (!in.next(byte)) return true;
        if (byte != 0xFF) continue;  // coded data, or stray bytes that the decoder skips too
        do {
            if (!in.next(byte)) return true;
        } while (byte == 0xFF);  // fill bytes before a marker
        const std::uint8_t marker = byte;
        if (marker == 0xD9) return false;
        // A stuffed 0xFF in coded data, a restart marker, start of image, TEM: no length follows.
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            continue;
        }
        int length;
        if (!in.next_u16_be(length)) return true;
        if (length < 2) return false;
        if (!in.skip(length - 2)) return true;
    }
}

bool gif_sub_blocks_end(ByteStream& in) {
    std::uint8_t length;
    for (;;) {
        if (!in.next(length)) return false;
        if (length == 0) return true;
        if (!in.skip(length)) return false;
    }
}

// Complete when the first frame's data ends with its terminating empty block; later frames are
// never read.
bool gif_is_truncated(QIODevice& device) {
    ByteStream in(device);
    std::uint8_t byte, flags;
    if (!in.skip(10) || !in.next(flags) || !in.skip(2)) return true;
    auto colour_table_bytes = [](std::uint8_t f) { return (f & 0x80) ? 3 << ((f & 7) + 1) : 0; };
    if (!in.skip(colour_table_bytes(flags))) return true;
    for (;;) {
        if (!in.next(byte)) return true;
        if (byte == 0x21) {  // extension: a label, then sub-blocks
            if (!in.skip(1) || !gif_sub_blocks_end(in)) return true;
        } else if (byte == 0x2C) {  // image descriptor
            if (!in.skip(8) || !in.next(flags)) return true;
            if (!in.skip(colour_table_bytes(flags)) || !in.skip(1)) return true;
            return !gif_sub_blocks_end(in);
        } else {
            return false;  // trailer without a frame, or garbage: the decoder decides
        }
    }
}

// Qt's GIF decoder makes a picture of the logical screen's size, which its reported size, taken
// from the first frame, does not tell.
QSize gif_screen_size(QIODevice& device) {
    const QByteArray head = device.peek(10);
    if (head.size() < 10) return {};
    return {le16(head, 6), le16(head, 8)};
}

bool is_truncated(const QByteArray& format, QIODevice& device) {
    if (format == "bmp") return bmp_is_truncated(device);
    if (format == "jpeg") return jpeg_is_truncated(device);
    if (format == "gif") return gif_is_truncated(device);
    return false;  // Qt's PNG and ICO decoders fail on short data themselves
}

// The transparent colour of a PNG with 16-bit RGB channels. Qt 6.4 decodes such an image wrongly
// (its pixels come out shifted into each other), so it is decoded without that chunk and the
// colour applied after.
struct PngColourKey {
    std::uint16_t red, green, blue;
};

std::optional<PngColourKey> png_rgb16_colour_key(QIODevice& device) {
    ByteStream in(device);
    if (!in.skip(8)) return std::nullopt;
    bool rgb16 = false;
    for (;;) {
        std::uint32_t length, type;
        if (!in.next_u32_be(length) || !in.next_u32_be(type)) return std::nullopt;
        constexpr std::uint32_t ihdr = 0x49484452, trns = 0x74524E53, idat = 0x49444154;
        if (type == idat) return std::nullopt;  // tRNS only counts before the pixel data
        if (type == ihdr && length == 13) {
            std::uint8_t depth, colour_type;
            if (!in.skip(8) || !in.next(depth) || !in.next(colour_type)) return std::nullopt;
            constexpr std::uint8_t truecolour = 2;
            rgb16 = depth == 16 && colour_type == truecolour;
            length -= 10;
        } else if (type == trns && rgb16 && length == 6) {
            int red, green, blue;
            if (!in.next_u16_be(red) || !in.next_u16_be(green) || !in.next_u16_be(blue)) {
                return std::nullopt;
            }
            return PngColourKey{std::uint16_t(red), std::uint16_t(green), std::uint16_t(blue)};
        }
        if (!in.skip(std::int64_t(length) + 4)) return std::nullopt;  // data and CRC
    }
}

QImage decode_png_with_colour_key(QByteArray png, PngColourKey key, QString& error) {
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto byte = [&](qsizetype i) { return std::uint32_t(std::uint8_t(png[i])); };
        const qsizetype chunk_bytes =
            qsizetype(byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3)) + 12;
        if (png.mid(at + 4, 4) == "tRNS") {
            png.remove(at, chunk_bytes);
            break;
        }
        at += chunk_bytes;
    }
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read().convertToFormat(QImage::Format_RGBA64);
    if (image.isNull()) error = reader.errorString();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x].red() == key.red && row[x].green() == key.green &&
                row[x].blue() == key.blue) {
                row[x].setAlpha(0);
            }
        }
    }
    return image;
}

QImage decode(const QByteArray& format, QIODevice& device, QString& error) {
    if (format == "png") {
        const std::optional<PngColourKey> key = png_rgb16_colour_key(device);
        device.seek(0);
        if (key) return decode_png_with_colour_key(device.readAll(), *key, error);
    }
    QImageReader reader(&device, format);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) error = reader.errorString();
    return image;
}

// `subject` names the source in messages: a quoted path, or "the image data".
PictureRef read_picture(QIODevice& device, const std::string& subject) {
    limit_qt_allocations();
    const QuietStandardError quiet;
    const QByteArray format = QImageReader::imageFormat(&device);
    if (!is_accepted_format(format)) {
        throw_invalid(subject, "is not a BMP, PNG, JPEG, GIF or ICO image");
    }
    {
        QImageReader header(&device, format);
        check_size(header.size(), subject);
    }
    if (!device.seek(0)) throw_invalid(subject, "could not be read");
    if (format == "gif") check_size(gif_screen_size(device), subject);
    const bool truncated = is_truncated(format, device);
    if (!device.seek(0)) throw_invalid(subject, "could not be read");
    if (truncated) throw_invalid(subject, "is truncated");

    QString error;
    const QImage image = decode(format, device, error);
    if (image.isNull()) {
        throw_invalid(subject, "could not be decoded (" + error.toStdString() + ")");
    }
    check_size(image.size(), subject);
    return from_qimage(image);
}

}  // namespace

PictureRef load_picture_file(const std::string& path) {
    // The file is opened by the system, not by QFile's name, because QFile would take a name
    // that begins with ':' for a Qt resource; the bytes of the path also reach the system as
    // they are, whatever their encoding. Form code's paths are opened as its policy allows.
    RegularFile source = open_document(path);
    QFile file;
    const int fd = source.release();
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw HostError(err::PathFileAccess, HostError::standard_description(err::PathFileAccess) +
                                                 ": '" + path + "' cannot be read");
    }
    return read_picture(file, "'" + path + "'");
}

PictureRef decode_picture_bytes(std::span<const std::uint8_t> bytes) {
    // A view of the caller's bytes, not a copy; it lives no longer than this call.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return read_picture(buffer, "the image data");
}

QImage to_qimage(const Picture& picture) {
    QImage image(picture.px_width(), picture.px_height(), QImage::Format_ARGB32);
    if (image.isNull()) return image;  // out of memory
    const std::uint32_t* source = picture.pixels().data();
    for (int y = 0; y < picture.px_height(); ++y) {
        std::memcpy(image.scanLine(y), source + std::size_t(y) * picture.px_width(),
                    std::size_t(picture.px_width()) * 4);
    }
    return image;
}

PictureRef from_qimage(const QImage& image) {
    if (image.isNull()) return nullptr;
    // Format_ARGB32 rows are native 32-bit words 0xAARRGGBB, the picture's own layout.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int px_width = argb.width();
    const int px_height = argb.height();
    std::vector<std::uint32_t> pixels(std::size_t(px_width) * std::size_t(px_height));
    for (int y = 0; y < px_height; ++y) {
        std::memcpy(pixels.data() + std::size_t(y) * px_width, argb.constScanLine(y),
                    std::size_t(px_width) * 4);
    }
    return std::make_shared<const Picture>(px_width, px_height, std::move(pixels));
}

}  // namespace lustrin::qt
