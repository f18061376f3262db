// The main window's side of coming back by itself: the countdown in the status line with its
// Cancel button, and notices in the chat log.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "chat/ChatHistory.h"
#include "chat/ChatLogView.h"
#include "chat/ChatUtils.h"
#include "store/HPrefs.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>

void HWindow::ShowReconnect(const QString& text)
{
    if (text.isEmpty()) {
        if (m_cancelReconnect) m_cancelReconnect->hide();
        return;
    }
    if (!m_cancelReconnect) {
        m_cancelReconnect = new QPushButton(tr("Cancel"), this);
        m_cancelReconnect->setObjectName(QStringLiteral("cancel_reconnect"));
        m_cancelReconnect->setAutoDefault(false);
        m_cancelReconnect->setFlat(true);
        statusBar()->addWidget(m_cancelReconnect);
        connect(m_cancelReconnect, &QPushButton::clicked, this,
                [this] { m_app.Messenger().SendMessage(HApp::kCancelReconnect); });
    }
    m_connectionLabel->setText(text);
    m_connectionLabel->setToolTip(text);
    m_cancelReconnect->show();
}

void HWindow::ShowNotice(const QString& text)
{
    QTextCharFormat format;
    format.setFont(m_chatLog->document()->defaultFont());
    format.setFontItalic(true);
    format.setForeground(
        ChatHistory::Dimmed(ChatUtils::ToQColor(m_textColor),
                            ChatUtils::ToQColor(m_app.Prefs().GetColor("back_color"))));
    const std::string line = (m_chatLog->document()->isEmpty() ? "" : "\n") + text.toStdString();
    m_chatLog->InsertText(line, {{0, format}});
    m_chatLog->ScrollToEnd();
}
