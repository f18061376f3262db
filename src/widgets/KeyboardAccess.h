#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class QToolBar;

// What makes the program usable from the keyboard alone, beyond each window's own keys.
namespace KeyboardAccess {

// Tab reaches the bar's buttons (a tool bar's buttons take no focus of their own), and the
// button that shows the buttons that do not fit gets a name. For windows without a menu bar,
// where the bar is the only way to its commands.
void ReachToolBar(QToolBar& bar);
// Only the name of the overflow button, for bars whose commands have keys or menus.
void NameToolBarExtension(QToolBar& bar);

// Shift+F10 opens the context menu of the focused widget, as the Menu key does; installed on
// the application once.
class MenuKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Lists and text views show no focus of their own in most styles: a ring around the one that
// has the focus shows where the keys go. Installed on the application once.
class FocusRing : public QObject {
public:
    explicit FocusRing(QObject* parent = nullptr);
    // The widget the ring is around, or null.
    QWidget* Around() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* now);
    void Place();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_ring;
};

}  // namespace KeyboardAccess
