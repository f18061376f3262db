#pragma once

#include "chat/ChatContext.h"
#include "kit/Geometry.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/BroadcastTarget.h"
#include "widgets/MessageReceiver.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChatLogView;
class HCaption;
class MLTextControl;
class MsgIconView;

// A conversation with one user: every private message to and from them in one chat-like log,
// this user's own lines in the nick colour, the other user's in the text colour. The main
// window keeps at most one per user; the window tells the application when it closes
// ('MCLM') and then deletes itself.
class HMsgChatWindow : public QWidget, public MessageReceiver, public BroadcastTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 250;
    static constexpr int kMinLogHeight = 60;
    // The input grows with its text up to this many lines, then scrolls.
    static constexpr int kInputLines = 4;
    // Where the window's size is kept between openings.
    static constexpr const char* kFrameKey = "msgchat_window_rect";

    // nick in UTF-8, as the user list shows it. Opens at the size it last had (kWidth by
    // kHeight the first time), centred.
    HMsgChatWindow(const ChatContext& context, const QString& nick, uint32_t sock, uint32_t icon,
                   QWidget* parent = nullptr);
    ~HMsgChatWindow() override;

    // H_MESSAGE_RECEIVED (hl::PrivateMessage) and 'MSCM' (chatmsg::OpenConversation): a line from
    // the other user; 'SMSM': send the input; 'MLOG' ("nick"): the logout notice; 'MSEF': the chat
    // font and colours changed.
    void MessageReceived(const kit::Message& message) override;
    void BroadcastReceived(const kit::Message& message) override { MessageReceived(message); }

    // Appends the text and a line feed in the nick colour (own) or the text colour, and asks
    // for the chat sound. A line is kept in the log with who said it; a notice (the logout
    // line) speaks for itself.
    enum class Kind { Line, Notice };
    void InsertChatMessage(const std::string& text, bool own, Kind kind = Kind::Line);

    // The conversation's connection is gone, or its user left: what was written stays, nothing
    // more is sent, and the window says why.
    void SetOffline(const QString& why, bool notice = true);
    // Its user is there again (the same server, id and nick).
    void SetOnline();
    bool IsOnline() const { return m_online; }

    uint32_t Sock() const { return m_sock; }
    uint32_t IconNumber() const { return m_icon; }
    const QString& Nick() const { return m_nick; }
    ChatLogView* ChatLog() const { return m_log; }
    MLTextControl* Input() const { return m_input; }
    HCaption* Caption() const { return m_caption; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Send();
    void ShowNotice(const QString& text);
    // What a new line begins with: a break, unless the log is empty.
    std::string LineStart() const;

    ChatContext m_context;
    uint32_t m_sock;
    uint32_t m_icon;
    QString m_nick;
    MsgIconView* m_iconView = nullptr;
    ChatLogView* m_log = nullptr;
    MLTextControl* m_input = nullptr;
    HCaption* m_caption = nullptr;
    kit::Color m_textColor;
    kit::Color m_nickColor;
    QWidget* m_status = nullptr;
    bool m_online = true;
    std::vector<QString> m_unconfirmed;  // sent lines the server has not answered yet, in order
};
