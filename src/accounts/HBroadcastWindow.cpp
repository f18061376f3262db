#include "accounts/HBroadcastWindow.h"

#include "engine/HLMessages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

HBroadcastWindow::HBroadcastWindow(AccountsContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setWindowTitle(QStringLiteral("Broadcast"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 220);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("broadcasttext"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_send = buttons->addButton(QStringLiteral("Send"), QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("A message to every user online:"), this));
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this] { m_send->setEnabled(!m_text->toPlainText().trimmed().isEmpty()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, [this] { Send(); });
    m_text->setFocus();
}

void HBroadcastWindow::Send()
{
    const QString text = m_text->toPlainText();
    if (text.trimmed().isEmpty()) return;
    kit::Message broadcast(MSG_BROADCAST);
    broadcast.AddString("text", text.toStdString());
    m_context.engine.SendMessage(std::move(broadcast));
    accept();
}
