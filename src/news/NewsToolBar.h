#pragma once

#include "kit/Messenger.h"

#include <QToolBar>

// The toolbar of a news window: picture buttons that post their command to the window.
class NewsToolBar : public QToolBar {
    Q_OBJECT
public:
    NewsToolBar(kit::Messenger window, QWidget* parent);

    // A button (its action named `name`) showing picture, with tip as its tool tip, that posts
    // `what`.
    QAction* AddButton(const char* name, const char* picture, uint32_t what, const QString& tip);
    // The button that posts `what`, or null.
    QAction* Button(uint32_t what) const;

private:
    kit::Messenger m_window;
};
