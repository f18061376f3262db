#include "chat/HMsgChatWindow.h"

#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "chat/HCaption.h"
#include "chat/MsgIconView.h"
#include "engine/HLMessages.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

HMsgChatWindow::HMsgChatWindow(const ChatContext& context, const QString& nick, uint32_t sock,
                               uint32_t icon, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_sock(sock), m_icon(icon), m_nick(nick)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Message Chat: ") + nick);

    m_iconView =
        new MsgIconView(nick, m_context.Icon(int(icon)), m_context.iconSetIsDataFile, this);

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setHandleWidth(kBarThickness);
    m_split->setChildrenCollapsible(false);
    m_log = new ChatLogView(m_context.prefs, m_context.application, m_split);
    m_log->setObjectName(QStringLiteral("chatview"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QTextEdit::WidgetWidth);
    m_log->SetGreetsDroppedUsers(false);
    m_input = new MLTextControl(chatmsg::kSendMessage, Messenger(), m_split);
    m_input->setObjectName(QStringLiteral("textview"));
    // A line of text is enough, so a stored bar position is kept as it was.
    m_input->setMinimumHeight(24);
    m_split->addWidget(m_log);
    m_split->addWidget(m_input);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);

    auto* status = new QFrame(this);
    m_status = status;
    status->setObjectName(QStringLiteral("status"));
    status->setFrameShape(QFrame::StyledPanel);
    m_caption = new HCaption(status);
    m_caption->setObjectName(QStringLiteral("info"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    statusLayout->addWidget(m_caption);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_iconView);
    layout->addWidget(m_split, 1);
    layout->addWidget(status);

    m_textColor = m_context.prefs.GetColor("font_color");
    m_nickColor = m_context.prefs.GetColor("nick_color");
    ChatUtils::ApplyChatLook(*m_log, m_context.prefs);
    ChatUtils::AddZoomShortcut(*this);

    ChatUtils::Centre(*this, QSize(kWidth, kHeight));
    m_input->setFocus(Qt::OtherFocusReason);
}

HMsgChatWindow::~HMsgChatWindow() = default;

void HMsgChatWindow::PlaceBar()
{
    // The split area ends above the status box; the bar sits kBarAboveBottom above the
    // window's bottom edge unless that would squeeze the log away.
    const int area = std::max(m_split->height(), 1);
    const int below = kBarAboveBottom - m_status->height() - kBarThickness;
    const int input = std::clamp(below, 30, std::max(area - kMinLogHeight - kBarThickness, 30));
    m_split->setSizes({std::max(area - input - kBarThickness, 1), input});
    m_barPlaced = true;
}

void HMsgChatWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_barPlaced) PlaceBar();
}

void HMsgChatWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case H_MESSAGE_RECEIVED:
            InsertChatMessage(message.GetString("text"), false, Form::Wire);
            break;
        case chatmsg::kOpenConversation: {
            std::string text;
            if (message.FindString("text", &text)) InsertChatMessage(text, false, Form::Utf8);
            break;
        }
        case chatmsg::kSendMessage:
            Send();
            break;
        case chatmsg::kUserLoggedOut: {
            std::string nick;
            if (message.FindString("nick", &nick))
                InsertChatMessage("<< " + nick + " logout >>", true, Form::Utf8);
            break;
        }
        default:
            break;
    }
}

void HMsgChatWindow::InsertChatMessage(const std::string& text, bool own, Form form)
{
    m_caption->SetTime(time(nullptr));
    std::string shown = form == Form::Wire ? ChatUtils::FromWire(m_context.prefs, text) : text;
    shown += '\n';
    QTextCharFormat format;
    format.setFont(m_log->document()->defaultFont());
    format.setForeground(ChatUtils::ToQColor(own ? m_nickColor : m_textColor));
    m_log->InsertText(shown, {{0, format}});
    m_context.application.SendMessage(chatmsg::kSoundChat);
    m_log->ScrollToEnd();
}

void HMsgChatWindow::Send()
{
    const QString typed = m_input->toPlainText();
    if (typed.isEmpty()) return;
    const std::string wire = ChatUtils::ToWire(m_context.prefs, typed);
    kit::Message m(chatmsg::kSendMessage);
    m.AddString("text", wire);
    m.AddInt32("sock", int32_t(m_sock));
    m_context.application.SendMessage(std::move(m));
    m_input->clear();
    // Shown at once: the server does not echo private messages.
    InsertChatMessage(wire, true, Form::Wire);
}

void HMsgChatWindow::closeEvent(QCloseEvent* event)
{
    kit::Message closed(chatmsg::kConversationClosed);
    closed.AddInt64("pointer", HUserList::WindowId(this));
    closed.AddInt32("sock", int32_t(m_sock));
    m_context.application.SendMessage(std::move(closed));
    event->accept();
}
