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

HPostThreadWindow::HPostThreadWindow(const HPrefs& prefs, kit::Messenger application,
                                     const QString& title, std::string category,
                                     const QString& subject, uint16_t replyThread,
                                     uint16_t parentThread)
    : m_prefs(prefs),
      m_application(std::move(application)),
      m_category(std::move(category)),
      m_replyThread(replyThread),
      m_parentThread(parentThread)
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(title);

    auto* caption = new QLabel(QStringLiteral("Subject:"), this);
    m_subject = new QLineEdit(subject, this);
    m_subject->setObjectName(QStringLiteral("subject"));
    caption->setBuddy(m_subject);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAcceptRichText(false);
    m_post = ChatUtils::MessageButton(*this, Messenger(), "Post", "post", newsmsg::kPostArticleNow);

    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(m_subject, 1);
    auto* bottom = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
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
    kit::Message post(newsmsg::kPostThread);
    post.AddString("message", ChatUtils::ToWire(m_prefs, m_text->toPlainText()));
    post.AddString("category", m_category);
    post.AddString("subject", ChatUtils::ToWire(m_prefs, m_subject->text()));
    post.AddInt16("reply_thread", int16_t(m_replyThread));
    post.AddInt16("parent_thread", int16_t(m_parentThread));
    m_application.SendMessage(post);
    kit::Message posted(newsmsg::kArticlePosted);
    posted.AddString("category", m_category);
    posted.AddString("subject", post.GetString("subject"));
    m_posted.SendMessage(posted);  // after the post, so the list asked for holds it
    close();
}
