// Writes the fuzz targets' seed corpora: make_seeds SOURCE_DIR OUT_DIR makes OUT_DIR/<target>/
// with valid inputs, truncated ones, huge dimensions, deep nesting, wrong types and invalid
// UTF-8. Pictures are drawn here and encoded by Qt, so no binary file is kept for them.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once in main before the first seed function runs; write and the re-reading loop in pictures
// both build their paths from it.
fs::path out_dir;

// create_directories accepts a directory that already exists, so each call can make its target's
// directory itself and callers need no setup. trunc makes a second run replace the old seeds. The
// stream closes on return, so the file can be read back straight away.
void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = out_dir / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
// Copies by length and converts nothing, so malformed UTF-8 reaches the file byte for byte.
void write(const std::string& target, const std::string& name, const std::string& text) {
    write(target, name, Bytes(text.begin(), text.end()));
}

// Keeps the first half, rounded down: 9 bytes give 4, and empty input stays empty.
Bytes truncated(const Bytes& b) {
    return Bytes(b.begin(), b.begin() + std::ptrdiff_t(b.size() / 2));
}

// A glossy test pattern with transparency.
QImage pattern(int w, int h, QImage::Format format = QImage::Format_ARGB32) {
    // Drawn in ARGB32 whatever format is asked for, because QPainter cannot paint on an Indexed8
    // image; the conversion comes last.
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the fill below leaves a one-pixel border
    // untouched. Without this line that border would differ between runs.
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(230, 240, 255));
    g.setColorAt(1, QColor(40, 90, 200, 200));
    p.fillRect(1, 1, w - 2, h - 2, g);
    // Ends the painting before the pixels are converted, while the painter object itself is still
    // in scope.
    p.end();
    return image.convertToFormat(format);
}

// A quality of -1 asks Qt for the format's default. The buffer writes into bytes, which is
// declared first so that it outlives the buffer.
Bytes encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return Bytes(bytes.begin(), bytes.end());
}

// The CRC that PNG uses, worked out bit by bit without a table: it starts from all ones and
// returns the complement.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Most significant byte first, as PNG stores numbers: 100000 becomes 00 01 86 A0. The caller must
// make sure that at + 4 bytes exist, as nothing is checked or grown here.
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
}
// Least significant byte first, as BMP stores numbers: 60000 becomes 60 EA 00 00. The same
// precondition holds as for put_be32.
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// The PNG with its header claiming w x h, the header's checksum made right again.
Bytes png_claiming(Bytes png, std::uint32_t w, std::uint32_t h) {
    // Eight bytes of signature, four of chunk length and four of chunk type come before the width,
    // which puts it at 16 and the height at 20.
    put_be32(png, 16, w);
    put_be32(png, 20, h);
    // The checksum covers the chunk type and its 13 data bytes, 12 to 28, and is stored at 29. It
    // has to come after both writes above; with a stale one a reader could reject the header
    // before looking at the size.
    put_be32(png, 29, crc32(png.data() + 12, 17));
    return png;
}

// A 4 x 2 GIF with a global colour table of two colours, written by hand (Qt reads GIF but does
// not write it).
Bytes gif(std::uint16_t screen_w, std::uint16_t screen_h) {
    // Only the screen size varies, low byte first, so 65535 gives FF FF. The image descriptor
    // stays 4 x 2, which lets a caller declare a screen far larger than the picture in it.
    Bytes b = {'G',
               'I',
               'F',
               '8',
               '9',
               'a',
               std::uint8_t(screen_w),
               std::uint8_t(screen_w >> 8),
               std::uint8_t(screen_h),
               std::uint8_t(screen_h >> 8),
               0x80,
               0,
               0,
               0x20,
               0x60,
               0xC0,
               0xFF,
               0xFF,
               0xFF,  // colours 0 and 1
               0x21,
               0xF9,
               4,
               1,
               0,
               0,
               1,
               0,  // colour 1 transparent
               0x2C,
               0,
               0,
               0,
               0,
               4,
               0,
               2,
               0,
               0,  // image descriptor 4 x 2
               2,
               3,
               0x84,
               0x8F,
               0x05,
               0,
               0x3B};  // LZW data, end of frame, trailer
    return b;
}

