// The tab container's property page as the designer's dialog shows it: its labels readable in
// the page's font, its fields on one column, each label on the line of its field's text.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>

#include "hosting/HostForm.h"
#include "hosting/PropertyPage.h"
#include "hosting/Services.h"
#include "hosting/qt/DeviceScale.h"
#include "hosting/qt/FormWindow.h"
#include "hosting/qt/PaintPrimitives.h"
#include "testing/FakeServices.h"
#include "testing/Screenshot.h"

namespace lustrin {
namespace {

// The lowest row of `image` inside `r` with a dark pixel (text), or -1.
int lowest_ink_row(const QImage& image, const QRect& r) {
    for (int y = r.bottom(); y >= r.top(); --y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100) return y;
    return -1;
}

class PropiedadesLayout : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensure_qt_application();
        holder = std::make_shared<HostForm>("Form1");
        Element& solapa =
            holder->add_control("SolapasLustrin.Solapa", "Solapa1", {0, 0, 4800, 2400, ""});
        page = create_property_page(solapa.shared_from_this());
        // Shown as the designer shows it: the page on a form of its own, in a window whose text
        // boxes are real widgets.
        form = std::make_shared<HostForm>("PropertyPage");
        form->set_width(page->width_twips());
        form->set_height(page->height_twips());
        form->add_control(page, "", "Page", {0, 0, page->width_twips(), page->height_twips(), ""});
        window = std::make_unique<qt::FormWindow>(form);
    }
    Element& element(const std::string& name) {
        Element* e = page->surface().find_path(name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
    QRect box(const std::string& name) {
        return qt::DeviceScale::current().device_box(element(name));
    }

    test::FakeServices services;
    ScopedServices installed{services};
    std::shared_ptr<HostForm> holder, form;
    std::shared_ptr<PropertyPage> page;
    std::unique_ptr<qt::FormWindow> window;
};

TEST_F(PropiedadesLayout, LabelsFitTheirCaptionsAndLineUpWithTheirFields) {
    struct Row {
        const char* label;
        const char* field;
    };
    const Row rows[] = {{"Label1", "Solapas"}, {"Label2(0)", "Activa"}, {"Label2(1)", "Text1"}};
    const QImage shown = window->grab().toImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Element& label = element(row.label);
        const QRect label_box = box(row.label), field_box = box(row.field);
        // The caption, in the font the page draws it with, fits the label's width.
        const QFont font =
            qt::device_font(label.font(), qt::DeviceScale::current().twips_per_pixel_y());
        const double caption_width =
            QFontMetricsF(font).horizontalAdvance(QString::fromStdString(label.caption()));
        EXPECT_LE(std::ceil(caption_width), label_box.width()) << label.caption();
        // One column of labels, one of fields, each label before its field.
        EXPECT_EQ(label_box.left(), box("Label1").left());
        EXPECT_EQ(field_box.left(), box("Solapas").left());
        EXPECT_LE(label_box.right(), field_box.left());
        // The caption and the field's text stand on the same line: the lowest rows of ink of
        // the caption's first letter and of the field's text (inside its frame) meet. Neither
        // has a letter that reaches below the line.
        const int first_letter = int(std::ceil(QFontMetricsF(font).horizontalAdvance(
            QString::fromStdString(label.caption()).left(1))));
        const QRect label_text(label_box.topLeft(), QSize(first_letter, label_box.height()));
        const int field_line = lowest_ink_row(shown, field_box.adjusted(3, 3, -3, -3));
        ASSERT_GE(field_line, 0);
        EXPECT_EQ(lowest_ink_row(shown, label_text), field_line);
    }
    // The colour rows: a box and its bar side by side, the boxes on one column, each bar as
    // high as its box.
    for (const char* colour : {"Rojo", "Verde", "Azul"}) {
        SCOPED_TRACE(colour);
        const QRect bar = box(colour), number = box(std::string(colour) + "T");
        EXPECT_EQ(number.left(), box("RojoT").left());
        EXPECT_EQ(bar.left(), box("Rojo").left());
        EXPECT_EQ(bar.top(), number.top());
        EXPECT_EQ(bar.height(), number.height());
        EXPECT_LE(number.right(), bar.left());
    }
}

}  // namespace
}  // namespace lustrin
