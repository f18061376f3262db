#include "chat/ChatContext.h"

#include "store/HPrefs.h"

#include <QWidget>

void ChatContext::SaveFrame(const char* key, const QWidget& window) const
{
    const QRect g = window.geometry();
    prefs.SetData(key, kit::Rect{float(g.left()), float(g.top()), float(g.left() + g.width()),
                                 float(g.top() + g.height())});
    prefs.StorePrefs();
}

bool ChatContext::LoadFrame(const char* key, QWidget& window) const
{
    kit::Rect frame;
    if (!prefs.GetData(key, &frame) || frame.Width() <= 0 || frame.Height() <= 0) return false;
    window.setGeometry(int(frame.left), int(frame.top), int(frame.Width()), int(frame.Height()));
    return true;
}