// Covers several encoders and pixel layouts first, then damages those same pictures, so that each
// broken seed still begins like a real file.
void pictures() {
    const QImage small = pattern(16, 8);
    write("picture", "valid.png", encode(small, "PNG"));
    write("picture", "valid16.png", encode(pattern(5, 3, QImage::Format_RGBA64), "PNG"));
    write("picture", "grey.png", encode(pattern(7, 7, QImage::Format_Grayscale8), "PNG"));
    write("picture", "palette.png", encode(pattern(9, 4, QImage::Format_Indexed8), "PNG"));
    write("picture", "valid.bmp", encode(pattern(7, 5, QImage::Format_RGB32), "BMP"));
    write("picture", "valid.jpg", encode(pattern(12, 9, QImage::Format_RGB32), "JPEG", 80));
    write("picture", "valid.ico", encode(pattern(16, 16), "ICO"));
    write("picture", "valid.gif", gif(4, 2));
    // Reads back the files written above, so these names must match theirs and the loop must come
    // after them.
    for (const char* name : {"valid.png", "valid.bmp", "valid.jpg", "valid.ico"}) {
        std::ifstream in(out_dir / "picture" / name, std::ios::binary);
        const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write("picture", std::string("truncated_") + name, truncated(b));
    }
    // The GIF has 44 bytes, so this keeps 22 and stops inside the extension that carries the
    // transparent colour.
    write("picture", "truncated.gif", truncated(gif(4, 2)));
    // Huge dimensions, declared by headers over a few bytes of data.
    write("picture", "huge.png", png_claiming(encode(small, "PNG"), 100000, 100000));
    // The largest width that PNG allows, 2^31 - 1. At four bytes a pixel a single row no longer
    // fits a 32-bit size.
    write("picture", "wide.png", png_claiming(encode(small, "PNG"), 0x7FFFFFFF, 1));
    Bytes bmp = encode(pattern(7, 5, QImage::Format_RGB32), "BMP");
    // The 14-byte file header and the 4-byte size of the next header put the width at 18 and the
    // height at 22. This header has no checksum to renew.
    put_le32(bmp, 18, 60000);
    // A negative height marks rows stored from the top. The cast wraps to 4294907296, written as
    // A0 15 FF FF, which reads back as -60000 in a signed field.
    put_le32(bmp, 22, std::uint32_t(-60000));  // top down
    write("picture", "huge.bmp", bmp);
    write("picture", "huge_screen.gif", gif(65535, 65535));
    write("picture", "empty", Bytes());
    // Begins with the two bytes of the BMP signature, so a check of those alone does not turn it
    // away.
    write("picture", "not_an_image.txt", std::string("BM but not a bitmap"));
}

void numbers() {
    // Covers spacing, signs, unfinished exponents, hexadecimal and octal forms, and the edges of
    // double: 1e309 is too large for it and 1e-400 too small. &HFFFFFFFF fills 32 bits and
    // &H100000000 needs one more. Two texts are split into adjacent literals because a hex escape
    // takes in every hex digit after it, so "\xff2" would be a single escape.
    const char* texts[] = {"12",
                           " 1 2 3 ",
                           "-3.5e2",
                           "+.5",
                           "1.2.3",
                           "1e",
                           "1e+",
                           "2D3",
                           "&HFFFF",
                           "&HFFFF&",
                           "&h10000",
                           "&O177777",
                           "&o7&",
                           "& H 1F",
                           "&HFFFFFFFF",
                           "&H100000000",
                           "1e309",
                           "-1e309",
                           "1e-400",
                           "4.9e-324",
                           "2.2250738585072011e-308",
                           "0.000000000000000000001e330",
                           "\t\n-\t0",
                           "abc",
                           "",
                           ".",
                           "-",
                           "12abc",
                           "1\xff"
                           "2",
                           "\xc3\x28"
                           "5",
                           "99999999999999999999999999999999",
                           "1e99999999999999999999"};
    int i = 0;
    // Files are named by position, text0 for "12" onwards, so a text inserted in the middle
    // renames the seeds after it; add new ones at the end to keep the names stable.
    for (const char* t : texts) write("number", "text" + std::to_string(i++), std::string(t));
}

// Opens depth boxes, puts the leaf in the innermost children list and closes them all, so the
// result is balanced at any depth. An empty leaf leaves that list empty, and a depth of 0 returns
// the leaf alone.
std::string nested(int depth, const std::string& leaf) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "{\"kind\": \"PictureBox\", \"name\": \"P" + std::to_string(i) + "\", \"children\": [";
    s += leaf;
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

