#include "JsonPlace.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace lustrin {

nlohmann::json parse_json(std::string_view text, int error_number, std::string_view what,
                          int limit) {
    // The levels are counted before the parser sees the text. (nlohmann's parser keeps its own
    // levels on a heap stack, but its per-value callback, the other way to stop it, makes
    // parsing many times slower.)
    if (json_too_deep_at(text, limit)) refuse_nesting(error_number, what, limit);
    return nlohmann::json::parse(text.begin(), text.end());
}

namespace {

// A cursor over a document known to be valid JSON.
class Cursor {
public:
    Cursor(std::string_view text, std::size_t at) : m_s(text), m_i(at) {}
    std::size_t at() const { return m_i; }
    bool ends() const { return m_i >= m_s.size(); }
    // Reads without a bounds check, so callers test ends() first or rely on the document being
    // valid.
    char peek() const { return m_s[m_i]; }
    void take() { ++m_i; }

    void blanks() {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }

    // Starts on the opening quote and ends just past the closing one. Text without a backslash is
    // copied as it stands; only a literal with escapes goes through the JSON parser.
    std::string string() {
        const std::size_t start = m_i;
        ++m_i;
        bool escaped = false;
        while (m_i < m_s.size() && m_s[m_i] != '"') {
            // The character after a backslash is stepped over too, so an escaped quote does not
            // end the string.
            if (m_s[m_i] == '\\') {
                escaped = true;
                ++m_i;
            }
            ++m_i;
        }
        ++m_i;
        const std::string_view literal = m_s.substr(start, m_i - start);
        if (!escaped) return std::string(literal.substr(1, literal.size() - 2));
        return nlohmann::json::parse(literal).get<std::string>();
    }

    void skip_value() {
        if (m_i >= m_s.size()) return;
        const char c = m_s[m_i];
        if (c == '"') {
            string();
        } else if (c == '{' || c == '[') {
            // Brackets inside strings do not count.
            int depth = 0;
            do {
                // A string is skipped whole; the `continue` still tests the loop condition, with
                // the depth unchanged.
                if (m_s[m_i] == '"') {
                    string();
                    continue;
                }
                if (m_s[m_i] == '{' || m_s[m_i] == '[') ++depth;
                if (m_s[m_i] == '}' || m_s[m_i] == ']') --depth;
                ++m_i;
            } while (depth > 0 && m_i < m_s.size());
        } else {
            // A number, true, false or null runs up to a comma, a closing bracket or a blank.
            while (m_i < m_s.size() && m_s[m_i] != ',' && m_s[m_i] != '}' && m_s[m_i] != ']' &&
                   m_s[m_i] != ' ' && m_s[m_i] != '\n' && m_s[m_i] != '\t' && m_s[m_i] != '\r')
                ++m_i;
        }
    }

