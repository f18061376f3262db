#pragma once

#include <QProxyStyle>

// The program's style: the desktop's, except that dialog buttons carry no pictures. Without a
// desktop session Qt's fallback theme puts a tick on OK and a cross on Cancel, which no other
// program on the desktop shows.
class PlainButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // Wraps the application's style once; later calls do nothing.
    static void Install();
};
