// The main window's side of the connection's state: what it shows of it, and the windows
// that belong to a connection (conversations, the transfer list) as it comes and goes.

#include "app/ConnectionState.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatLogView.h"
#include "chat/HMsgChatWindow.h"
#include "transferui/HTaskWindow.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/WindowPlacement.h"

#include <QLabel>

QString HWindow::HelpText()
{
    return tr(
        "Not connected.\n\nChoose Command \u25B8 Connect\u2026 (Ctrl+K) and type a server's "
        "address to connect, or pick a server from the Bookmarks menu.");
}

void HWindow::SetConnectionState(const ConnectionState& state)
{
    m_state = state;
    const QString text = QString::fromStdString(state.Text());
    m_connectionLabel->setText(text);
    m_connectionLabel->setToolTip(text);
    setWindowTitle(tr("Kobaltrine \u2013 %1").arg(QString::fromStdString(state.TitleText())));

    m_chatLog->setPlaceholderText(
        state.phase() == ConnectionState::Phase::Disconnected ? HelpText() : QString());
    if (state.IsConnected()) {
        m_connectedServer = state.Server();
    } else {
        // The conversations belong to the server that was last connected, whatever comes next.
        if (m_wasConnected) m_offlineServer = m_connectedServer;
        SetConversationsOffline(QString::fromStdString(state.TitleText()));
    }
    m_wasConnected = state.IsConnected();
    UpdateCommandStates();
}

void HWindow::FocusChatInput()
{
    raise();
    activateWindow();
    m_input->setFocus(Qt::OtherFocusReason);
}

void HWindow::ShowTasks()
{
    HTaskWindow* tasks = m_app.TaskWindow();
    if (!tasks) return;
    tasks->ShowAndRaise();
    if (!m_tasksPlaced) {
        m_tasksPlaced = true;
        WindowPlacement::PlaceBeside(*tasks, *this);
    }
}

void HWindow::SetConversationsOffline(const QString& why)
{
    for (const auto& chat : m_msgChats)
        if (chat && chat->IsOnline()) chat->SetOffline(why);
}

void HWindow::ReviveConversation(uint16_t sock)
{
    if (!m_state.IsConnected() || m_state.Server() != m_offlineServer) return;
    const int index = m_userList->IndexOfUser(sock);
    if (index < 0 || FindMsgChat(sock)) return;
    const QString nick = m_userList->UserItemAt(index)->Nick();
    for (auto it = m_msgChats.rbegin(); it != m_msgChats.rend(); ++it) {
        HMsgChatWindow* chat = it->data();
        if (chat && !chat->IsOnline() && chat->Sock() == sock && chat->Nick() == nick) {
            chat->SetOnline();
            return;
        }
    }
}
