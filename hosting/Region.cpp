#include "Region.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lustrin {

namespace {

// The union of two sorted lists of disjoint spans; spans that touch are joined.
std::vector<Region::Span> merge(const std::vector<Region::Span>& a,
                                const std::vector<Region::Span>& b) {
    std::vector<Region::Span> all;
    all.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all),
               [](const Region::Span& l, const Region::Span& r) { return l.x0 < r.x0; });
    std::vector<Region::Span> out;
    for (const Region::Span& s : all) {
        if (!out.empty() && s.x0 <= out.back().x1)
            out.back().x1 = std::max(out.back().x1, s.x1);
        else
            out.push_back(s);
    }
    return out;
}

int clamped(int v) {
    return std::clamp(v, -Region::Limit, Region::Limit);
}

}  // namespace

Region Region::rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = clamped(x1);
    x2 = clamped(x2);
    y1 = clamped(y1);
    y2 = clamped(y2);
    Region r;
    if (x1 == x2 || y1 == y2) return r;
    r.m_rows.reserve(std::size_t(y2 - y1));
    for (int y = y1; y < y2; ++y) r.m_rows.push_back(Row{y, {Span{x1, x2}}});
    return r;
}

Region Region::rounded_rectangle(int x1, int y1, int x2, int y2, int ellipse_w, int ellipse_h) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // In doubles: the corners may lie anywhere in 32 bits, and only the rows and columns within
    // the limits are kept.
    const double w = double(x2) - x1, h = double(y2) - y1;
    const double rx = std::min(std::abs(double(ellipse_w)), w) / 2.0;
    const double ry = std::min(std::abs(double(ellipse_h)), h) / 2.0;
    if (rx <= 0 || ry <= 0) return rectangle(x1, y1, x2, y2);
    Region r;
    for (int y = clamped(y1); y < clamped(y2); ++y) {
        // How far the row's centre lies into a top or bottom corner band, vertically.
        const double cy = y + 0.5;
        double dy = 0;
        if (cy < y1 + ry) dy = y1 + ry - cy;
        if (cy > y2 - ry) dy = cy - (y2 - ry);
        double left = x1, right = x2;
        if (dy > 0) {
            if (dy >= ry) continue;
            const double half = rx * std::sqrt(1 - (dy / ry) * (dy / ry));
            // Pixels whose centre x + 0.5 lies within `half` of the ellipses' centres.
            left = std::max(std::ceil(x1 + rx - half - 0.5), double(x1));
            right = std::min(std::floor(x2 - rx + half - 0.5) + 1, double(x2));
        }
        left = std::max(left, double(-Limit));
        right = std::min(right, double(Limit));
        if (left >= right) continue;
        r.m_rows.push_back(Row{y, {Span{int(left), int(right)}}});
    }
    return r;
}

bool Region::contains(int x, int y) const {
    const auto row = std::lower_bound(m_rows.begin(), m_rows.end(), y,
                                      [](const Row& r, int v) { return r.y < v; });
    if (row == m_rows.end() || row->y != y) return false;
    return std::any_of(row->spans.begin(), row->spans.end(),
                       [x](const Span& s) { return x >= s.x0 && x < s.x1; });
}

bool Region::complex() const {
    for (const Row& r : m_rows)
        if (r.spans.size() != 1 || r.spans[0] != m_rows.front().spans[0]) return true;
    // One span on every row, all alike: a rectangle if the rows follow on without a gap.
    return !m_rows.empty() && m_rows.back().y - m_rows.front().y + 1 != int(m_rows.size());
}

Region unite(const Region& a, const Region& b) {
    Region out;
    auto i = a.m_rows.begin(), j = b.m_rows.begin();
    while (i != a.m_rows.end() || j != b.m_rows.end()) {
        if (j == b.m_rows.end() || (i != a.m_rows.end() && i->y < j->y)) {
            out.m_rows.push_back(*i++);
        } else if (i == a.m_rows.end() || j->y < i->y) {
            out.m_rows.push_back(*j++);
        } else {
            out.m_rows.push_back(Region::Row{i->y, merge(i->spans, j->spans)});
            ++i;
            ++j;
        }
    }
    return out;
}

}  // namespace lustrin
