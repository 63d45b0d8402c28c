#pragma once

#include <QProxyStyle>

namespace lustrin::qt {

// The style of the scroll bars of form windows: the classic look that the painter draws
// (paint::scroll_bar), with the parts where the painter puts them, so that the pointer finds a
// part where it shows. Each arrow steps towards its own end, also on a bar that runs the other
// way (Min above Max), whose arrows the toolkit would have step away from theirs. Everything else
// is the application style's.
class ScrollBarStyle : public QProxyStyle {
public:
    // One for all the bars of the application, deleted with it.
    static ScrollBarStyle& instance();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos,
                                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returned = nullptr) const override;

private:
    ScrollBarStyle() = default;
};

}  // namespace lustrin::qt
