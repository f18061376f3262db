#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Room for the title bar and the frame the window manager adds, unknown before the window is
// shown.
constexpr int kTitleAllowance = 40;
constexpr int kFrameAllowance = 8;
constexpr int kStep = 32;

QRect AvailableFor(const QWidget& window, QPoint at)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window's geometry (its inside) moved and shrunk into the area, with room kept for the
// frame around it.
QRect Fit(QRect frame, const QRect& area, QSize minimum)
{
    if (!area.isValid()) return frame;
    const QRect room =
        area.adjusted(kFrameAllowance, kTitleAllowance, -kFrameAllowance, -kFrameAllowance);
    frame.setWidth(
        std::max(std::min(frame.width(), room.width()), std::min(minimum.width(), room.width())));
    frame.setHeight(std::max(std::min(frame.height(), room.height()),
                             std::min(minimum.height(), room.height())));
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() + 1 - frame.height()));
    return frame;
}

// The window the user works in, which a new one opens from: not the new one itself.
const QWidget* Anchor(const QWidget& window)
{
    const QWidget* active = QApplication::activeWindow();
    if (active && active != &window && active->isVisible()) return active;
    if (const QWidget* parent = window.parentWidget()) return parent->window();
    return nullptr;
}

}  // namespace

namespace WindowPlacement {

void Cascade(QWidget& window, QSize size)
{
    size = size.expandedTo(window.minimumSize());
    const QWidget* anchor = Anchor(window);
    QRect frame(QPoint(), size);
    if (anchor) {
        frame.moveTopLeft(anchor->geometry().topLeft() + QPoint(kStep, kStep));
    } else {
        frame.moveCenter(AvailableFor(window, QCursor::pos()).center());
    }
    const QRect area = AvailableFor(window, anchor ? anchor->geometry().center() : frame.center());
    window.setGeometry(Fit(frame, area, window.minimumSize()));
}

void KeepOnScreen(QWidget& window)
{
    const QRect g = window.geometry();
    window.setGeometry(Fit(g, AvailableFor(window, g.center()), window.minimumSize()));
}

void AvoidCovering(QWidget& window)
{
    const char* kind = window.metaObject()->className();
    for (int tries = 0; tries < 12; ++tries) {
        bool covered = false;
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            if (other == &window || !other->isVisible() ||
                qstrcmp(other->metaObject()->className(), kind) != 0)
                continue;
            // Within a step: the window manager may have moved the shown one by its frame.
            if ((other->geometry().topLeft() - window.geometry().topLeft()).manhattanLength() <
                kStep) {
                covered = true;
                break;
            }
        }
        if (!covered) return;
        QRect next = window.geometry().translated(kStep, kStep);
        const QRect area = AvailableFor(window, next.center());
        // Off the bottom or the right: start again from the top left of the screen.
        if (area.isValid() && (next.bottom() > area.bottom() - kFrameAllowance ||
                               next.right() > area.right() - kFrameAllowance))
            next.moveTopLeft(area.topLeft() +
                             QPoint(kFrameAllowance + tries * kStep / 2, kTitleAllowance));
        window.setGeometry(Fit(next, area, window.minimumSize()));
    }
}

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
    QRect mine = window.frameGeometry();
    const QRect other = anchor.frameGeometry();
    if (!mine.intersects(other)) return;
    const QScreen* screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // A window whose frame is not known yet: count the one the window manager will add.
    if (mine == window.geometry())
        mine.setSize(mine.size() + QSize(2 * kFrameAllowance, kTitleAllowance + kFrameAllowance));
    constexpr int kGap = 8;
    const auto clampY = [&](int y) {
        return std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - mine.height()));
    };
    const auto clampX = [&](int x) {
        return std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - mine.width()));
    };
    // Right of it, left of it, below, above: the first side with room for all of the window.
    const QPoint sides[] = {
        {other.right() + 1 + kGap, clampY(other.top())},
        {other.left() - kGap - mine.width(), clampY(other.top())},
        {clampX(other.left()), other.bottom() + 1 + kGap},
        {clampX(other.left()), other.top() - kGap - mine.height()},
    };
    for (const QPoint& to : sides) {
        if (!area.isValid() || area.contains(QRect(to, mine.size()))) {
            window.move(to);  // the frame's top left
            return;
        }
    }
    // No side has room: a step down and right of the window the user works in (a file window
    // the download came from, else the anchor), as other new windows open, so the title bars
    // of both stay in sight.
    const QWidget* from = Anchor(window);
    if (!from || !from->isVisible()) from = &anchor;
    window.move(from->frameGeometry().topLeft() + QPoint(kStep, kStep));
    KeepOnScreen(window);
}

}  // namespace WindowPlacement
