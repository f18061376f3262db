#include "widgets/PlainButtonStyle.h"

#include <QApplication>
#include <QStyleFactory>

int PlainButtonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void PlainButtonStyle::Install()
{
    if (qobject_cast<PlainButtonStyle*>(QApplication::style())) return;
    // A fresh copy of the style in use: the proxy owns what it wraps.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new PlainButtonStyle(base));
}
