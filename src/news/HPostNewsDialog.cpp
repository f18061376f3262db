#include "news/HPostNewsDialog.h"

#include "chat/ChatUtils.h"
#include "news/NewsMessages.h"
#include "widgets/MessageBridge.h"

#include "widgets/WindowKeys.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

HPostNewsDialog::HPostNewsDialog(const HPrefs& prefs, kit::Messenger application, QWidget* parent)
    : QDialog(parent), m_prefs(prefs), m_application(std::move(application))
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Post"));

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAccessibleName(tr("News text"));
    m_text->setAcceptRichText(false);
    m_post = ChatUtils::MessageButton(*this, Messenger(), tr("Post"), "ok", newsmsg::kPostNow);
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_post);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    const kit::Messenger self = Messenger();
    WindowKeys::AddComposerKeys(*this, *m_text, m_post,
                                [self] { self.SendMessage(newsmsg::kPostNow); });
    ChatUtils::AddShortcuts(
        *this, {QKeySequence(Qt::CTRL | Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)},
        [this] { close(); });
    ChatUtils::Centre(*this, QSize(300, 200));
    setFixedSize(size());
    m_text->setFocus(Qt::OtherFocusReason);
}

HPostNewsDialog::~HPostNewsDialog() = default;

kit::Messenger HPostNewsDialog::Messenger() const
{
    return m_bridge->Messenger();
}

void HPostNewsDialog::MessageReceived(const kit::Message& message)
{
    if (message.what == newsmsg::kPostNow) Post();
}

void HPostNewsDialog::Post()
{
    if (m_sent || m_text->toPlainText().isEmpty()) return;
    m_sent = true;
    m_application.SendMessage(
        kit::Message::Of(newsmsg::kPostNews, hl::NewsPost{m_text->toPlainText().toStdString()}));
    close();
}
