/*
 * Brings tool bar buttons and context menus within reach of the keyboard and shows which scrolled
 * view has the focus. MenuKeyFilter turns Shift+F10 into a context menu event for the focused
 * widget. FocusRing follows the application's focus changes: FocusChanged puts a new Ring on the
 * focused view, and an event filter on that view calls Place to keep the ring fitted and on top.
 */
#include "widgets/KeyboardAccess.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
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
        // Separators can have a widget too, hence the extra test. Actions added to the bar after
        // this call are not covered.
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
    // A filter on the application sees one key press at several objects on its way; acting only at
    // the focused widget opens one menu.
    if (!focus || watched != focus) return QObject::eventFilter(watched, event);
    // Where the Menu key would open it: at the current row of a list, else mid-widget.
    QWidget* target = focus;
    QPoint at = focus->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(focus);
        view && view->currentIndex().isValid()) {
        const QRect row = view->visualRect(view->currentIndex());
        // The row is measured in the viewport, which can lie inside a frame: with an offset of 1
        // each way, (50, 8) becomes (51, 9) in the view.
        at = view->viewport()->mapTo(view, row.center());
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                           key->modifiers());
    QCoreApplication::sendEvent(target, &menu);
    return true;
}

namespace {

// The ring itself: a line in the highlight colour along the edge of the view it lies on, which
// mouse clicks go through.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* view) : QWidget(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its line, so the inset of 1 keeps it inside: at
        // width 100 the strokes cover 0 to 2 and 98 to 100.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}  // namespace

FocusRing::FocusRing(QObject* parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

QWidget* FocusRing::Around() const
{
    return m_ring && m_ring->isVisible() ? m_view.data() : nullptr;
}

void FocusRing::FocusChanged(QWidget* now)
{
    if (m_view) m_view->removeEventFilter(this);
    // The ring is a child of its view, so if the view has been deleted both guarded pointers are
    // null by now and this does nothing.
    delete m_ring.data();
    m_view = nullptr;
    // Fields and buttons draw their own focus; scrolled views (lists, trees, text) do not.
    auto* view = qobject_cast<QAbstractScrollArea*>(now);
    if (!view) return;
    m_view = view;
    m_ring = new Ring(view);
    view->installEventFilter(this);
    Place();
    m_ring->show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // A child added later is stacked above the ring, so Place has to raise it again.
    if (watched == m_view &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        Place();
    return QObject::eventFilter(watched, event);
}

void FocusRing::Place()
{
    if (!m_ring || !m_view) return;
    m_ring->setGeometry(m_view->rect());
    m_ring->raise();
}

}  // namespace KeyboardAccess
