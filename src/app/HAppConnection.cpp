// The application's side of the connection's state: who hears of a change, and the pulse that
// catches a connection that went without a report.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatMessages.h"
#include "chat/HPrvChatWindow.h"
#include "chat/HSendMsgWindow.h"
#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "engine/RequestMessages.h"
#include "engine/UserMessages.h"
#include "transferui/HTaskWindow.h"
#include "widgets/HUserList.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>

void HApp::ConnectionChanged()
{
    m_mainWindow->SetConnectionState(m_connection);
    // The transfer list's rows belong to the server logged in to; those waiting for it resume.
    if (IsLoggedIn())
        m_taskWindow->SetServer(CurrentTransferServer());
    else
        m_taskWindow->ServerGone();
    if (m_connection.IsConnected()) {
        if (!m_agreement) m_mainWindow->FocusChatInput();
        return;
    }
    // Rooms belong to the connection that is gone: they stay open with what was said, take no
    // more input, and never send a leave request to whatever server comes next.
    const std::vector<HPrvChatWindow*> rooms = PrvChatWindows();
    m_prvChats.clear();
    const QString text = QString::fromStdString(m_connection.TitleText());
    for (HPrvChatWindow* room : rooms) {
        room->SetOffline(text);
        m_offlineRooms.emplace_back(room);
    }
    // Rejoins still unanswered went with the connection; the rooms wait for the next one.
    for (auto& [pcref, room] : m_rejoining)
        if (room) m_offlineRooms.push_back(room);
    m_rejoining.clear();
    m_awaitingAgree = false;
    // Ids belong to the connection: the next one gives the user another.
    m_ownSock.reset();
    m_inviters.clear();
    // A message on its way is lost with the connection; its window keeps the text and says so.
    m_waitingWindows.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* send = qobject_cast<HSendMsgWindow*>(w)) send->RecipientGone(text);
}

void HApp::CheckConnection()
{
    const bool up = IsConnected();
    if (up) m_engineWasConnected = true;
    // The engine reports connections that end by themselves; this catches one that a close of
    // its own ended (a refused login, say) while the program still believed in it.
    if (!up && m_engineWasConnected &&
        m_connection.phase() != ConnectionState::Phase::Disconnected) {
        m_engineWasConnected = false;
        m_connection.Ended();
        ConnectionChanged();
        LostConnection();
    }
    ReconnectTick();
}

bool HApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_taskWindow.get() && event->type() == QEvent::Show && !m_taskWindowPlaced) {
        m_taskWindowPlaced = true;
        PlaceTaskWindow();
    }
    return QObject::eventFilter(watched, event);
}

void HApp::PlaceTaskWindow()
{
    // A stored frame that the main window covers would hide the list behind it.
    WindowPlacement::PlaceBeside(*m_taskWindow, *m_mainWindow);
}

void HApp::SendPrivateMessage(const kit::Message& message)
{
    const auto* input = message.Body<chatmsg::MessageInput>();
    if (!input) return;
    kit::Message m =
        kit::Message::Of(H_SEND_MESSAGE, hl::SendPrivateMessage{input->userId, input->text});
    const int64_t window = input->window;
    if (window != 0) {
        if (!IsConnected()) {
            const kit::Message failed = kit::Message::Of(
                MSG_REQUEST_DONE, hl::RequestDone{0, 0, tr("not connected").toStdString()});
            if (auto* w = dynamic_cast<MessageReceiver*>(HUserList::FindWindow(window)))
                w->MessageReceived(failed);
            return;
        }
        const int32_t ticket = m_nextTicket++;
        if (m_nextTicket > kFirstTicket + 0xFFFF) m_nextTicket = kFirstTicket;
        m_waitingWindows[ticket] = window;
        m.ticket = ticket;
    }
    ForwardToEngineIfConnected(std::move(m));
}

bool HApp::RequestDone(const kit::Message& message)
{
    const auto it = m_waitingWindows.find(message.ticket);
    if (it == m_waitingWindows.end()) return false;
    const int64_t window = it->second;
    m_waitingWindows.erase(it);
    // The window may have gone meanwhile; then nobody waits any more.
    if (auto* w = dynamic_cast<MessageReceiver*>(HUserList::FindWindow(window)))
        w->MessageReceived(message);
    return true;
}
