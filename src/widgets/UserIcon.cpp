#include "widgets/UserIcon.h"

#include <QHash>

#include <QApplication>
#include <QPainter>

namespace UserIcon {

QPixmap Prepared(const QPixmap& icon, bool)
{
    // Drawn as they are, whichever set they come from: flattened onto white, the clear pixels of
    // a data file's icons were white squares on a dark theme.
    return icon;
}

QFont NameFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(kNamePointSize);
    return font;
}

void Draw(QPainter& painter, const QRect& rect, const QPixmap& icon, const QString& name,
          const QColor& colour, int baselineAboveBottom)
{
    if (!icon.isNull()) painter.drawPixmap(rect.topLeft(), icon);
    painter.setFont(NameFont());
    painter.setPen(colour);
    painter.drawText(QPoint(rect.left() + kNameLeft, rect.bottom() + 1 - baselineAboveBottom),
                     name);
}

}  // namespace UserIcon
