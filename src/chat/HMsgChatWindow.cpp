#include "chat/HMsgChatWindow.h"

#include "chat/ChatHistory.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "chat/HCaption.h"
#include "chat/MsgIconView.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "engine/UserMessages.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

HMsgChatWindow::HMsgChatWindow(const ChatContext& context, const QString& nick, uint32_t sock,
                               uint32_t icon, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_sock(sock), m_icon(icon), m_nick(nick)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Message Chat: %1").arg(nick));

    m_iconView =
        new MsgIconView(nick, m_context.Icon(int(icon)), m_context.iconSetIsDataFile, this);

    m_log = new ChatLogView(m_context.prefs, m_context.application, this);
    m_log->setObjectName(QStringLiteral("chatview"));
    m_log->setAccessibleName(tr("Conversation"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QTextEdit::WidgetWidth);
    m_log->SetGreetsDroppedUsers(false);
    if (m_context.searchHistory) {
        // What this window shows is searched in it; the history before it opened on disk.
        m_log->SetHistorySearch(
            [search = m_context.searchHistory, who = nick.toStdString(),
             since = ChatContext::HistoryTime()](const QString& needle, size_t limit) {
                return search(who, needle, since, limit);
            });
    }
    m_log->setMinimumHeight(kMinLogHeight);
    m_input = new MLTextControl(chatmsg::kSendMessage, Messenger(), this);
    m_input->setObjectName(QStringLiteral("textview"));
    m_input->setAccessibleName(tr("Message to send"));
    // Enter sends, Shift+Enter breaks the line; the input grows with what is written.
    m_input->SetGrowsToLines(kInputLines);

    auto* status = new QFrame(this);
    m_status = status;
    status->setObjectName(QStringLiteral("status"));
    status->setFrameShape(QFrame::StyledPanel);
    m_caption = new HCaption(status);
    m_caption->setObjectName(QStringLiteral("info"));
    m_caption->SetCountsUsers(false);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    statusLayout->addWidget(m_caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_iconView);
    layout->addWidget(m_log, 1);
    layout->addWidget(m_input);
    layout->addWidget(status);

    m_textColor = m_context.prefs.GetColor("font_color");
    m_nickColor = m_context.prefs.GetColor("nick_color");
    ChatUtils::ApplyChatLook(*m_log, m_context.prefs, nullptr, m_input);
    ChatUtils::AddZoomShortcut(*this);
    // Escape only while nothing is typed: it must not throw a message away.
    WindowKeys::AddCloseKeys(*this, [this] { return m_input->toPlainText().isEmpty(); });

    kit::Rect frame;
    const bool stored =
        m_context.prefs.GetData(kFrameKey, &frame) && frame.Width() > 0 && frame.Height() > 0;
    ChatUtils::Centre(
        *this, stored ? QSize(int(frame.Width()), int(frame.Height())) : QSize(kWidth, kHeight));
    // A second conversation steps aside rather than hide the first.
    WindowPlacement::AvoidCovering(*this);
    m_input->setFocus(Qt::OtherFocusReason);
    if (m_context.history)
        ChatHistory::Show(*m_log, m_context.history(nick.toStdString()), ChatHistory::HistoryMark(),
                          ChatUtils::ToQColor(m_textColor),
                          ChatUtils::ToQColor(m_context.prefs.GetColor("back_color")));
}

HMsgChatWindow::~HMsgChatWindow() = default;

void HMsgChatWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case H_MESSAGE_RECEIVED:
            if (const auto* said = message.Body<hl::PrivateMessage>())
                InsertChatMessage(said->text, false);
            break;
        case chatmsg::kOpenConversation: {
            const auto* open = message.Body<chatmsg::OpenConversation>();
            if (open && !open->text.empty()) InsertChatMessage(open->text, false);
            break;
        }
        case chatmsg::kSendMessage:
            Send();
            break;
        case MSG_REQUEST_DONE: {
            if (m_unconfirmed.empty()) break;
            const QString line = m_unconfirmed.front();
            m_unconfirmed.erase(m_unconfirmed.begin());
            const auto* done = message.Body<hl::RequestDone>();
            if (done == nullptr || !done->Failed()) break;
            ShowNotice(tr("Not sent: %1").arg(QString::fromStdString(done->failure)));
            // Back in the input to be sent again, unless something new is being written.
            if (m_input->toPlainText().isEmpty()) m_input->setPlainText(line);
            break;
        }
        case chatmsg::kUserLoggedOut: {
            std::string nick;
            if (message.FindString("nick", &nick)) {
                InsertChatMessage(
                    "<< " + tr("%1 logout").arg(QString::fromStdString(nick)).toStdString() + " >>",
                    true, Kind::Notice);
                // The logout line says it already; the input tells why nothing goes out.
                SetOffline(tr("%1 has left").arg(QString::fromStdString(nick)), false);
            }
            break;
        }
        case chatmsg::kStyleChanged:
            m_textColor = ChatUtils::LookColor(m_context.prefs, &message, "font_color");
            m_nickColor = ChatUtils::LookColor(m_context.prefs, &message, "nick_color");
            ChatUtils::ApplyChatLook(*m_log, m_context.prefs, &message, m_input);
            break;
        default:
            break;
    }
}

