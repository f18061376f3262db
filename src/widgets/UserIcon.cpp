#include "widgets/UserIcon.h"

#include <QHash>

#include <QApplication>
#include <QPainter>

namespace UserIcon {

QPixmap Prepared(const QPixmap& icon, bool iconSetIsDataFile)
{
    if (!iconSetIsDataFile || icon.isNull() || !icon.hasAlphaChannel()) return icon;
    // The application hands out one shared picture per icon number, so every row of that icon
    // shares one flattened copy too. A new icon set brings new pictures (new keys).
    static QHash<qint64, QPixmap> flats;
    if (const auto it = flats.constFind(icon.cacheKey()); it != flats.cend()) return it.value();
    if (flats.size() >= 4096) flats.clear();
    QPixmap flat(icon.size());
    flat.setDevicePixelRatio(icon.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawPixmap(0, 0, icon);
    p.end();
    flats.insert(icon.cacheKey(), flat);
    return flat;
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
