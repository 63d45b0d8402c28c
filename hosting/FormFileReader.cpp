// Reading a form file: its text from the file, the JSON document from the text, and the
// document's values checked and converted as they are read, each fault with its place.

#include "FormFile.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "HostError.h"
#include "JsonPlace.h"
#include "PathPolicy.h"
#include "RegularFile.h"
#include "Text.h"

namespace lustrin::form_file {

namespace {

// Ordered, so that settings are applied in the order the file lists them.
using json = nlohmann::ordered_json;

// Refuses a document nested deeper than the limit before the parser sees it, with the place of
// the first bracket too deep.
void check_nesting(std::string_view text, std::string_view file) {
    if (const std::optional<std::size_t> at = json_too_deep_at(text, MaxNesting))
        throw HostError(err::InvalidPropertyValue,
                        place_of(text, *at, file) + ": objects and lists are nested deeper " +
                            "than " + std::to_string(MaxNesting) + " levels");
}

// Builds the document as json::parse does (a key given twice keeps its first place and takes its
// last value) but finds the keys of an object through a hash table while the object is read:
// the ordered map alone searches its keys one by one, so that an object of n keys, such as a
// tab container's bag of thousands of names, would take n² steps to read.
class DocumentBuilder {
public:
    explicit DocumentBuilder(json& root) : m_root(root) {}

    bool null() { return put(json(nullptr)); }
    bool boolean(bool b) { return put(json(b)); }
    bool number_integer(json::number_integer_t n) { return put(json(n)); }
    bool number_unsigned(json::number_unsigned_t n) { return put(json(n)); }
    bool number_float(json::number_float_t n, const json::string_t&) { return put(json(n)); }
    bool string(json::string_t& text) { return put(json(std::move(text))); }
    bool binary(json::binary_t& bytes) { return put(json::binary(std::move(bytes))); }

    bool start_object(std::size_t) {
        json* object = put(json::object());
        m_open.push_back({object, {}});
        return true;
    }
    bool key(json::string_t& name) {
        Open& top = m_open.back();
        auto& members = top.value->get_ref<json::object_t&>();
        const auto [it, fresh] = top.keys.try_emplace(name, members.size());
        if (fresh) members.emplace_back(std::move(name), nullptr);
        m_slot = &(members.begin() + std::ptrdiff_t(it->second))->second;
        return true;
    }
    bool end_object() {
        m_open.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        json* array = put(json::array());
        m_open.push_back({array, {}});
        return true;
    }
    bool end_array() {
        m_open.pop_back();
        return true;
    }
    // Thrown as json::parse throws it, so that its place is reported the same way.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    struct Open {
        json* value;
        std::unordered_map<std::string, std::size_t> keys;  // objects only
    };
    // Places a value where the document is: the root, the member whose key came last, or the
    // end of the open list. Returns where it went.
    json* put(json&& v) {
        if (m_open.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        json& container = *m_open.back().value;
        if (container.is_array()) {
            container.get_ref<json::array_t&>().push_back(std::move(v));
            return &container.get_ref<json::array_t&>().back();
        }
        *m_slot = std::move(v);
        return m_slot;
    }

    json& m_root;
    std::vector<Open> m_open;
    json* m_slot = nullptr;
};

json parse_json(std::string_view text) {
    json doc;
    DocumentBuilder builder(doc);
    json::sax_parse(text, &builder);
    return doc;
}

class Reader {
public:
    Reader(std::string_view text, std::string_view file)
        : m_text(text), m_file(file), m_places(text, file) {}

    // Asked for every control and setting that the document keeps, in the order they stand.
    std::string where(const json::json_pointer& at) { return m_places.place(at); }

    [[noreturn]] void bad(const json::json_pointer& at, const std::string& what) {
        throw HostError(err::InvalidPropertyValue, where(at) + ": " + what);
    }

    [[noreturn]] void wrong(const json::json_pointer& at, const json& v,
                            const std::string& expected) {
        std::string shown = v.dump();
        if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
        bad(at, "'" + (at.empty() ? std::string("the document") : at.back()) + "' is " + shown +
                    ", not " + expected);
    }

    const json& object(const json& v, const json::json_pointer& at) {
        if (!v.is_object()) wrong(at, v, "an object");
        return v;
    }

    std::string text(const json& v, const json::json_pointer& at) {
        if (!v.is_string()) wrong(at, v, "a text");
        return v.get<std::string>();
    }

    bool boolean(const json& v, const json::json_pointer& at) {
        if (!v.is_boolean()) wrong(at, v, "true or false");
        return v.get<bool>();
    }

