#include "news/NewsContext.h"

#include "store/HPrefs.h"
#include "widgets/WindowPlacement.h"

#include <QSize>
#include <QWidget>

bool NewsContext::LoadFrame(const char* key, QWidget& window) const
{
    kit::Rect frame;
    if (!loadRect || !loadRect(key, &frame) || frame.Width() <= 0 || frame.Height() <= 0)
        return false;
    window.setGeometry(int(frame.left), int(frame.top), int(frame.Width()), int(frame.Height()));
    return true;
}

void NewsContext::PlaceFrame(const char* key, QWidget& window, QSize firstSize) const
{
    kit::Rect frame;
    const bool chosen = loadRect && loadRect(key, &frame) && frame.Width() > 0 &&
                        frame.Height() > 0 && frame != HPrefs::DefaultFrame(key);
    if (chosen) {
        LoadFrame(key, window);
        WindowPlacement::KeepOnScreen(window);
    } else {
        WindowPlacement::Cascade(window, firstSize);
    }
    WindowPlacement::AvoidCovering(window);
}

void NewsContext::SaveFrame(const char* key, const QWidget& window) const
{
    if (!saveRect) return;
    const QRect g = window.geometry();
    saveRect(key, kit::Rect{float(g.left()), float(g.top()), float(g.left() + g.width()),
                            float(g.top() + g.height())});
}
