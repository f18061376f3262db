#pragma once

#include "chat/ChatContext.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class MsgIconView;
class QLabel;
class URLTextView;

// One received private message: the sender's icon and name, the text, and buttons to reply
// (the window stays open), to turn it into a conversation (the window closes), or to close.
// Any number may be open; each deletes itself when it closes. It has no close box.
class HMsgWindow : public QWidget, public MessageReceiver {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 100;
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    // nick and text in UTF-8; icon as the user list shows it. Opens kWidth by
    // kHeight, centred, and asks for the message sound.
    HMsgWindow(const ChatContext& context, const std::string& nick, uint32_t sock, uint32_t icon,
               const std::string& text, QWidget* parent = nullptr);
    ~HMsgWindow() override;

    void MessageReceived(const kit::Message& message) override;

    // "Time: " and the local time now.
    void SetTime();
    // Shows wire text: carriage returns become line feeds, then it is converted to UTF-8.
    void InsertMessage(const std::string& text);

    uint32_t Sock() const { return m_sock; }
    URLTextView* TextView() const { return m_view; }
    MsgIconView* IconView() const { return m_iconView; }
    QLabel* TimeLabel() const { return m_time; }

private:
    void Reply();
    void TurnToConversation();

    ChatContext m_context;
    uint32_t m_sock;
    MsgIconView* m_iconView = nullptr;
    URLTextView* m_view = nullptr;
    QLabel* m_time = nullptr;
};
