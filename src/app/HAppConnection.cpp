// The application's side of the connection's state: who hears of a change, and the pulse that
// catches a connection that went without a report.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/HPrvChatWindow.h"
#include "engine/HotlineClient.h"
#include "transferui/HTaskWindow.h"
#include "widgets/WindowPlacement.h"

void HApp::ConnectionChanged()
{
    m_mainWindow->SetConnectionState(m_connection);
    if (m_connection.IsConnected()) {
        if (!m_agreement) m_mainWindow->FocusChatInput();
        return;
    }
    // Rooms belong to the connection that is gone: they stay open with what was said, take no
    // more input, and never send a leave request to whatever server comes next.
    const std::vector<HPrvChatWindow*> rooms = PrvChatWindows();
    m_prvChats.clear();
    const QString text = QString::fromStdString(m_connection.TitleText());
    for (HPrvChatWindow* room : rooms) room->SetOffline(text);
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
    }
}

void HApp::PlaceTaskWindow()
{
    // A stored frame that the main window covers would hide the list behind it.
    WindowPlacement::PlaceBeside(*m_taskWindow, *m_mainWindow);
}
