// The main window's side of the chat kept on disk.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatHistory.h"
#include "chat/ChatLogView.h"
#include "chat/ChatUtils.h"
#include "store/HPrefs.h"

void HWindow::ShowHistory(const std::vector<std::string>& lines, const QString& mark,
                          bool markAlone)
{
    ChatHistory::Show(*m_chatLog, lines, mark, ChatUtils::ToQColor(m_textColor),
                      ChatUtils::ToQColor(m_app.Prefs().GetColor("back_color")), markAlone);
}
