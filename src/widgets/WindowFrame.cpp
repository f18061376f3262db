#include "widgets/WindowFrame.h"

#include "store/HPrefs.h"
#include "widgets/WindowPlacement.h"

#include <QSize>
#include <QWidget>

namespace WindowFrame {

void Save(HPrefs& prefs, const char* key, const QWidget& window)
{
    const QRect g = window.geometry();
    prefs.SetData(key, kit::Rect{float(g.left()), float(g.top()), float(g.left() + g.width()),
                                 float(g.top() + g.height())});
    prefs.StorePrefs();
}

bool Load(const HPrefs& prefs, const char* key, QWidget& window)
{
    kit::Rect frame;
    if (!prefs.GetData(key, &frame) || frame.Width() <= 0 || frame.Height() <= 0) return false;
    window.setGeometry(int(frame.left), int(frame.top), int(frame.Width()), int(frame.Height()));
    return true;
}

void Place(const HPrefs& prefs, const char* key, QWidget& window, QSize firstSize)
{
    kit::Rect frame;
    const bool chosen = prefs.GetData(key, &frame) && frame.Width() > 0 && frame.Height() > 0 &&
                        frame != HPrefs::DefaultFrame(key);
    if (chosen) {
        Load(prefs, key, window);
        WindowPlacement::KeepOnScreen(window);
    } else {
        WindowPlacement::Cascade(window, firstSize);
    }
    WindowPlacement::AvoidCovering(window);
}

}  // namespace WindowFrame