void HMsgChatWindow::InsertChatMessage(const std::string& text, bool own, Kind kind)
{
    m_caption->SetTime(time(nullptr));
    const std::string& shown = text;
    // The logout notice speaks for itself; every other line names who said it.
    const bool notice = kind == Kind::Notice;
    const std::string speaker = own ? m_context.prefs.GetString("nick") : m_nick.toStdString();
    if (m_context.keep)
        m_context.keep(m_nick.toStdString(), notice ? shown : speaker + ": " + shown);

    QTextCharFormat textFormat;
    textFormat.setFont(m_log->document()->defaultFont());
    textFormat.setForeground(ChatUtils::ToQColor(m_textColor));
    QTextCharFormat nickFormat = textFormat;
    nickFormat.setForeground(ChatUtils::ToQColor(m_nickColor));
    nickFormat.setFontWeight(QFont::Bold);
    // Each line starts its own paragraph, as the history and the notices do.
    std::string line = LineStart();
    QTextCharFormat noticeFormat = textFormat;
    noticeFormat.setForeground(ChatUtils::ToQColor(m_nickColor));
    std::vector<ChatLogView::TextRun> runs{{0, notice ? noticeFormat : textFormat}};
    if (m_context.prefs.GetBool("timestamp")) line += ChatUtils::StampText() + " ";
    if (!notice) {
        runs.push_back({line.size(), nickFormat});
        line += speaker + ":";
        runs.push_back({line.size(), textFormat});
        line += " ";
    }
    line += shown;
    m_log->InsertText(line, runs);
    m_context.application.SendMessage(chatmsg::kSoundChat);
    m_log->ScrollToEnd();
}

std::string HMsgChatWindow::LineStart() const
{
    return m_log->document()->isEmpty() ? std::string() : std::string("\n");
}

void HMsgChatWindow::SetOffline(const QString& why, bool notice)
{
    if (!m_online) return;
    m_online = false;
    m_input->setReadOnly(true);
    m_input->setPlaceholderText(tr("%1: nothing can be sent.").arg(why));
    m_input->setToolTip(why);
    if (notice) ShowNotice(why);
}

void HMsgChatWindow::SetOnline()
{
    if (m_online) return;
    m_online = true;
    m_input->setReadOnly(false);
    m_input->setPlaceholderText(QString());
    m_input->setToolTip(QString());
    ShowNotice(tr("%1 is here again").arg(m_nick));
}

void HMsgChatWindow::ShowNotice(const QString& text)
{
    QTextCharFormat format;
    format.setFont(m_log->document()->defaultFont());
    format.setFontItalic(true);
    format.setForeground(ChatUtils::ToQColor(m_nickColor));
    m_log->InsertText(LineStart() + "<< " + text.toStdString() + " >>", {{0, format}});
    m_log->ScrollToEnd();
    m_status->setToolTip(text);
}

void HMsgChatWindow::Send()
{
    const QString typed = m_input->toPlainText();
    // Offline, the text stays where it is: nobody would receive it.
    if (typed.isEmpty() || !m_online) return;
    const std::string text = typed.toStdString();
    // Told back when the server refuses it, so the line is not lost.
    m_context.application.SendMessage(
        kit::Message::Of(chatmsg::kSendMessage,
                         chatmsg::MessageInput{uint16_t(m_sock), text, HUserList::WindowId(this)}));
    m_unconfirmed.push_back(typed);
    m_input->clear();
    // Shown at once: the server does not echo private messages.
    InsertChatMessage(text, true);
}

void HMsgChatWindow::closeEvent(QCloseEvent* event)
{
    m_context.SaveFrame(kFrameKey, *this);
    m_context.application.SendMessage(
        kit::Message::Of(chatmsg::kConversationClosed,
                         chatmsg::ConversationClosed{HUserList::WindowId(this), uint16_t(m_sock)}));
    event->accept();
}