// Binary mode keeps line endings as they are. A file that cannot be opened gives an empty string
// rather than an error.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// source is the directory that holds progress_bar; the real layout read from there is a seed
// itself and also supplies the truncated one.
void layouts(const fs::path& source) {
    const std::string bar = read_text(source / "progress_bar" / "layout" / "Progreso.json");
    write("layout", "progreso.json", bar);
    write("layout", "truncated.json", bar.substr(0, bar.size() / 2));
    write("layout", "every_key.json", std::string(R"({
  "surface": {"scale": "twips", "back_color": 16777215, "width": 3000, "height": 600},
  "children": [
    {"kind": "Label", "name": "L", "left": 1, "top": 2, "width": 300, "height": 200,
     "caption": "Tab", "alignment": 2, "transparent": true, "word_wrap": true,
     "fore_color": "&H80000008&", "border_style": 1, "visible": true, "enabled": false,
     "tooltip": "tip", "tag": "t", "font": {"name": "Arial", "size": 9, "bold": true,
     "italic": true, "underline": true}},
    {"kind": "Image", "name": "I", "index": 0, "picture": "skin.png", "stretch": true},
    {"kind": "Image", "name": "I", "index": 1, "picture": "broken.png"},
    {"kind": "Shape", "name": "S", "border_color": "&H000000FF&"},
    {"kind": "Frame", "name": "F", "caption": "Frame", "children": [
      {"kind": "TextBox", "name": "T"}, {"kind": "ComboBox", "name": "C"},
      {"kind": "ScrollBar", "name": "B"}, {"kind": "Button", "name": "K"}]},
    {"kind": "Control", "name": "Clip", "progid": "PicClip.PictureClip", "picture": "skin.png",
     "properties": {"ClipX": 1, "ClipY": 0, "ClipWidth": 4, "ClipHeight": 2}},
    {"kind": "Control", "name": "Bar", "progid": "Faldren.Progreso",
     "properties": {"Max": 50, "Value": 25, "MostrarPorcentaje": true}}
  ]
})"));
    // Each level adds an object and a list, so with the outer pair this has 122 nested brackets
    // and the next seed 6002. Both are well formed and differ only in depth.
    write("layout", "deep_60.json", "{\"children\": [" + nested(60, "") + "]}");
    write("layout", "deep_3000.json", "{\"children\": [" + nested(3000, "") + "]}");
    // Mixes wrong types with numbers out of range: -70000 does not fit 16 bits, 4294967296 is
    // 2^32, and 1e39 is beyond a float.
    write("layout", "wrong_types.json",
          std::string(R"({"surface": {"width": "wide", "scale": 3}, "children": [
            {"kind": 7, "name": ["x"]}, {"kind": "Label", "name": "L", "caption": 5,
             "border_style": 1e10, "alignment": -70000, "index": 4294967296,
             "left": 1e39, "font": {"size": "big"}}]})"));
    // The types are right here and the values are not: unsuitable or unknown kinds, a control
    // without a progid, an unknown progid and an empty name.
    write("layout", "wrong_kinds.json",
          std::string(
              R"({"children": [{"kind": "Surface", "name": "S"}, {"kind": "Form", "name": "F"},
            {"kind": "Control", "name": "C"}, {"kind": "Control", "name": "D", "progid": "No.Such"},
            {"kind": "Sprocket", "name": "X"}, {"kind": "Label", "name": ""}]})"));
    // FF and FE never occur in UTF-8, and C3 must be followed by a continuation byte, which 28 is
    // not. These are ordinary literals because a raw string would keep the escapes as text.
    write("layout", "invalid_utf8.json",
          std::string("{\"children\": [{\"kind\": \"Label\", \"name\": \"\xff\xfe\", "
                      "\"caption\": \"\xc3\x28\"}]}"));
    write("layout", "not_json.json", std::string("{\"children\": [ {\"kind\"  "));
    write("layout", "not_object.json", std::string("[1, 2, 3]"));
}

void registries() {
    // The second class leaves out type_library and class, so the valid seed shows an entry with
    // them and one without.
    const std::string valid = R"({"classes": [
  {"progid": "Faldren.Progreso", "clsid": "{6A1D3A4E-0000-4000-8000-00000000F001}",
   "library": "/opt/lustrin/libFaldren.so", "type_library": "Faldren", "class": "Progreso"},
  {"progid": "Other.Thing", "clsid": "{6A1D3A4E-0000-4000-8000-00000000F002}",
   "library": "/opt/lustrin/libOther.so"}
]}
)";
    write("registry", "valid.json", valid);
    write("registry", "truncated.json", valid.substr(0, valid.size() / 2));
    write("registry", "empty.json", std::string());
    write("registry", "no_classes.json", std::string("{}"));
    write("registry", "wrong_types.json",
          std::string(R"({"classes": [{"progid": 5, "clsid": null, "library": ["a"]}]})"));
    write("registry", "classes_not_list.json", std::string(R"({"classes": "Faldren.Progreso"})"));
    write("registry", "relative_library.json",
          std::string(R"({"classes": [{"progid": "A.B", "clsid": "{1}", "library": "libA.so"},
            {"progid": "C.D", "clsid": "{2}", "library": ""}]})"));
    write("registry", "invalid_utf8.json",
          std::string("{\"classes\": [{\"progid\": \"\xff\", \"clsid\": \"\xc3\x28\", "
                      "\"library\": \"/opt/\xfe.so\"}]}"));
    // The 5000 brackets are never closed, so a recursive parser goes down through all of them
    // before it meets the end of the input.
    std::string deep = "{\"classes\": ";
    for (int i = 0; i < 5000; ++i) deep += "[";
    write("registry", "deep.json", deep);
}

