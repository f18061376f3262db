#include "chat/HPrvChatList.h"

#include "chat/ChatMessages.h"
#include "engine/PrivateChatMessages.h"
#include "widgets/AccessGate.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {

bool IsUserDrag(const QMimeData* mime, kit::Message* message)
{
    return HUserList::MessageFromMime(mime, message) && message->what == HUserList::kUserDragCode;
}

}  // namespace

HPrvChatList::HPrvChatList(kit::Messenger window, kit::Messenger application, uint32_t pcref,
                           QWidget* parent)
    : HUserList(window, parent),
      m_window(std::move(window)),
      m_application(std::move(application)),
      m_pcref(pcref)
{
    setDragDropMode(QAbstractItemView::DragDrop);
}

std::unique_ptr<QMenu> HPrvChatList::MakeMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("RIGHT_CLICK"));
    QFont font = QApplication::font();
    font.setPointSize(10);
    menu->setFont(font);
    const bool selected = SelectedUser() != nullptr;
    QAction* message = menu->addAction(Pictures::Icon("BMP:MESSAGE"), tr("Send &Message…"));
    QAction* info = menu->addAction(Pictures::Icon("BMP:INFO"), tr("Get &Info"));
    info->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // Shown in the menu only; the key itself is not taken from the window.
    info->setShortcutContext(Qt::WidgetShortcut);
    for (QAction* a : {message, info}) a->setEnabled(selected);
    AccessGate::Apply(*message, Access(), AccessBits::SendMessage);
    AccessGate::Apply(*info, Access(), AccessBits::GetClientInfo);
    menu->setToolTipsVisible(true);
    const kit::Messenger window = m_window;
    connect(message, &QAction::triggered, this,
            [window] { window.SendMessage(chatmsg::kMessageMember); });
    connect(info, &QAction::triggered, this,
            [window] { window.SendMessage(chatmsg::kMemberInfo); });
    return menu;
}

void HPrvChatList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        HUserList::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    QListWidgetItem* under = itemAt(event->position().toPoint());
    if (under)
        setCurrentItem(under, QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
    event->accept();
    MakeMenu()->exec(event->globalPosition().toPoint());
}

void HPrvChatList::ShowMenu(const QPoint& globalPos)
{
    MakeMenu()->exec(globalPos);
}

bool HPrvChatList::WhenDropped(const kit::Message& message)
{
    if (message.what != kUserDragCode || !message.HasField("sock")) return false;
    // The drag data keeps its named fields; the request is typed.
    m_application.SendMessage(kit::Message::Of(
        chatmsg::kInviteToPrvChat,
        hl::PrivateChatInvite{m_pcref, uint16_t(chatmsg::IntField(message, "sock"))}));
    return true;
}

void HPrvChatList::WhenDragEntered(const kit::Message& message)
{
    int64_t id = 0;
    if (message.FindInt64("old_window", &id)) {
        QWidget* source = FindWindow(id);
        QWidget* here = window();
        if (source && source != here) {
            if (source->isActiveWindow()) source->lower();
            here->raise();
            here->activateWindow();
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void HPrvChatList::dragEnterEvent(QDragEnterEvent* event)
{
    kit::Message message;
    if (!IsUserDrag(event->mimeData(), &message)) {
        event->ignore();
        return;
    }
    WhenDragEntered(message);
    event->acceptProposedAction();
}

void HPrvChatList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMessageMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HPrvChatList::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearFocus();
    event->accept();
}

void HPrvChatList::dropEvent(QDropEvent* event)
{
    kit::Message message;
    if (IsUserDrag(event->mimeData(), &message) && WhenDropped(message)) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}
