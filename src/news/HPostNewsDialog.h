#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QDialog>

#include <memory>

class HPrefs;
class MessageBridge;
class QPushButton;
class QTextEdit;

// Writes one flat news post. "Post" (or Ctrl+Enter) sends it to the application as 'POSN' and
// closes; an empty text is not sent. The post shows in the news window only once the server
// announces it.
class HPostNewsDialog : public QDialog {
    Q_OBJECT
public:
    HPostNewsDialog(const HPrefs& prefs, kit::Messenger application, QWidget* parent = nullptr);
    ~HPostNewsDialog() override;

    kit::Messenger Messenger() const;
    void MessageReceived(const kit::Message& message);

    QTextEdit* TextView() const { return m_text; }
    QPushButton* PostButton() const { return m_post; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void Post();

    const HPrefs& m_prefs;
    kit::Messenger m_application;
    std::unique_ptr<MessageBridge> m_bridge;
    QTextEdit* m_text = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_sent = false;
};
