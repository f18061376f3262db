#pragma once

#include "engine/NewsMessages.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <QWidget>

#include <memory>
#include <string>

class MessageBridge;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The editor of a new article or a reply. "Post" (or Ctrl+Enter) sends it to the application
// as 'POTM' and closes the editor; it lives on its own, after the news window too.
class HPostThreadWindow : public QWidget {
    Q_OBJECT
public:
    // replyTo: the article answered, 0 for a new thread.
    HPostThreadWindow(kit::Messenger application, const QString& title, hl::NewsPath category,
                      const QString& subject, uint16_t replyTo);
    ~HPostThreadWindow() override;

    kit::Messenger Messenger() const;
    // Told 'NPSD' once the post has gone, so the news window can show and select it.
    void SetPostedTarget(kit::Messenger target) { m_posted = std::move(target); }
    void MessageReceived(const kit::Message& message);

    QLineEdit* SubjectField() const { return m_subject; }
    QTextEdit* TextView() const { return m_text; }
    QPushButton* PostButton() const { return m_post; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    void Post();

    kit::Messenger m_application;
    hl::NewsPath m_category;
    uint16_t m_replyTo;
    kit::Messenger m_posted;
    std::unique_ptr<MessageBridge> m_bridge;
    QLineEdit* m_subject = nullptr;
    QTextEdit* m_text = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_sent = false;
};
