#include "chat/HMsgWindow.h"

#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "chat/HSendMsgWindow.h"
#include "chat/MsgIconView.h"
#include "widgets/URLTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

HMsgWindow::HMsgWindow(const ChatContext& context, const std::string& nick, uint32_t sock,
                       uint32_t icon, const std::string& text, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_sock(sock)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    const QString name = ChatUtils::Utf8(nick);
    setWindowTitle(tr("Private message from: %1").arg(name));
    setMinimumSize(kMinWidth, kMinHeight);

    m_iconView =
        new MsgIconView(name, m_context.Icon(int(icon)), m_context.iconSetIsDataFile, this);
    m_view = new URLTextView(this);
    m_view->setObjectName(QStringLiteral("textview"));
    m_view->setAccessibleName(tr("Message"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);

    const kit::Messenger self = Messenger();
    auto button = [this, &self](const QString& label, const char* name, uint32_t what) {
        return ChatUtils::MessageButton(*this, self, label, name, what);
    };
    QPushButton* chat = button(tr("Message chat"), "chat", chatmsg::kOpenConversation);
    QPushButton* reply = button(tr("Reply"), "send", chatmsg::kReply);
    QPushButton* close = ChatUtils::CloseButton(*this);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chat);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(reply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_iconView);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_time);
    layout->addLayout(buttons);

    ChatUtils::AddShortcuts(
        *this,
        {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_Return),
         QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        [self] { self.SendMessage(chatmsg::kReply); });
    ChatUtils::AddShortcuts(*this, {QKeySequence(Qt::CTRL | Qt::Key_M)},
                            [self] { self.SendMessage(chatmsg::kOpenConversation); });
    ChatUtils::AddShortcuts(
        *this, {QKeySequence(Qt::CTRL | Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)},
        [this] { this->close(); });
    ChatUtils::AddZoomShortcut(*this);

    InsertMessage(text);
    ChatUtils::Centre(*this, QSize(kWidth, kHeight));
    m_context.application.SendMessage(chatmsg::kSoundMessage);
}

HMsgWindow::~HMsgWindow() = default;

void HMsgWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case chatmsg::kReply:
            Reply();
            break;
        case chatmsg::kOpenConversation:
            TurnToConversation();
            break;
        default:
            break;
    }
}

void HMsgWindow::SetTime()
{
    m_time->setText(tr("Time: %1").arg(ChatUtils::ClockText(time(nullptr))));
}

void HMsgWindow::InsertMessage(const std::string& text)
{
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(ChatUtils::Utf8(text));
}

void HMsgWindow::Reply()
{
    auto* window = new HSendMsgWindow(m_context, tr("Send Message"), m_sock);
    window->SetParentMessage(m_view->toPlainText());
    window->show();
}

void HMsgWindow::TurnToConversation()
{
    m_context.application.SendMessage(
        kit::Message::Of(chatmsg::kOpenConversation,
                         chatmsg::OpenConversation{
                             uint16_t(m_sock), m_view->toPlainText().toStdString(), {}, false}));
    close();
}
