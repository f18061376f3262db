#include "widgets/UserEmblems.h"

#include "engine/HLProtocol.h"
#include "widgets/Pictures.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QStringList>

namespace {

// The emblems in the order they are drawn.
struct Emblem {
    uint16_t flag;
    const char* picture;
};
constexpr Emblem kEmblems[] = {
    {hl::kUserFlagRefusesMessages, "BMP:MESSAGE"},
    {hl::kUserFlagRefusesChat, "BMP:PRVCHAT"},
};

void DrawCrossed(QPainter& painter, const QRect& box, const char* picture)
{
    Pictures::Icon(picture).paint(&painter, box);
    // A red bar from corner to corner: "not this".
    QPen pen(QColor(210, 30, 30), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(box.bottomLeft() + QPoint(1, -1), box.topRight() + QPoint(-1, 1));
}

}  // namespace

namespace UserEmblems {

int Width(uint16_t flags)
{
    int width = 0;
    for (const Emblem& e : kEmblems)
        if (flags & e.flag) width += kGap + kSize;
    return width;
}

void Draw(QPainter& painter, const QRect& row, int left, uint16_t flags)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = row.top() + (row.height() - kSize) / 2;
    int x = left + kGap;
    for (const Emblem& e : kEmblems) {
        if (!(flags & e.flag)) continue;
        DrawCrossed(painter, QRect(x, top, kSize, kSize), e.picture);
        x += kSize + kGap;
    }
    painter.restore();
}

QString ToolTip(uint16_t flags)
{
    QStringList lines;
    if (flags & hl::kUserFlagAway) lines << QCoreApplication::translate("UserEmblems", "Away");
    if (flags & hl::kUserFlagAdmin)
        lines << QCoreApplication::translate("UserEmblems", "Administrator");
    if (flags & hl::kUserFlagRefusesMessages)
        lines << QCoreApplication::translate("UserEmblems", "Refuses private messages");
    if (flags & hl::kUserFlagRefusesChat)
        lines << QCoreApplication::translate("UserEmblems", "Refuses private chat");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace UserEmblems
