#pragma once

#include "app/ConnectionState.h"
#include "app/MainCommands.h"
#include "kit/Geometry.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "widgets/BroadcastTarget.h"
#include "widgets/MessageReceiver.h"

#include <QMainWindow>
#include <QPointer>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hl {
struct User;
}

class BannerView;
class ChatLogView;
class HAccountsWindow;
class HBookmarksWindow;
class HBroadcastWindow;
class HApp;
class HCaption;
class HFileWindow;
class HSingleFileWindow;
class HMsgChatWindow;
class HMsgWindow;
class HNews15Window;
class HNewsWindow;
class HServersWindow;
class HUserList;
class MLTextControl;
class QAction;
class QLabel;
class QFileSystemWatcher;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;

// The main window: the public chat of the current server, its users, the chat input, the
// toolbar, the menus with the bookmarks and the status line. Engine events reach it as
// messages (through HApp, or straight through its own messenger); what it asks for goes to
// the application or the engine as messages.
class HWindow : public QMainWindow, public MessageReceiver, public BroadcastTarget {
    Q_OBJECT
public:
    // Split sizes on the very first start, when no bar position is the user's yet.
    static constexpr int kFirstUserListWidth = 220;
    static constexpr int kFirstInputHeight = 60;

    explicit HWindow(HApp& app);
    ~HWindow() override;

    void MessageReceived(const kit::Message& message) override;
    void BroadcastReceived(const kit::Message& message) override { MessageReceived(message); }

    void InsertUser(const hl::User& user);
    void ChangeUser(const hl::User& user);
    void RemoveUser(uint16_t sock);
    void RemoveAllUsers();
    // The server says nothing of which user id is ours: the row with our nick and icon is
    // taken as ours (the newest of several), and kept while it stays listed.
    void MarkOwnUser();
    // True for a chat line one said oneself ("   nick:  text"), by one's nick or the name the
    // server shows on one's own row: it names the nick, but is nothing to be told of.
    bool SaidByMe(const std::string& line) const;
    // One UTF-8 line as the server sent it (a speaker's line starts with a line feed).
    // nickAlerts: a line of the chat that names one's nick plays the sound and may notify;
    // the program's own join and leave lines do neither (one's own join names the nick).
    void InsertChatMessage(const std::string& line, bool nickAlerts = true);
    // Empties the chat log (a new connection starts with a clean log).
    void ClearChat();
    // Lines kept from before, dimmed above the mark (HWindowHistory.cpp).
    // markAlone puts the mark in without lines (a chat kept across a reconnect).
    void ShowHistory(const std::vector<std::string>& lines, const QString& mark,
                     bool markAlone = false);
    // The countdown to the next try in the status line with a Cancel button; empty hides the
    // button (HWindowReconnect.cpp).
    void ShowReconnect(const QString& text);
    // A line of the program's own in the chat log, dimmed and slanted.
    void ShowNotice(const QString& text);
    // A connect that failed: the connect window again with what was asked for, the keyboard
    // in the field to fix. One already open is only brought forward.
    void ReturnToConnectWindow(const kit::Message& request, std::string_view focus);
    // Icon and nick (UTF-8, as the list shows it) of a listed user.
    bool FindUser(uint32_t sock, uint32_t* icon, std::string* nick) const;
    // The open conversation window of a user, newest first, or null.
    HMsgChatWindow* FindMsgChat(uint32_t sock) const;
    // Opens a conversation window, showing `text` (UTF-8) in it when there is one.
    HMsgChatWindow* MakeMessageChat(uint32_t sock, uint32_t icon, const std::string& nick,
                                    const std::string& text);

    void InitBookmarks();
    void RescanBookmarks();
    void StartWatchingBookmarks();
    // Enables menu items and toolbar buttons by the connection and the selection.
    void UpdateCommandStates();
    // Title, status line, the help in an empty chat, and the conversations' state.
    void SetConnectionState(const ConnectionState& state);
    // Brings the window forward with the keyboard in the chat input.
    void FocusChatInput();
    // "Show Tasks": the transfer list shown, raised, and beside this window the first time.
    void ShowTasks();
    // What the empty chat says while there is no connection.
    static QString HelpText();

    // Past this many message windows, or conversations, a message that would open one more is
    // shown in the chat instead: a flood from ever new senders opens a few windows.
    static constexpr size_t kMaxMessageWindows = 20;
    static constexpr size_t kMaxConversationsForMessages = 40;

