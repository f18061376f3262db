#pragma once

#include "chat/ChatContext.h"
#include "engine/PrivateChatMessages.h"
#include "kit/Geometry.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/BroadcastTarget.h"
#include "widgets/MessageReceiver.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ChatLogView;
class HUserItem;
class HPrvChatCaption;
class HPrvChatList;
class MLTextControl;
class QAction;
class QSplitter;
class QTimer;
class QToolBar;

// One private chat room: its conversation, the input, the members, the topic. The application
// makes one for each room joined and hands it the room's events; closing it leaves the room
// ('PCDL' to the application), after which it deletes itself.
class HPrvChatWindow : public QMainWindow, public MessageReceiver, public BroadcastTarget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 150;
    static constexpr int kBarThickness = 7;

    // Opens at "prvchat_window_rect" with the bars at "prvchat_vbar_pos" and
    // "prvchat_hbar_pos".
    HPrvChatWindow(const ChatContext& context, uint32_t pcref, QWidget* parent = nullptr);
    ~HPrvChatWindow() override;

    uint32_t PrivateChatReference() const { return m_pcref; }

    // 'PCRE', H_PRVCHAT_USER_CHANGED, H_USER_CHANGED, H_PRVCHAT_TOPIC_CHANGED, 'MSEF', and the
    // window's own 'PCIC', 'PRSS', 'PRGI', 'PCHT', 'MUTB'.
    void MessageReceived(const kit::Message& message) override;
    void BroadcastReceived(const kit::Message& message) override { MessageReceived(message); }
    // Closes the window without asking the server to leave: its room belonged to a connection
    // that is gone (a new server may give the same reference to another room).
    void CloseWithoutLeaving();
    // The connection of the room is gone: the window stays with what was said and typed, takes
    // no more input, and closing it sends no leave request.
    void SetOffline(const QString& why);
    // Back in the room after a reconnect: input again, the members as the server lists them next.
    void SetOnline();
    // Brings the room forward with the caret in its input: where the typing goes next.
    void Activate();
    bool IsOnline() const { return m_online; }
    // "address:port" of the server the room is on; a reconnect to it takes the room up again.
    void SetServerKey(std::string key) { m_serverKey = std::move(key); }
    const std::string& ServerKey() const { return m_serverKey; }
    // The user's own id on the server, when known: the title names the others.
    void SetOwnSock(uint16_t sock);

    // Members as the engine reports them; nick in the wire encoding.
    void AddUserItem(uint16_t sock, uint16_t icon, uint16_t color, const std::string& nick);
    void ChangeUserItem(uint16_t sock, uint16_t icon, uint16_t color, const std::string& nick,
                        bool add);
    void RemoveUserItem(uint32_t sock);
    // The whole H_PRVCHAT_USER_LIST event: every member with AddUserItem, then its topic when
    // it has one.
    void AddMembers(const hl::PrivateChatMembers& list);
    // The room's topic (UTF-8), in the caption and the title.
    void ShowTopic(const std::string& topic);
    // One UTF-8 line; a speaker's line starts with a line feed and has ':' at byte 14.
    void InsertChatMessage(const std::string& line);

    ChatLogView* ChatLog() const { return m_log; }
    MLTextControl* Input() const { return m_input; }
    HPrvChatList* MemberList() const { return m_members; }
    HPrvChatCaption* Caption() const { return m_caption; }
    // The toolbar button that posts `what` (chatmsg::kMessageMember, ...), or null.
    QAction* Button(uint32_t what) const;
    QSplitter* OuterSplit() const { return m_outer; }
    QSplitter* InnerSplit() const { return m_inner; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolBar();
    void BuildViews();
    // Puts the bars where the settings say, once the window has its real size.
    void PlaceBars();
    void ApplyLook();
    void ShowText(const kit::Message& message);
    void Send();
    void MessageMember();
    void MemberInfo();
    void ChangeTopic();
    void UpdateButtons();
    void Pulse();
    // The topic, or without one the other members' names.
    void UpdateTitle();
    bool IsOwnRow(const HUserItem& member) const;

    ChatContext m_context;
    bool m_leaveOnClose = true;
    bool m_online = true;
    uint32_t m_pcref;
    QToolBar* m_toolBar = nullptr;
    QAction* m_msgButton = nullptr;
    QAction* m_infoButton = nullptr;
    QAction* m_topicButton = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    ChatLogView* m_log = nullptr;
    MLTextControl* m_input = nullptr;
    HPrvChatList* m_members = nullptr;
    HPrvChatCaption* m_caption = nullptr;
    QTimer* m_pulse = nullptr;
    kit::Color m_textColor;
    kit::Color m_nickColor;
    bool m_barsPlaced = false;
    QString m_topic;
    std::string m_serverKey;
    std::optional<uint16_t> m_ownSock;
};
