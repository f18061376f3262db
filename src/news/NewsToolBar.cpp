#include "news/NewsToolBar.h"

#include "widgets/KeyboardAccess.h"
#include "widgets/Pictures.h"

#include <QAction>
#include <QVariant>

NewsToolBar::NewsToolBar(kit::Messenger window, QWidget* parent)
    : QToolBar(parent), m_window(std::move(window))
{
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
}

QAction* NewsToolBar::AddButton(const char* name, const char* picture, uint32_t what,
                                const QString& tip)
{
    auto* action = new QAction(Pictures::Icon(picture), tip, this);
    action->setObjectName(QString::fromUtf8(name));
    action->setToolTip(tip);
    action->setData(what);
    const kit::Messenger target = m_window;
    connect(action, &QAction::triggered, this, [target, what] { target.SendMessage(what); });
    addAction(action);
    // No menu bar holds these commands: Tab reaches them.
    KeyboardAccess::ReachToolBar(*this);
    return action;
}

QAction* NewsToolBar::Button(uint32_t what) const
{
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toUInt() == what) return action;
    return nullptr;
}
