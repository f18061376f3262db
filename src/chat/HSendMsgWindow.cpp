#include "chat/HSendMsgWindow.h"

#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "widgets/CTextView.h"
#include "widgets/HUserList.h"
#include "widgets/Pictures.h"

#include "widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

HSendMsgWindow::HSendMsgWindow(const ChatContext& context, const QString& title, uint32_t sock,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_sock(sock)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(title);
    setMinimumSize(kMinWidth, kMinHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(Pictures::Pixmap("BMP:SENDMESSAGE", 32));
    picture->setFixedSize(32, 32);
    auto* prompt =
        new QLabel(tr("Type a message and click the 'Send' button to send it privately."), this);
    prompt->setObjectName(QStringLiteral("stringview"));
    prompt->setWordWrap(true);
    m_prompt = prompt;

    m_text = new CTextView(this);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAccessibleName(tr("Message"));
    m_text->setAcceptRichText(false);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);

    const kit::Messenger self = Messenger();
    auto button = [this, &self](const QString& label, const char* name, uint32_t what) {
        return ChatUtils::MessageButton(*this, self, label, name, what);
    };
    QPushButton* send = button(tr("Send"), "send", chatmsg::kSendMessage);
    m_send = send;
    QPushButton* chat = button(tr("Message chat"), "chat", chatmsg::kOpenConversation);
    QPushButton* close = ChatUtils::CloseButton(*this);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(prompt, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chat);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(send);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    WindowKeys::AddComposerKeys(*this, *m_text, send,
                                [self] { self.SendMessage(chatmsg::kSendMessage); });
    ChatUtils::AddShortcuts(*this, {QKeySequence(Qt::CTRL | Qt::Key_M)},
                            [self] { self.SendMessage(chatmsg::kOpenConversation); });
    ChatUtils::AddShortcuts(
        *this, {QKeySequence(Qt::CTRL | Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)},
        [this] { this->close(); });

    ChatUtils::Centre(*this, QSize(kWidth, kHeight));
    m_text->setFocus(Qt::OtherFocusReason);
}

HSendMsgWindow::~HSendMsgWindow() = default;

void HSendMsgWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case chatmsg::kSendMessage:
            Send();
            break;
        case MSG_REQUEST_DONE:
            SendDone(message);
            break;
        case chatmsg::kOpenConversation:
            TurnToConversation();
            break;
        default:
            break;
    }
}

void HSendMsgWindow::SetParentMessage(const QString& text)
{
    QString quoted = QStringLiteral(">") + text;
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\n>"));
    InsertMessage(quoted);
}

void HSendMsgWindow::InsertMessage(const QString& text)
{
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text + QLatin1Char('\n'));
    m_text->setTextCursor(end);
}

void HSendMsgWindow::Send()
{
    const QString typed = m_text->toPlainText();
    if (typed.isEmpty() || m_sending || !m_send->isEnabled()) return;
    // The window waits for the server's word: a refused message must not be lost.
    const kit::Message m = kit::Message::Of(
        chatmsg::kSendMessage,
        chatmsg::MessageInput{uint16_t(m_sock), typed.toStdString(), HUserList::WindowId(this)});
    SetSending(true);
    m_prompt->setText(tr("Sending\u2026"));
    m_context.application.SendMessage(m);
}

void HSendMsgWindow::SetSending(bool sending)
{
    m_sending = sending;
    m_text->setReadOnly(sending);
    m_send->setEnabled(!sending);
}

void HSendMsgWindow::SendDone(const kit::Message& done)
{
    if (!m_sending) return;
    const auto* result = done.Body<hl::RequestDone>();
    if (result == nullptr) return;
    if (!result->Failed()) {
        close();
        return;
    }
    SetSending(false);
    m_prompt->setText(tr("Not sent: %1").arg(QString::fromStdString(result->failure)));
}

void HSendMsgWindow::RecipientGone(const QString& why)
{
    SetSending(false);
    m_send->setEnabled(false);
    m_prompt->setText(tr("%1: the message cannot be sent.").arg(why));
}

void HSendMsgWindow::TurnToConversation()
{
    m_context.application.SendMessage(kit::Message::Of(
        chatmsg::kOpenConversation, chatmsg::OpenConversation{uint16_t(m_sock), {}, {}, false}));
    close();
}
