#pragma once

#include "accounts/AccountsContext.h"
#include "widgets/MessageReceiver.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The administrator's message to every user online. It stays open until the server has taken
// the broadcast, and shows the server's refusal, or its silence, if it does not ('RQDN' of its
// own ticket through MessageReceived).
class HBroadcastWindow : public QDialog, public MessageReceiver {
    Q_OBJECT
public:
    explicit HBroadcastWindow(AccountsContext context, QWidget* parent = nullptr);

    void MessageReceived(const kit::Message& message) override;

    QPlainTextEdit* TextView() const { return m_text; }
    QPushButton* SendButton() const { return m_send; }
    QLabel* Status() const { return m_status; }

private:
    void Send();
    void UpdateSend();

    AccountsContext m_context;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_status = nullptr;
    int32_t m_ticket = 0;  // of the broadcast on its way; 0 when none is
};
