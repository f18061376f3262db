#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect FirstFrame(const QRect& available)
{
    QRect frame(0, 0, available.width() * 2 / 3, available.height() * 2 / 3);
    frame.moveCenter(available.center());
    return frame;
}

QRect FirstFrame(const QScreen* screen)
{
    if (!screen) screen = QGuiApplication::primaryScreen();
    return FirstFrame(screen ? screen->availableGeometry() : QRect(0, 0, 900, 600));
}

void PlaceBeside(QWidget& window, const QWidget& anchor)
{
    const QRect mine = window.frameGeometry();
    const QRect other = anchor.frameGeometry();
    if (!mine.intersects(other)) return;
    const QScreen* screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    constexpr int kGap = 8;
    QPoint to(other.right() + 1 + kGap, other.top());
    if (area.isValid() && to.x() + mine.width() > area.right() + 1) {
        const int left = other.left() - kGap - mine.width();
        // Neither side has room: the right edge of the screen, over the anchor's edge only.
        to.setX(left >= area.left() ? left : area.right() + 1 - mine.width());
    }
    if (area.isValid()) to.setY(std::clamp(to.y(), area.top(), area.bottom() + 1 - mine.height()));
    window.move(to);
}

}  // namespace WindowPlacement