void form_files() {
    // barra has Value in both settings and bag, with different numbers, and one caption holds a
    // letter outside ASCII in valid UTF-8.
    const std::string valid = R"({
  "form": {"name": "Principal", "caption": "Pedidos", "left": 0, "top": 0, "width": 6000,
           "height": 4000, "border": "fixed", "scale": "twips"},
  "controls": [
    {"progid": "Faldren.Progreso", "name": "barra", "left": 120, "top": 120, "width": 3945,
     "height": 390, "tag": "t", "settings": {"Max": 10, "Value": 5, "MostrarPorcentaje": true},
     "bag": {"Value": 3}},
    {"progid": "PicClip.PictureClip", "name": "recorte", "settings": {"ClipWidth": 4}},
    {"kind": "TextBox", "name": "txtNombre", "left": 120, "top": 720, "width": 2000,
     "height": 300, "settings": {"Text": "Ana"}},
    {"kind": "Label", "name": "lbl", "settings": {"Caption": "árbol"}},
    {"kind": "Frame", "name": "marco"},
    {"progid": "PestanasLustrin.Pestana", "name": "pestana", "settings": {"Leyenda": "Uno",
     "Activa": true}},
    {"progid": "VentanasGlaucia.formulario", "name": "ventana", "width": 4000, "height": 3000},
    {"progid": "SolapasLustrin.Solapa", "name": "solapas", "top": 3000, "width": 4800,
     "height": 2400, "bag": {"SolapaBag": 3, "NombreSolapa2": "Dos", "colorfondoBag": 65280},
     "settings": {"SolapaActiva": 2}},
    {"kind": "Label", "name": "deLaDos", "top": 3600, "tag": "2"}
  ]
}
)";
    write("form_file", "valid.json", valid);
    write("form_file", "truncated.json", valid.substr(0, valid.size() / 2));
    write("form_file", "empty_form.json", std::string(R"({"form": {}, "controls": []})"));
    write("form_file", "pixels_borderless.json",
          std::string(R"({"form": {"scale": "pixels", "border": "none", "width": 400,
            "height": 300}, "controls": [{"kind": "Button", "name": "b", "left": 10}]})"));
    write("form_file", "wrong_types.json",
          std::string(R"({"form": {"name": 5, "width": "wide", "border": true, "scale": 1},
            "controls": [{"progid": ["x"], "name": null}, {"kind": 3, "name": "k"},
            {"kind": "Label", "name": "l", "left": 1e39, "settings": [1, 2]},
            {"kind": "Label", "name": "m", "top": -1, "bag": {"x": {"y": 1}}}]})"));
    // The names a and A differ only in case, and 2147483648 is one more than a signed 32-bit
    // number can hold.
    write("form_file", "duplicates.json",
          std::string(R"({"form": {}, "controls": [{"kind": "Label", "name": "a"},
            {"kind": "Label", "name": "A"}, {"progid": "No.Such", "name": "c"},
            {"progid": "Faldren.Progreso", "name": "p", "settings": {"Value": 2147483648}}]})"));
    write("form_file", "invalid_utf8.json",
          std::string("{\"form\": {\"caption\": \"\xff\xfe\"}, \"controls\": [{\"kind\": "
                      "\"Label\", \"name\": \"\xc3\x28\"}]}"));
    std::string deep =
        "{\"form\": {}, \"controls\": [{\"kind\": \"Label\", \"name\": \"d\", "
        "\"bag\": {\"k\": ";
    // Unlike the registry's deep seed these lists are closed again, so the text is valid JSON and
    // only its depth is unusual.
    for (int i = 0; i < 100; ++i) deep += "[";
    for (int i = 0; i < 100; ++i) deep += "]";
    write("form_file", "deep.json", deep + "}}]}");
    // The tab container inside a frame, with tagged controls beside it.
    write("form_file", "nested_tabs.json", std::string(R"({"form": {"width": 6000, "height": 4000},
  "controls": [
    {"kind": "Frame", "name": "marco", "width": 5000, "height": 3000, "tag": "1", "controls": [
      {"progid": "SolapasLustrin.Solapa", "name": "solapas", "width": 4800, "height": 2400,
       "bag": {"SolapaBag": 2}},
      {"kind": "Label", "name": "deLaUno", "top": 900, "tag": "1"},
      {"kind": "PictureBox", "name": "caja", "top": 1200, "width": 2000, "height": 1000,
       "tag": "2", "controls": [
        {"kind": "TextBox", "name": "dentro", "settings": {"Text": "x"}},
        {"progid": "Faldren.Progreso", "name": "barra", "width": 1500, "height": 390}]}]},
    {"kind": "Label", "name": "fuera", "top": 3300, "controls": []}]})"));
    // Frames inside frames, past the levels that a form holds.
    std::string too_deep = "{\"form\": {}, \"controls\": [";
    // Each frame opens its own controls list, the innermost an empty one, and every "]}" below
    // closes one list and its frame.
    for (int i = 0; i < 40; ++i)
        too_deep +=
            "{\"kind\": \"Frame\", \"name\": \"f" + std::to_string(i) + "\", \"controls\": [";
    for (int i = 0; i < 40; ++i) too_deep += "]}";
    write("form_file", "nested_too_deep.json", too_deep + "]}");
    std::string many = "{\"form\": {}, \"controls\": [";
    // A comma goes before every label but the first, which keeps the list valid JSON.
    for (int i = 0; i < 300; ++i)
        many += std::string(i ? "," : "") + "{\"kind\": \"Label\", \"name\": \"l" +
                std::to_string(i) + "\"}";
    write("form_file", "many_controls.json", many + "]}");
    // Controls inside frames and picture boxes, a user control among them, and containers in
    // containers as deep as a form may hold them.
    write("form_file", "nested.json",
          std::string(R"({"form": {}, "controls": [{"kind": "Frame", "name": "f", "width": 900,
            "height": 900, "settings": {"Caption": "F"}, "controls": [
            {"kind": "Label", "name": "l", "top": 60}, {"progid": "Faldren.Progreso",
            "name": "p", "width": 600, "height": 285}, {"kind": "PictureBox", "name": "b",
            "controls": [{"kind": "TextBox", "name": "t"}]}]}]})"));
    std::string frames = "{\"form\": {}, \"controls\": [";
    // Every frame but the first opens the controls list of the frame around it, so the innermost
    // has no list. Each "}]" then closes a frame and the list holding it; the last one closes the
    // form's own list, leaving only the final brace.
    for (int i = 0; i < 31; ++i)
        frames += std::string(i ? ", \"controls\": [" : "") + "{\"kind\": \"Frame\", \"name\": \"f" +
                  std::to_string(i) + "\"";
    for (int i = 0; i < 31; ++i) frames += "}]";
    write("form_file", "nested_deep.json", frames + "}");
}

