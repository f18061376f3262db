// The chat kept on disk: which server's folder takes the lines, and the history a chat shows
// when it opens.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatContext.h"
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
    if (!sameChat) m_chatShownSince = ChatContext::HistoryTime();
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

std::vector<std::string> HApp::SearchHistory(const std::string& conversation, const QString& needle,
                                             const std::string& before, size_t limit) const
{
    std::vector<std::string> found;
    if (m_historyServer.empty() || !m_keepHistory || needle.isEmpty() || limit == 0) return found;
    // The chat shows the newest lines of before it opened dimmed at its top (ChatHistory),
    // rooms excepted: those are found where they are shown.
    const int32_t shown =
        m_prefs->GetBool("chat_history") && !ChatLog::IsRoomConversation(conversation)
            ? std::max(m_prefs->GetInt32("history_lines"), 0)
            : 0;
    size_t older = 0;
    m_chatLogs->VisitNewestFirst(m_historyServer, conversation, [&](const std::string& line) {
        // "[YYYY-MM-DD HH:MM:SS] text": what is newer is on the screen already.
        if (!before.empty() && line.size() > 22 && line[0] == '[' &&
            line.compare(1, 19, before) >= 0)
            return true;
        if (older++ < size_t(shown)) return true;
        const size_t text = line.find("] ");
        const QString said =
            QString::fromStdString(text == std::string::npos ? line : line.substr(text + 2));
        if (said.contains(needle, Qt::CaseInsensitive)) found.push_back(line);
        return found.size() < limit;
    });
    return found;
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
