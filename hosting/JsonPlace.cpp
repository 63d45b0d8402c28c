#include "JsonPlace.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace lustrin {

namespace {

// Walks a document that is known to be valid JSON, to find where a value starts. Only errors
// need this, so the document is not parsed a second time on the way that succeeds.
class Locator {
public:
    explicit Locator(std::string_view text) : m_s(text) {}

    // The offset of the value at `pointer`; where the walk stops if it cannot follow it.
    std::size_t find(const nlohmann::json::json_pointer& pointer) {
        m_i = 0;
        blanks();
        std::vector<std::string> tokens;
        for (nlohmann::json::json_pointer p = pointer; !p.empty(); p = p.parent_pointer())
            tokens.insert(tokens.begin(), p.back());
        for (const std::string& token : tokens) {
            if (!step(token)) break;
        }
        return m_i;
    }

private:
    bool step(const std::string& token) {
        if (m_i >= m_s.size()) return false;
        if (m_s[m_i] == '{') {
            // Of repeated keys the last one counts, as the parser keeps it.
            std::optional<std::size_t> found;
            ++m_i;
            for (blanks(); m_i < m_s.size() && m_s[m_i] != '}';) {
                const std::string key = string();
                blanks();
                ++m_i;  // ':'
                blanks();
                if (key == token) found = m_i;
                skip_value();
                blanks();
                if (m_i < m_s.size() && m_s[m_i] == ',') ++m_i;
                blanks();
            }
            if (!found) return false;
            m_i = *found;
            return true;
        }
        if (m_s[m_i] == '[') {
            // A key where a list stands: the walk stops at the list.
            std::size_t wanted = 0;
            const auto [end, ec] =
                std::from_chars(token.data(), token.data() + token.size(), wanted);
            if (ec != std::errc() || end != token.data() + token.size()) return false;
            ++m_i;
            blanks();
            for (std::size_t n = 0; m_i < m_s.size() && m_s[m_i] != ']'; ++n) {
                if (n == wanted) return true;
                skip_value();
                blanks();
                if (m_i < m_s.size() && m_s[m_i] == ',') ++m_i;
                blanks();
            }
            return false;
        }
        return false;
    }

    void blanks() {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }

    std::string string() {
        const std::size_t start = m_i;
        ++m_i;
        bool escaped = false;
        while (m_i < m_s.size() && m_s[m_i] != '"') {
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
                if (m_s[m_i] == '"') {
                    string();
                    continue;
                }
                if (m_s[m_i] == '{' || m_s[m_i] == '[') ++depth;
                if (m_s[m_i] == '}' || m_s[m_i] == ']') --depth;
                ++m_i;
            } while (depth > 0 && m_i < m_s.size());
        } else {
            while (m_i < m_s.size() && m_s[m_i] != ',' && m_s[m_i] != '}' && m_s[m_i] != ']' &&
                   m_s[m_i] != ' ' && m_s[m_i] != '\n' && m_s[m_i] != '\t' && m_s[m_i] != '\r')
                ++m_i;
        }
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

}  // namespace

std::string place_of(std::string_view text, std::size_t offset, std::string_view file) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::size_t offset_of(std::string_view text, const nlohmann::json::json_pointer& pointer) {
    return Locator(text).find(pointer);
}

}  // namespace lustrin
