#pragma once

#include "accounts/AccountsContext.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The administrator's message to every user online. It goes without a ticket: the server's
// refusal, or its silence, comes as the program's alert.
class HBroadcastWindow : public QDialog {
    Q_OBJECT
public:
    explicit HBroadcastWindow(AccountsContext context, QWidget* parent = nullptr);

    QPlainTextEdit* TextView() const { return m_text; }
    QPushButton* SendButton() const { return m_send; }

private:
    void Send();

    AccountsContext m_context;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_send = nullptr;
};
