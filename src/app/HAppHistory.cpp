// The chat kept on disk: which server's folder takes the lines, and the history a chat shows
// when it opens.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatHistory.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"

#include <QTimer>

void HApp::OpenHistory()
{
    // The name the server gave at login, else where it is; fixed for the whole connection so
    // its lines never split over two folders.
    const std::string name = ServerName();
    m_historyServer = !name.empty()                   ? name
                      : m_port == 0 || m_port == 5500 ? m_address
                                                      : m_address + ":" + std::to_string(m_port);
    const QString mark = m_historyServer == m_lastHistoryServer ? ChatHistory::ReconnectedMark()
                                                                : ChatHistory::HistoryMark();
    const bool sameChat = m_chatKept && m_historyServer == m_lastHistoryServer;
    m_lastHistoryServer = m_historyServer;
    // A chat kept across a reconnect already holds its lines: only the mark goes in.
    m_mainWindow->ShowHistory(
        sameChat ? std::vector<std::string>{} : ChatHistory(ChatLog::kPublicChat), mark, sameChat);
}

void HApp::KeepChat(const std::string& conversation, const std::string& line)
{
    if (m_historyServer.empty() || !m_keepHistory || !m_prefs->GetBool("chat_history")) return;
    m_chatLogs->Append(m_historyServer, conversation, line);
    m_historyKept = true;
    if (!m_historyTimer->isActive()) m_historyTimer->start();
}

void HApp::KeepHistoryOnDisk()
{
    // A sync a second would cost a busy chat more than the lines; it waits for a pause, or
    // for half a minute of steady talk.
    if (m_historyKept && ++m_historyFlushes < 30) {
        m_historyKept = false;
        m_chatLogs->Flush();
        m_historyTimer->start();
        return;
    }
    m_historyKept = false;
    m_historyFlushes = 0;
    m_chatLogs->Sync();
}

std::vector<std::string> HApp::ChatHistory(const std::string& conversation) const
{
    const int32_t count = m_prefs->GetInt32("history_lines");
    if (m_historyServer.empty() || !m_keepHistory || !m_prefs->GetBool("chat_history") ||
        count <= 0) {
        return {};
    }
    return m_chatLogs->LastLines(m_historyServer, conversation, size_t(count));
}