    ChatLogView* ChatLog() const { return m_chatLog; }
    // The server's banner across the top; empty bytes take it away.
    void ShowBanner(const QByteArray& bytes, const QString& url);
    BannerView* Banner() const { return m_banner; }
    MLTextControl* ChatInput() const { return m_input; }
    HUserList* UserList() const { return m_userList; }
    HCaption* Caption() const { return m_caption; }
    // A command's action in the menu or the toolbar, or null where it is not offered.
    QAction* Action(MainCommand command, CommandPlace place = CommandPlace::Menu) const;
    QLabel* ConnectionLabel() const { return m_connectionLabel; }
    QMenu* BookmarksMenu() const { return m_bookmarksMenu; }
    // The open file window of the form "single_window" chose, or null.
    HFileWindow* FileWindow() const;
    // The open news windows, or null (HWindowNews.cpp).
    HNews15Window* News15Window() const;
    HNewsWindow* NewsWindow() const;
    // The open accounts window, or null (HWindowAccounts.cpp).
    HAccountsWindow* AccountsWindow() const;
    // Stores the frame and the split positions.
    void SaveFrame();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildViews();
    // The chat font and colours, from a style message when given, else from the settings.
    void ApplyChatStyle(const kit::Message* style = nullptr);
    QAction* AddAction(MainCommand command, CommandPlace place, const QString& text,
                       const char* picture = nullptr, const QString& tip = {});

    void ReceiveChat(const kit::Message& message);
    void SendChat();
    void SendToSelected(uint32_t engineCode);
    // Kick (HWindowUsers.cpp): asks "Disconnect NAME?" first; once the user is gone the
    // selection moves to the next one.
    void ConfirmKick();
    void KeepSelectionAfterRemoval(int index, bool wasSelected, uint16_t sock);
    // The command, with the selected user as its hl::UserTarget body, to the application.
    void PostSelectedToApp(const kit::Message& message);
    void OpenBookmark(const std::string& name);
    void OpenBookmarksWindow();
    void ConnectFromFile(const std::filesystem::path& file, bool alertIfBad);
    // filled: the address (and name) to show instead of the current server's.
    void OpenConnectWindow(bool saveMode, const kit::Message* filled = nullptr);
    // The servers the trackers list (HWindowServers.cpp).
    void OpenServersWindow();
    // Split positions that suit the window's size, for a first start.
    void PlaceSplitsForFirstStart();
    void OpenDownloadsFolder();
    void Pulse();
    void ShowLoginLine(const QString& said);
    void ReceiveMessage(const kit::Message& message);
    // A message for which no more windows are opened: into the chat as a notice instead.
    void ShowUnopenedMessage(const std::string& nick, const std::string& text);
    void SendMessageToSelected();
    void OpenConversation(const kit::Message& message);
    // Rights (HWindowRights.cpp): the commands the server's access bits forbid are disabled,
    // saying why; a command to a user who refuses it says so (true) instead of being sent.
    void ApplyAccessRights();
    bool SelectedUserRefuses(uint16_t flag);
    // True (after saying why, in the chat log) when the user's rights forbid the command.
    bool ForbiddenCommand(uint32_t what);
    // Files (HWindowFiles.cpp): 'UWFQ' opens or activates the file window, 'MCLW' closes it.
    void OpenFileWindow();
    void CloseFileWindows();
    // News (HWindowNews.cpp): true when the message was a news one and has been handled.
    bool RouteNews(const kit::Message& message);
    void OpenNews();
    void CloseNewsWindows();
    // Accounts and broadcasts (HWindowAccounts.cpp): true when the message was one of theirs and
    // has been handled.
    bool RouteAccounts(const kit::Message& message);
    void OpenAccounts();
    void OpenBroadcast();
    // Conversations of a connection that is gone take no input; one whose user is back on the
    // same server (same id and nick) takes it again.
    void SetConversationsOffline(const QString& why);
    void ReviveConversation(uint16_t sock);

    HApp& m_app;
    HUserList* m_userList = nullptr;
    MLTextControl* m_input = nullptr;
    ChatLogView* m_chatLog = nullptr;
    BannerView* m_banner = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    HCaption* m_caption = nullptr;
    QLabel* m_connectionLabel = nullptr;
    QPushButton* m_cancelReconnect = nullptr;
    ConnectionState m_state;        // as the application last told it
    std::string m_connectedServer;  // "address:port" of the last connection that was up
    std::string m_offlineServer;    // the server of the conversations that went offline
    bool m_wasConnected = false;
    bool m_tasksPlaced = false;
    int32_t m_kickedSock = -1;  // the user last kicked, until they leave
    QToolBar* m_toolBar = nullptr;
    QMenu* m_bookmarksMenu = nullptr;
    int m_fixedBookmarkItems = 0;  // the commands above the bookmarks
    QPointer<HBookmarksWindow> m_bookmarksWindow;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_pulse = nullptr;
    std::map<std::pair<MainCommand, CommandPlace>, QAction*> m_actions;
    std::vector<QPointer<HMsgChatWindow>> m_msgChats;
    std::vector<QPointer<HMsgWindow>> m_msgWindows;  // those that messages opened
    QPointer<HFileWindow> m_fileWindow;
    QPointer<HSingleFileWindow> m_singleFileWindow;
    QPointer<HNews15Window> m_news15;
    QPointer<HNewsWindow> m_news;
    QPointer<HServersWindow> m_servers;
    QPointer<HAccountsWindow> m_accounts;
    QPointer<HBroadcastWindow> m_broadcast;
    kit::Color m_textColor;
    kit::Color m_nickColor;
    bool m_singleWindow = false;
};
