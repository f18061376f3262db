#pragma once

#include "app/ConnectionState.h"
#include "chat/ChatContext.h"
#include "kit/FourCC.h"
#include "kit/Geometry.h"
#include "kit/Messenger.h"
#include "news/NewsContext.h"
#include "store/BookmarkFile.h"
#include "widgets/MessageReceiver.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChatLog;
class QTimer;
namespace hl {
struct BannerGrant;
class MemoryDownloadJob;
struct TransferServer;
}  // namespace hl
class QMessageBox;
class ReconnectSchedule;
class HAgreeWindow;
class InvitationWindow;
class HIconSet;
class HNotifier;
class HPrvChatWindow;
class HotlineClient;
class PasswordKeeper;
class HPrefs;
class HSoundPlayer;
class HTaskWindow;
class HWindow;

// The application: owns the settings, the icon set, the engine and the long-lived windows, and
// is the switchboard for messages between the engine and the windows. It needs a QApplication
// to exist; main() makes one, and tests make their own and build HApp over folders of theirs.
class HApp : public QObject, public MessageReceiver {
    Q_OBJECT
public:
    // Invitations open at once; past these, later ones are left unanswered, so a flood of them
    // opens a few windows and no more.
    static constexpr size_t kMaxInvitations = 8;

    struct Options {
        std::filesystem::path settingsDir;  // empty: the user's settings folder
        std::filesystem::path bookmarkDir;  // empty: the user's bookmark folder
        std::filesystem::path dataDir;      // empty: the program's installed data
        std::filesystem::path iconSet;      // empty: the user's set, else the shipped one
        std::filesystem::path logDir{};     // empty: the user's chat log folder
        // empty: the data folder's transfer list (hl::TransferList::DefaultPath)
        std::filesystem::path transferList{};
        // A first start asks for the nick before it connects (the program does; a test that
        // starts the application for something else need not answer).
        bool askFirstNick = false;
    };

    HApp();
    explicit HApp(Options options);
    ~HApp() override;

    // Shows the windows that open at start and connects to what the command line names (a
    // bookmark file or a hotline:// address).
    void Start(const QStringList& arguments = {});

    HPrefs& Prefs() { return *m_prefs; }
    kit::Messenger EngineMessenger() const;
    // What the message and private chat windows get from the program.
    ChatContext MakeChatContext();
    // What a news window gets from the program; owner hears when it closes (HAppNews.cpp).
    NewsContext MakeNewsContext(kit::Messenger owner);
    HotlineClient& Engine() { return *m_engine; }
    HWindow* MainWindow() const { return m_mainWindow.get(); }
    HTaskWindow* TaskWindow() const { return m_taskWindow.get(); }
    // The open private chat windows, oldest first.
    std::vector<HPrvChatWindow*> PrvChatWindows() const;

    std::string Nick() const;
    void SetNick(const std::string& nick);
    int32_t Icon() const;
    void SetIcon(int32_t icon);
    bool LoadRect(const char* key, kit::Rect* rect) const;
    void SaveRect(const char* key, const kit::Rect& rect);

    bool IsConnected() const;
    // Connected and the server has accepted the login: only then may requests that need a
    // session go out (a server answers them before the login with a refusal, or drops us).
    bool IsLoggedIn() const;
    // What the program says about its connection (the main window's title and status line).
    const ConnectionState& Connection() const { return m_connection; }
    int32_t ServerVersion() const { return m_serverVersion; }
    std::string ServerName() const;
    const std::string& Login() const { return m_login; }
    const std::string& Password() const { return m_password; }
    const std::string& Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    // The picture of an icon number, falling back to icon 128; null when the set has neither.
    QPixmap GetIcon(int number);
    bool IconSetIsDataFile() const;
    HIconSet& IconSet() { return *m_iconSet; }
    const std::filesystem::path& BookmarkDir() const { return m_bookmarkDir; }
    bool SoundOn() const { return m_soundOn; }
    void SetSoundOn(bool on) { m_soundOn = on; }
    HSoundPlayer& Sounds() { return *m_sounds; }
    // Bookmark and connection passwords in the desktop's keyring.
    PasswordKeeper& Passwords() { return *m_passwords; }