// Inputs of the targets that read their bytes as a sequence of choices: a spread of lengths
// and patterns, made by a fixed generator so that every run writes the same seeds.
void choice_seeds(const std::string& target) {
    // Must not be zero, since shifts and xors would keep it zero for ever. It starts afresh on
    // each call, so every target gets the same bytes.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint8_t(state);
    };
    const std::size_t lengths[] = {8, 32, 64, 128, 256, 512, 1024, 2048};
    int i = 0;
    // The generator runs on from one length to the next, so a longer seed does not simply begin
    // with a shorter one: random0 has 8 bytes and random7 has 2048.
    for (const std::size_t n : lengths) {
        Bytes b(n);
        for (auto& x : b) x = next();
        write(target, "random" + std::to_string(i++), b);
    }
    write(target, "zeros", Bytes(256, 0));
    write(target, "ones", Bytes(256, 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    // Qt chooses its platform plugin while the application object is built, so this has to come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A count of 1 shows Qt only the program name and keeps the two paths out of its option
    // parsing. Qt holds a reference to this variable, so it must live as long as app.
    int app_argc = 1;
    QGuiApplication app(app_argc, argv);
    out_dir = argv[2];
    pictures();
    numbers();
    layouts(argv[1]);
    registries();
    form_files();
    // These names become directories under the output directory.
    choice_seeds("bag");
    choice_seeds("late_bound");
    choice_seeds("tab_container");
    return 0;
}
