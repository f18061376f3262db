#pragma once

#include "kit/Messenger.h"

#include <QToolBar>

// The toolbar of a news window: picture buttons that post their command to the window.
class NewsToolBar : public QToolBar {
    Q_OBJECT
public:
    NewsToolBar(kit::Messenger window, QWidget* parent);

    // A button named `name` (its action carries the name too) showing picture, with tip as its
    // tool tip, that posts `what`.
    QAction* AddButton(const char* name, const char* picture, uint32_t what, const char* tip);
    QAction* Button(const char* name) const;

private:
    kit::Messenger m_window;
};
