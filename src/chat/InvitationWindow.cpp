#include "chat/InvitationWindow.h"

#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "widgets/Pictures.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

InvitationWindow::InvitationWindow(const std::string& name, uint32_t pcref, kit::Messenger engine,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), m_pcref(pcref), m_engine(std::move(engine))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Floating, without close or zoom boxes: it goes only by an answer.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(tr("Invitation"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(Pictures::Pixmap("BMP:INVITATION", 32));
    picture->setFixedSize(32, 32);
    m_title =
        new QLabel(tr("Private chat invitation from %1").arg(QString::fromStdString(name)), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_time = new QLabel(tr("Time: %1").arg(ChatUtils::ClockText(time(nullptr))), this);
    m_time->setObjectName(QStringLiteral("time"));

    const kit::Messenger self = Messenger();
    auto button = [this, self](const QString& label, const char* objectName, uint32_t what) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [self, what] { self.SendMessage(what); });
        return b;
    };
    QPushButton* decline = button(tr("Decline"), "cancel", chatmsg::kDecline);
    QPushButton* join = button(tr("Join"), "ok", chatmsg::kJoin);
    // The box has the focus on Join, so Enter takes the invitation and Escape-like keys stay.
    join->setAutoDefault(true);
    setFocusProxy(join);

    auto* lines = new QVBoxLayout;
    lines->addWidget(m_title);
    lines->addWidget(m_time);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(lines, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(decline);
    buttons->addWidget(join);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(buttons);

    ChatUtils::AddShortcuts(
        *this, {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
        [self] { self.SendMessage(chatmsg::kJoin); });
    ChatUtils::AddShortcuts(*this, {QKeySequence(Qt::CTRL | Qt::Key_Escape)},
                            [self] { self.SendMessage(chatmsg::kDecline); });
    ChatUtils::Centre(*this, QSize(kWidth, kHeight));
    join->setFocus(Qt::OtherFocusReason);
}

InvitationWindow::~InvitationWindow() = default;

void InvitationWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case chatmsg::kJoin:
            Answer(H_PRVCHAT_JOIN);
            break;
        case chatmsg::kDecline:
            Answer(H_PRVCHAT_DECLINE);
            break;
        default:
            break;
    }
}

void InvitationWindow::Answer(uint32_t engineCode)
{
    // A second key press already queued behind the first one answers nothing.
    if (m_answered) return;
    m_answered = true;
    if (engineCode == H_PRVCHAT_JOIN) {
        m_engine.SendMessage(kit::Message::Of(engineCode, hl::PrivateChatJoin{m_pcref, false}));
    } else {
        m_engine.SendMessage(kit::Message::Of(engineCode, hl::PrivateChatRoom{m_pcref}));
    }
    close();
}

void InvitationWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close (or the program quitting) is no answer; only the buttons are.
    if (m_answered)
        event->accept();
    else
        event->ignore();
}
