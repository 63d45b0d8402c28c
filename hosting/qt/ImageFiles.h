#pragma once

#include <QImage>

#include <cstdint>
#include <span>
#include <string>

#include "hosting/Picture.h"
#include "hosting/Variant.h"

namespace lustrin::qt {

// The largest picture that is decoded, in bytes at 4 bytes a pixel; larger ones are refused from
// their header, before any pixel is decoded.
inline constexpr std::int64_t max_picture_bytes = std::int64_t(64) << 20;

// A picture from a BMP, PNG, JPEG, GIF or ICO file (the format is told by the content, not by the
// name; of several frames only the first is read). The path is opened as given, never completed
// or looked up elsewhere; a path that begins with ':' is a file like any other, not a Qt resource.
// Nothing at the path: HostError 53; there but not to be read: 70; a folder, FIFO, device or
// socket, or a path that cannot be followed: 75, without ever waiting on a special file (see
// RegularFile). While a PathPolicy is installed (form code runs), the path is opened as it
// allows: 70 for a path that it refuses. Not an image of those formats, damaged, truncated or
// larger than max_picture_bytes: HostError 481.
PictureRef load_picture_file(const std::string& path);

// A picture from image bytes in memory (embedded skins), under the same rules; every failure is
// HostError 481.
PictureRef decode_picture_bytes(std::span<const std::uint8_t> bytes);

// A copy of the picture as a QImage::Format_ARGB32 image.
QImage to_qimage(const Picture& picture);

// A copy of the image's pixels as 0xAARRGGBB, not premultiplied, whatever the image's format.
// A null image gives no picture (nullptr).
PictureRef from_qimage(const QImage& image);

}  // namespace lustrin::qt
