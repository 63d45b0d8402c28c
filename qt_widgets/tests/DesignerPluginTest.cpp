// The Qt Designer plugin as Designer meets it: loaded by Qt's plugin loader, listing the
// widgets with their icons and creating each.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include "testing/Screenshot.h"

namespace {

TEST(DesignerPlugin, ListsTheWidgetsWithTheirIconsAndCreatesEach) {
    // Widgets can only be constructed once a QApplication exists, so this precedes the loading.
    lustrin::test::ensure_qt_application();
    QPluginLoader loader(QStringLiteral(LUSTRIN_DESIGNER_PLUGIN));
    QObject* instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    // The cast goes by the interface id that the plugin declares with Q_INTERFACES, not by C++
    // RTTI.
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
    ASSERT_NE(collection, nullptr);

    // Compared by index below, so the plugin must list its widgets in exactly this order.
    const char* expected[] = {"Lustrin::ProgressBar", "Lustrin::TabContainer", "Lustrin::TabHeader",
                              "Lustrin::WindowFrame"};
    const auto widgets = collection->customWidgets();
    // Fatal, because the loop indexes `expected` by the plugin's count.
    ASSERT_EQ(widgets.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        auto* w = widgets[i];
        const std::string name = w->name().toStdString();
        EXPECT_EQ(name, expected[i]);
        EXPECT_EQ(w->group(), "Lustrin") << name;
        EXPECT_TRUE(w->includeFile().startsWith("lustrin/")) << name;
        // The control's toolbox bitmap.
        const QIcon icon = w->icon();
        ASSERT_FALSE(icon.isNull()) << name;
        // With no sizes, value(0) yields an invalid QSize, which fails the comparison instead of
        // reading past the list.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 15)) << name;
        // The XML that a new instance gets names the class.
        QDomDocument dom;
        // The widget element must sit directly under the root; were it the root itself, the lookup
        // would find nothing and the class would read as empty.
        ASSERT_TRUE(dom.setContent(w->domXml())) << name;
        EXPECT_EQ(
            dom.documentElement().firstChildElement("widget").attribute("class").toStdString(),
            name);

        // Owns the created widget and deletes it at the end of each pass.
        QWidget parent;
        QWidget* made = w->createWidget(&parent);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->metaObject()->className(), expected[i]);
        EXPECT_EQ(made->parentWidget(), &parent) << name;
        EXPECT_FALSE(made->sizeHint().isEmpty()) << name;
    }
}

}  // namespace
