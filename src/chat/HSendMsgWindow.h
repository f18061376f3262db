#pragma once

#include "chat/ChatContext.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class CTextView;
class QLabel;
class QPushButton;
class QPushButton;

// Writing one private message to one user. "Send" posts it to the application and closes once
// the server has taken it; when the server refuses it, the user has left or the connection
// went, the window stays with the text and says why. "Message chat" turns to a conversation
// with the user instead (what was written is dropped).
// Any number may be open; each deletes itself when it closes. It has no close box.
class HSendMsgWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 150;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 250;

    // title: "Send message to " and the nick from a user list, "Send Message" for a reply.
    // Opens kWidth by kHeight, centred.
    HSendMsgWindow(const ChatContext& context, const QString& title, uint32_t sock,
                   QWidget* parent = nullptr);
    ~HSendMsgWindow() override;

    void MessageReceived(const kit::Message& message) override;

    // Quotes the message being answered: ">" before every line, then a line feed.
    void SetParentMessage(const QString& text);
    // Appends text and a line feed.
    void InsertMessage(const QString& text);

    // Nobody can receive the message any more (the user left, the connection went): the text
    // stays, "Send" is off, and the window says why.
    void RecipientGone(const QString& why);

    uint32_t Sock() const { return m_sock; }
    CTextView* TextView() const { return m_text; }
    QLabel* Prompt() const { return m_prompt; }
    QPushButton* SendButton() const { return m_send; }
    bool IsSending() const { return m_sending; }

private:
    void Send();
    void SendDone(const kit::Message& done);
    void TurnToConversation();
    void SetSending(bool sending);

    ChatContext m_context;
    uint32_t m_sock;
    CTextView* m_text = nullptr;
    QLabel* m_prompt = nullptr;
    QPushButton* m_send = nullptr;
    bool m_sending = false;
};