    void MessageReceived(const kit::Message& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sees every message the application handles, before it is handled (tests, diagnostics).
    void SetObserver(std::function<void(const kit::Message&)> observer)
    {
        m_observer = std::move(observer);
    }
    // What a bookmark file or a hotline:// address on the command line asks for.
    void OpenArgument(const QString& argument);
    // A later start of the program handed over its arguments: they are opened, and the main
    // window comes to the front (all a start without arguments asks for).
    void OpenFromLaterStart(const QStringList& arguments);

    // Ends the program: every window closes (one that refuses is hidden), the connection and
    // the transfers end, the settings are stored and the event loop returns.
    void Quit();
    bool Quitting() const { return m_quitting; }

    // The preferences window (HAppPreferences.cpp), modal over the main window.
    void OpenPreferences();

    // The chat kept on disk (HAppHistory.cpp), under the server of the connection that is up:
    // a line of the public chat (conversation "") or of a conversation with a nick.
    void KeepChat(const std::string& conversation, const std::string& line);
    // The last "history_lines" lines of that chat on this server; none while logging is off.
    std::vector<std::string> ChatHistory(const std::string& conversation) const;
    // The kept lines of the conversation on this server, written before `before`, that hold
    // `needle` (whatever its case), newest first; at most `limit`.
    std::vector<std::string> SearchHistory(const std::string& conversation, const QString& needle,
                                           const std::string& before, size_t limit) const;
    // When the public chat of this connection began showing, as the history writes times.
    const std::string& ChatShownSince() const { return m_chatShownSince; }
    // The folder name's source: the server's name, else its address; empty when not logged in.
    const std::string& HistoryServer() const { return m_historyServer; }
    ChatLog& ChatLogs() { return *m_chatLogs; }
    // Desktop notifications (HAppNotify.cpp).
    HNotifier& Notifier() { return *m_notifier; }

    // Coming back by itself after a lost connection (HAppReconnect.cpp).
    static constexpr uint32_t kCancelReconnect = kit::FourCC("RCAN");
    using ReconnectClock = std::function<std::chrono::steady_clock::time_point()>;
    ReconnectSchedule& Reconnects() { return *m_reconnect; }
    // A try waits for its time.
    bool ReconnectPending() const;
    void SetReconnectClock(ReconnectClock clock) { m_reconnectClock = std::move(clock); }

private:
    void KeepHistoryOnDisk();
    void OpenResource(const std::filesystem::path& path);
    // Connects to server; reconnect: one of our own tries to get a lost connection back.
    void Connect(const Bookmark& server, bool reconnect);
    // The nick a first start takes instead of the protocol's default, so that nobody arrives
    // as "unnamed": the login of a link given to connect to, else one's user name here.
    static std::string FirstNick(const QStringList& arguments);
    // Connects to what the command line names, or on a first start with nothing to connect to
    // shows the connect window.
    void OpenArguments(const QStringList& arguments);
    void SendLogin();
    // A login with no password given takes the keyring's, when it keeps one.
    void LookUpPassword();
    void ShowAlert(const kit::Message& message);
    void ForwardToEngineIfConnected(kit::Message message);
    // News requests and events (HAppNews.cpp): true when handled.
    bool RouteNews(const kit::Message& message);
    // The accounts window's answers go to the main window, which keeps it (HAppAccounts.cpp).
    bool RouteAccounts(const kit::Message& message);
    // The server's banner (HAppBanner.cpp).
    bool RouteBanner(const kit::Message& message);
    void FetchBanner(const hl::BannerGrant& grant);
    void ShowFetchedBanner();
    void DropBanner();
    // The transfer list's server (HAppTransfers.cpp): who the rows of this session belong to,
    // and a paused row's server that the user resumes it on.
    hl::TransferServer CurrentTransferServer() const;
    void TransferServerWanted(const kit::Message& message);
    void ConnectForTransfers(const hl::TransferServer& server);
    HPrvChatWindow* FindPrvChat(uint32_t pcref) const;
    void RoutePrvChat(const kit::Message& message);
    // After a reconnect: a join for each room still open from before on the same server.
    void RejoinRooms();
    std::string ServerKey() const;
    void QuitRequested();
    // The connection's state changed: every window that shows it hears of it.
    void ConnectionChanged();
    // Catches a connection that ended without a report (the pulse of the state).
    void CheckConnection();
    void PlaceTaskWindow();
    // Logged in: the chat of this server is kept from now on, and its last lines are shown.
    void OpenHistory();
    void MakeNotifier();
    // What the reconnecting needs to know of every message, before it is handled.
    void WatchConnection(const kit::Message& message);
    // A connect request goes out; `reconnect` when it is one of ours.
    void NoteConnectRequest(const Bookmark& server, bool reconnect);
    // The connection ended without the user asking: try again, or say why not.
    void LostConnection();
    // The user's own try failed before the login was taken: the connect window comes back
    // with what was asked for, once the alert that says why is answered.
    void ReturnToConnectWindow();
    // The pulse: the countdown and the try that is due.
    void ReconnectTick();
    void CancelReconnect(const QString& why);
    // While a connection is being got back, alerts go to the chat log as lines.
    bool AlertToChat(const kit::Message& message);
    static bool IsCertificateAlert(const kit::Message& alert);
    // A private message or an invitation while the user looks elsewhere becomes a notification.
    void NotifyFor(const kit::Message& message);
    // A private message; a window that waits for the server's word is told of it.
    void SendPrivateMessage(const kit::Message& message);
    // True when the ticket was one of this object's (a message window's).
    bool RequestDone(const kit::Message& message);

    std::unique_ptr<HPrefs> m_prefs;
    bool m_askFirstNick = false;
    std::unique_ptr<HIconSet> m_iconSet;
    std::mutex m_iconLock;
    // One picture per icon number, shared by every row that shows it; dropped with the set.
    QHash<int, QPixmap> m_iconPictures;
    std::unique_ptr<HotlineClient> m_engine;
    std::unique_ptr<HSoundPlayer> m_sounds;
    std::unique_ptr<HTaskWindow> m_taskWindow;
    std::unique_ptr<HWindow> m_mainWindow;
    std::vector<QPointer<HPrvChatWindow>> m_prvChats;
    // Rooms of a connection that went, offline; a reconnect to their server asks for them again.
    std::vector<QPointer<HPrvChatWindow>> m_offlineRooms;
    std::map<uint32_t, QPointer<HPrvChatWindow>> m_rejoining;
    std::optional<uint16_t> m_ownSock;  // learned from a room the user created or was asked into
    std::map<uint32_t, uint16_t> m_inviters;  // room: who invited the user into it
    bool m_awaitingAgree = false;             // an agreement window waits for the user's answer
    static constexpr std::chrono::milliseconds kRejoinDelay{800};
    ConnectionState m_connection;
    bool m_engineWasConnected = false;  // during this attempt
    QPointer<QWidget> m_agreement;
    // Every message from the server itself goes into this one window while it is open.
    QPointer<HAgreeWindow> m_serverMessages;
    std::vector<QPointer<InvitationWindow>> m_invitations;  // still unanswered
    bool m_invitationsOverflowed = false;
    QPointer<QWidget> m_lastAlert;                // the newest alert box, while it is open
    std::map<int32_t, int64_t> m_waitingWindows;  // ticket: the window that waits
    // Private messages' tickets, in a range of their own ("MS"): other windows number theirs.
    static constexpr int32_t kFirstTicket = 0x4D530000;
    int32_t m_nextTicket = kFirstTicket;  // while the agreement is open, it keeps the focus
    std::filesystem::path m_bookmarkDir;
    std::string m_login;
    std::string m_password;
    std::string m_address;
    uint16_t m_port = 0;
    int32_t m_serverVersion = 0;
    bool m_soundOn = true;
    bool m_quitting = false;
    bool m_exiting = false;  // Quit() is under way
    bool m_taskWindowPlaced = false;
    std::function<void(const kit::Message&)> m_observer;
    std::unique_ptr<ChatLog> m_chatLogs;
    // Writes the history's held lines out each second while chat comes, and syncs them once
    // it pauses.
    QTimer* m_historyTimer = nullptr;
    bool m_historyKept = false;  // lines came since the timer last fired
    int m_historyFlushes = 0;    // since the last sync
    std::unique_ptr<HNotifier> m_notifier;
    std::unique_ptr<ReconnectSchedule> m_reconnect;
    PasswordKeeper* m_passwords = nullptr;
    // A login without a password waits for the keyring's answer before it goes out.
    int m_passwordReads = 0;  // numbers the connect requests that asked the keyring
    bool m_passwordPending = false;
    bool m_loginWaits = false;
    ReconnectClock m_reconnectClock = [] { return std::chrono::steady_clock::now(); };
    std::optional<Bookmark> m_lastConnectRequest;  // the user's, which every try repeats
    bool m_reconnectAttempt = false;               // the connection under way is one of our tries
    bool m_attemptConnected = false;               // the server answered the handshake
    bool m_attemptLoggedIn = false;
    bool m_sentAway = false;  // the server said the user was kicked or banned
    int m_shownSeconds = -1;
    std::string m_historyServer;
    std::unique_ptr<hl::MemoryDownloadJob> m_bannerJob;
    std::string m_bannerUrl;
    std::string m_chatShownSince;
    bool m_keepHistory = true;  // the connect request's: false when its bookmark says so
    // This try met a certificate other than the trusted one: no reconnecting after it.
    bool m_certificateChanged = false;
    std::string m_lastHistoryServer;  // whose history the main window showed last
    bool m_chatKept = false;          // this connection's chat carries on the last one's
    // The agreement the user last agreed to on each "address:port", so a reconnect asks only
    // for a new one; and the one on show that waits for the answer (server, text).
    std::map<std::string, std::string> m_agreedAgreements;
    std::pair<std::string, std::string> m_unansweredAgreement;
    QPointer<QMessageBox> m_transferServerQuestion;  // connect elsewhere to resume?
};
