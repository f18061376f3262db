#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// How a user's icon and name are painted, wherever they show: the user lists, the drag image
// of a user, and the head of the message windows.
namespace UserIcon {

constexpr int kNameLeft = 38;
constexpr int kNamePointSize = 12;

// An icon ready to draw. Icons of a data file and of the program's own resources alike keep
// their transparency, so the row's own background shows through on any theme.
QPixmap Prepared(const QPixmap& icon, bool iconSetIsDataFile);

// The bold name font.
QFont NameFont();

// The icon at the rectangle's top left corner (none when null) and the name kNameLeft to the
// right, its baseline `baselineAboveBottom` above the rectangle's bottom.
void Draw(QPainter& painter, const QRect& rect, const QPixmap& icon, const QString& name,
          const QColor& colour, int baselineAboveBottom);

}  // namespace UserIcon
