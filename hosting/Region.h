#pragma once

#include <cstdint>
#include <vector>

namespace lustrin {

// A set of pixels, exact: each row holds sorted, disjoint spans of columns [x0, x1). Rectangles
// keep their left and top edges and leave out their right and bottom ones. Window regions and
// the window-system stand-ins are built from these (see WindowSystem.h).
//
// Pixels lie within -Limit .. Limit - 1 on both axes, the window system's own range: what a
// shape reaches beyond is left out, so that a rectangle of any 32-bit corners costs at most
// 2 x Limit rows.
class Region {
public:
    struct Span {
        int x0, x1;  // columns x0 .. x1 - 1
        friend bool operator==(const Span&, const Span&) = default;
    };
    struct Row {
        int y;
        std::vector<Span> spans;
        friend bool operator==(const Row&, const Row&) = default;
    };

    static constexpr int Limit = 32768;

    Region() = default;
    // The pixels (x, y) with x1 <= x < x2 and y1 <= y < y2; corners given in either order.
    static Region rectangle(int x1, int y1, int x2, int y2);
    // The same rectangle with its four corners rounded by an ellipse `ellipse_w` wide and
    // `ellipse_h` high (each at most the rectangle's size): a corner pixel stays when its centre
    // lies inside its corner's ellipse.
    static Region rounded_rectangle(int x1, int y1, int x2, int y2, int ellipse_w, int ellipse_h);

    bool empty() const { return m_rows.empty(); }
    bool contains(int x, int y) const;
    // More than one rectangle's worth of spans.
    bool complex() const;
    const std::vector<Row>& rows() const { return m_rows; }

    friend Region unite(const Region& a, const Region& b);
    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<Row> m_rows;  // by y, only rows that hold pixels
};

Region unite(const Region& a, const Region& b);

}  // namespace lustrin