    // A place or size: a finite number that a Single holds; sizes are never negative.
    float single(const json& v, const json::json_pointer& at, bool size) {
        if (v.is_number()) {
            const double d = v.get<double>();
            if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()) &&
                (!size || d >= 0))
                return float(d);
        }
        wrong(at, v, size ? "a number of twips that is not negative" : "a number of twips");
    }

    // A setting's or bag entry's value as the literal it stands for: a whole number is an
    // Integer or a Long where it fits, a Double beyond; true and false are Booleans.
    Variant value(const json& v, const json::json_pointer& at) {
        if (v.is_boolean()) return Variant(v.get<bool>());
        if (v.is_number_integer()) {
            if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT32_MAX))
                return Variant(v.get<double>());
            const auto i = v.get<std::int64_t>();
            if (i >= INT16_MIN && i <= INT16_MAX) return Variant(std::int16_t(i));
            if (i >= INT32_MIN && i <= INT32_MAX) return Variant(std::int32_t(i));
            return Variant(v.get<double>());
        }
        if (v.is_number()) return Variant(v.get<double>());
        if (v.is_string()) return Variant(v.get<std::string>());
        if (v.is_null()) return Variant();
        wrong(at, v, "a boolean, number, text or null");
    }

    FormFileDocument document(const json& doc) {
        const json::json_pointer root;
        object(doc, root);
        FormFileDocument out;
        for (const auto& [key, v] : doc.items())
            if (key != "form" && key != "controls") bad(root / key, "unknown key '" + key + "'");
        if (doc.contains("form")) form(out, object(doc["form"], root / "form"), root / "form");
        if (doc.contains("controls")) {
            const json& list = doc["controls"];
            const auto at = root / "controls";
            out.controls = controls(list, at);
        }
        return out;
    }

private:
    void form(FormFileDocument& out, const json& f, const json::json_pointer& at) {
        for (const auto& [key, v] : f.items()) {
            const auto here = at / key;
            if (key == "name") {
                out.name = text(v, here);
                if (out.name.empty()) bad(here, "a form's name is not empty");
            } else if (key == "caption") {
                out.caption = text(v, here);
            } else if (key == "left") {
                out.left = single(v, here, false);
            } else if (key == "top") {
                out.top = single(v, here, false);
            } else if (key == "width") {
                out.width = single(v, here, true);
            } else if (key == "height") {
                out.height = single(v, here, true);
            } else if (key == "border") {
                const std::string b = text(v, here);
                if (b == "none")
                    out.borderless = true;
                else if (b == "fixed")
                    out.borderless = false;
                else
                    wrong(here, v, "\"fixed\" or \"none\"");
            } else if (key == "scale") {
                const std::string s = text(v, here);
                if (s == "twips")
                    out.scale = ScaleMode::Twips;
                else if (s == "pixels")
                    out.scale = ScaleMode::Pixels;
                else
                    wrong(here, v, "\"twips\" or \"pixels\"");
            } else {
                bad(here, "unknown key '" + key + "'");
            }
        }
    }

    // A list of controls, on the form or in a container; every control of the file counts
    // towards the form's limit.
    std::vector<FormFileControl> controls(const json& list, const json::json_pointer& at) {
        if (!list.is_array()) wrong(at, list, "a list of controls");
        if (list.size() > HostForm::max_controls - m_count)
            bad(at, "a form holds at most " + std::to_string(HostForm::max_controls) +
                        " controls, this file lists " + (m_count ? "at least " : "") +
                        std::to_string(m_count + list.size()));
        m_count += list.size();
        std::vector<FormFileControl> out;
        out.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) out.push_back(control(list[i], at / i));
        return out;
    }

    FormFileControl control(const json& c, const json::json_pointer& at) {
        const NestingLevel level(m_depth, err::InvalidPropertyValue, where(at) + ": a control",
                                 HostForm::max_levels);
        object(c, at);
        FormFileControl out;
        if (c.contains("progid") == c.contains("kind"))
            bad(at, "a control has either a \"progid\" or a \"kind\"");
        if (c.contains("progid")) {
            out.where = where(at / "progid");
            out.progid = text(c["progid"], at / "progid");
            if (out.progid.empty()) bad(at / "progid", "a ProgID is not empty");
        } else {
            out.where = where(at / "kind");
            const std::string kind = text(c["kind"], at / "kind");
            try {
                out.kind = element_kind_from_name(kind);
            } catch (const HostError&) {
                bad(at / "kind", "unknown kind '" + kind + "'");
            }
            if (!is_intrinsic_control(out.kind))
                bad(at / "kind", "'" + kind + "' is not an intrinsic control");
        }
        if (!c.contains("name")) bad(at, "a control has a \"name\"");
        for (const auto& [key, v] : c.items()) {
            const auto here = at / key;
            if (key == "progid" || key == "kind") {
                continue;
            } else if (key == "name") {
                out.name = text(v, here);
                if (out.name.empty()) bad(here, "a control's name is not empty");
                // Names are compared without case, through a set: a list of thousands of
                // controls is not compared pair by pair.
                if (!m_names.insert(ascii_lower(out.name)).second)
                    bad(here, "a second control named '" + out.name + "'");
            } else if (key == "left") {
                out.at.left = single(v, here, false);
            } else if (key == "top") {
                out.at.top = single(v, here, false);
            } else if (key == "width") {
                out.at.width = single(v, here, true);
            } else if (key == "height") {
                out.at.height = single(v, here, true);
            } else if (key == "tag") {
                out.at.tag = text(v, here);
            } else if (key == "settings") {
                for (const auto& [name, value] : object(v, here).items())
                    out.settings.push_back(
                        {name, this->value(value, here / name), where(here / name)});
            } else if (key == "controls") {
                if (out.kind != ElementKind::Frame && out.kind != ElementKind::PictureBox)
                    bad(here, "only a frame or a picture box holds controls");
                out.controls = controls(v, here);
            } else if (key == "bag") {
                if (out.progid.empty()) bad(here, "only a user control has a property bag");
                out.stored = true;
                for (const auto& [name, value] : object(v, here).items()) {
                    try {
                        out.bag.write(name, this->value(value, here / name));
                    } catch (const HostError& e) {
                        bad(here / name, e.description());
                    }
                }
            } else {
                bad(here, "unknown key '" + key + "'");
            }
        }
        return out;
    }

    std::string_view m_text;
    std::string_view m_file;
    JsonPlaces m_places;
    std::unordered_set<std::string> m_names;  // of the controls read so far, in lower case
    std::size_t m_count = 0;                  // controls listed so far, at every level
    int m_depth = 0;                          // controls inside controls being read
};

}  // namespace

