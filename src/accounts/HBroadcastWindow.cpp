#include "accounts/HBroadcastWindow.h"

#include "engine/AccountMessages.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"

#include "widgets/WindowKeys.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tickets of broadcasts, apart from those of the accounts window.
constexpr int32_t kFirstTicket = 0x42430000;
int32_t g_nextTicket = kFirstTicket;

}  // namespace

HBroadcastWindow::HBroadcastWindow(AccountsContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(tr("Broadcast"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 240);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("broadcasttext"));
    m_text->setAccessibleName(tr("Broadcast message"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_send = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("send"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("A message to every user online:"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { UpdateSend(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, [this] { Send(); });
    WindowKeys::AddComposerKeys(*this, *m_text, m_send, [this] { Send(); });
    UpdateSend();
    m_text->setFocus();
}

void HBroadcastWindow::UpdateSend()
{
    m_send->setEnabled(m_ticket == 0 && !m_text->toPlainText().trimmed().isEmpty());
}

void HBroadcastWindow::Send()
{
    const QString text = m_text->toPlainText();
    if (text.trimmed().isEmpty() || m_ticket != 0) return;
    kit::Message broadcast = kit::Message::Of(MSG_BROADCAST, hl::Broadcast{text.toStdString()});
    m_ticket = g_nextTicket++;
    broadcast.ticket = m_ticket;
    if (!m_context.engine.SendMessage(std::move(broadcast))) {
        m_ticket = 0;
        m_status->setText(tr("The broadcast could not be sent."));
    } else {
        m_status->setText(tr("Sending…"));
    }
    m_status->setStyleSheet(QString());
    UpdateSend();
}

void HBroadcastWindow::MessageReceived(const kit::Message& message)
{
    if (message.what != MSG_REQUEST_DONE || m_ticket == 0) return;
    const auto* done = message.Body<hl::RequestDone>();
    if (message.ticket != m_ticket || done == nullptr) return;
    m_ticket = 0;
    if (!done->Failed()) {
        accept();
        return;
    }
    QString why = QString::fromStdString(done->failure);
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    m_status->setText(tr("Broadcasting: %1").arg(why));
    m_status->setStyleSheet(QStringLiteral("color: #c00000;"));
    UpdateSend();
}