    // Past the value and the comma after it, to the next element, key or closing bracket.
    void next() {
        skip_value();
        blanks();
        if (m_i < m_s.size() && m_s[m_i] == ',') ++m_i;
        blanks();
    }

private:
    std::string_view m_s;
    std::size_t m_i;
};

// The token of a pointer as it is written in the pointer's text ("~0" for '~', "~1" for '/').
std::string escaped(const std::string& token) {
    std::string out;
    for (const char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace

// The value of `token` in the container that starts at `at`; `found` false when it has none
// (a missing key, an index past the end, a key where a list stands, or no container at all).
std::size_t JsonPlaces::step(Container& c, std::size_t at, const std::string& token, bool& found) {
    found = false;
    if (at >= m_text.size()) return at;
    if (m_text[at] == '{') {
        // The whole object is walked before any key is answered, because a later duplicate may
        // replace an offset: in {"a":1,"a":2} the key "a" ends up at 11, not 5.
        if (!c.walked) {
            Cursor in(m_text, at + 1);
            in.blanks();
            while (!in.ends() && in.peek() != '}') {
                std::string key = in.string();
                in.blanks();
                in.take();  // ':'
                in.blanks();
                c.keys[std::move(key)] = in.at();  // the last of repeated keys counts
                in.next();
            }
            c.walked = true;
        }
        const auto it = c.keys.find(token);
        if (it == c.keys.end()) return at;
        found = true;
        return it->second;
    }
    if (m_text[at] == '[') {
        std::size_t wanted = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), wanted);
        // The whole token must be digits: "2x" stops the walk here rather than counting as 2.
        if (ec != std::errc() || end != token.data() + token.size()) return at;
        if (c.elements.empty() && !c.walked) {
            Cursor in(m_text, at + 1);
            in.blanks();
            c.resume = in.at();
        }
        // A list is walked only as far as the wanted index. In "[10, 20, 30]", index 1 records
        // offsets 1 and 5 and leaves `resume` at 9, where a later request for index 2 goes on.
        while (!c.walked && c.elements.size() <= wanted) {
            Cursor in(m_text, c.resume);
            if (in.ends() || in.peek() == ']') {
                c.walked = true;
                break;
            }
            c.elements.push_back(in.at());
            in.next();
            c.resume = in.at();
        }
        if (wanted >= c.elements.size()) return at;
        found = true;
        return c.elements[wanted];
    }
    return at;
}

std::size_t JsonPlaces::offset(const nlohmann::json::json_pointer& pointer) {
    std::vector<std::string> tokens;
    // A pointer gives up its tokens from the last to the first, so each goes in at the front.
    for (nlohmann::json::json_pointer p = pointer; !p.empty(); p = p.parent_pointer())
        tokens.insert(tokens.begin(), p.back());
    Cursor start(m_text, 0);
    start.blanks();
    std::size_t at = start.at();
    std::string path;
    for (const std::string& token : tokens) {
        bool found = false;
        const std::size_t next = step(m_containers[path], at, token, found);
        // On failure this is the start of the deepest value reached, so an error can still name a
        // place near the fault.
        if (!found) return next;
        at = next;
        // Escaping keeps the cache keys distinct: a key "a/b" becomes "/a~1b", while "b" inside
        // "a" is "/a/b".
        path += "/" + escaped(token);
    }
    return at;
}

std::string JsonPlaces::place(const nlohmann::json::json_pointer& pointer) {
    // Far enough apart to keep few, near enough that counting on from one costs little.
    constexpr std::size_t kCheckpointBytes = 4096;
    const std::size_t offset = std::min(this->offset(pointer), m_text.size());
    if (offset < m_counted.offset) {
        // Back to the last point counted before it.
        const auto after =
            std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), offset,
                             [](std::size_t o, const Counted& c) { return o < c.offset; });
        // With 10000 counted and 5000 asked for, the checkpoints are 0, 4096 and 8192, so counting
        // restarts at 4096 and covers 904 bytes.
        m_counted = after == m_checkpoints.begin() ? Counted{} : *(after - 1);
    }
    for (std::size_t i = m_counted.offset; i < offset; ++i) {
        // Saved before byte i is counted, so the line and column are those of i itself. Appending
        // only beyond the last checkpoint keeps the list sorted, as the binary search needs, and
        // free of duplicates on a recount.
        if (i % kCheckpointBytes == 0 && (m_checkpoints.empty() || m_checkpoints.back().offset < i))
            m_checkpoints.push_back({i, m_counted.line, m_counted.column});
        if (m_text[i] == '\n') {
            ++m_counted.line;
            m_counted.column = 1;
        } else if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) {
            ++m_counted.column;
        }
    }
    m_counted.offset = offset;
    return std::string(m_file) + ":" + std::to_string(m_counted.line) + ":" +
           std::to_string(m_counted.column);
}

std::string place_of(std::string_view text, std::size_t offset, std::string_view file) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            // UTF-8 continuation bytes (10xxxxxx) fail the test below, so a two-byte character
            // moves the column by one.
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The containers found are dropped after the one lookup; for many pointers into one text, a
// JsonPlaces that is kept saves the repeated walks.
std::size_t offset_of(std::string_view text, const nlohmann::json::json_pointer& pointer) {
    return JsonPlaces(text, "").offset(pointer);
}

}  // namespace lustrin