FormFileDocument parse(std::string_view text, std::string_view file_name) {
    if (text.size() > MaxBytes)
        throw HostError(err::InvalidPropertyValue,
                        std::string(file_name) + ": a form file is at most " +
                            std::to_string(MaxBytes >> 20) + " MiB, this one has " +
                            std::to_string(text.size()) + " bytes");
    check_nesting(text, file_name);
    json doc;
    try {
        doc = parse_json(text);
    } catch (const json::parse_error& e) {
        // `byte` counts the characters read, the faulty one included.
        const std::size_t at = e.byte > 0 ? std::size_t(e.byte - 1) : 0;
        std::string what = e.what();
        if (const auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        throw HostError(err::InvalidPropertyValue,
                        place_of(text, at, file_name) + ": not JSON: " + what);
    } catch (const json::exception& e) {
        throw HostError(err::InvalidPropertyValue,
                        std::string(file_name) + ": not JSON: " + e.what());
    }
    return Reader(text, file_name).document(doc);
}

std::string read_text(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // Only a regular file is opened: a FIFO named as a form file is refused, not waited on.
    // Form code's paths are opened as its policy allows, before anything of the file is read.
    RegularFile file = open_document(path);
    const std::int64_t size = file.identity().size;
    if (std::uint64_t(size) > MaxBytes)
        throw HostError(err::InvalidPropertyValue,
                        name + ": a form file is at most " + std::to_string(MaxBytes >> 20) +
                            " MiB, this one has " + std::to_string(size) + " bytes");
    std::string text;
    text.resize(std::size_t(size));
    std::size_t got = 0;
    for (;;) {
        // One byte more than the size told, so that a file that grew is not read in part.
        if (got == text.size()) {
            if (text.size() > MaxBytes)
                throw HostError(
                    err::InvalidPropertyValue,
                    name + ": a form file is at most " + std::to_string(MaxBytes >> 20) + " MiB");
            text.resize(text.size() + 4096);
        }
        const ssize_t n = ::read(file.descriptor(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw HostError(err::PathFileAccess,
                            "Path/File access error: '" + path + "': " + std::strerror(errno));
        if (n == 0) break;
        got += std::size_t(n);
    }
    text.resize(got);
    return text;
}

}  // namespace lustrin::form_file
