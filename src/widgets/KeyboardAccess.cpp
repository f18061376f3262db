#include "widgets/KeyboardAccess.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

namespace KeyboardAccess {

void NameToolBarExtension(QToolBar& bar)
{
    for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
            button->setAccessibleName(QCoreApplication::translate("KeyboardAccess", "More tools"));
    }
}

void ReachToolBar(QToolBar& bar)
{
    NameToolBarExtension(bar);
    for (QAction* action : bar.actions()) {
        if (QWidget* button = bar.widgetForAction(action); button && !action->isSeparator())
            button->setFocusPolicy(Qt::TabFocus);
    }
}

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
        return QObject::eventFilter(watched, event);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || watched != focus) return QObject::eventFilter(watched, event);
    // Where the Menu key would open it: at the current row of a list, else mid-widget.
    QWidget* target = focus;
    QPoint at = focus->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(focus); view && view->currentIndex().isValid()) {
        const QRect row = view->visualRect(view->currentIndex());
        at = view->viewport()->mapTo(view, row.center());
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                           key->modifiers());
    QCoreApplication::sendEvent(target, &menu);
    return true;
}

}  // namespace KeyboardAccess
