#include "news/HPostThreadWindow.h"

#include "chat/ChatUtils.h"
#include "news/NewsMessages.h"
#include "widgets/MessageBridge.h"

#include "widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

HPostThreadWindow::HPostThreadWindow(kit::Messenger application, const QString& title,
                                     hl::NewsPath category, const QString& subject,
                                     uint16_t replyTo)
    : m_application(std::move(application)), m_category(std::move(category)), m_replyTo(replyTo)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(title);

    auto* caption = new QLabel(tr("Subject:"), this);
    m_subject = new QLineEdit(subject, this);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setAccessibleName(tr("Subject"));
    caption->setBuddy(m_subject);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAccessibleName(tr("Article text"));
    m_text->setAcceptRichText(false);
    m_post =
        ChatUtils::MessageButton(*this, Messenger(), tr("Post"), "post", newsmsg::kPostArticleNow);

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(m_subject, 1);
    auto* bottom = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_post);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_text, 1);
    layout->addLayout(bottom);

    const kit::Messenger self = Messenger();
    WindowKeys::AddComposerKeys(*this, *m_text, m_post,
                                [self] { self.SendMessage(newsmsg::kPostArticleNow); });
    ChatUtils::AddShortcuts(*this, {QKeySequence(Qt::CTRL | Qt::Key_Escape)}, [this] { close(); });
    ChatUtils::Centre(*this, QSize(300, 300));
    m_subject->setFocus(Qt::OtherFocusReason);
}

HPostThreadWindow::~HPostThreadWindow() = default;

kit::Messenger HPostThreadWindow::Messenger() const
{
    return m_bridge->Messenger();
}

void HPostThreadWindow::MessageReceived(const kit::Message& message)
{
    if (message.what == newsmsg::kPostArticleNow) Post();
}

void HPostThreadWindow::Post()
{
    if (m_sent || m_text->toPlainText().isEmpty() || m_subject->text().isEmpty()) return;
    m_sent = true;
    const std::string subject = m_subject->text().toStdString();
    m_application.SendMessage(kit::Message::Of(
        newsmsg::kPostThread,
        hl::NewsArticlePost{m_category, m_replyTo, subject, m_text->toPlainText().toStdString()}));
    // After the post, so the list asked for holds it.
    m_posted.SendMessage(
        kit::Message::Of(newsmsg::kArticlePosted, newsmsg::ArticlePosted{m_category, subject}));
    close();
}
