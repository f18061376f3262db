#pragma once

#include "engine/AccessBits.h"
#include "engine/AccountsHandler.h"
#include "engine/BannerHandler.h"
#include "engine/ByteOrder.h"
#include "engine/EngineClock.h"
#include "engine/EngineContext.h"
#include "engine/EventSink.h"
#include "engine/FilesHandler.h"
#include "engine/HLTask.h"
#include "engine/NewsHandler.h"
#include "engine/PreviewHandler.h"
#include "engine/PrivateChatHandler.h"
#include "engine/ReceiveBuffer.h"
#include "engine/RepliesHandler.h"
#include "engine/SessionHandler.h"
#include "engine/SessionMessages.h"
#include "engine/Socks5Connector.h"
#include "engine/TrustHandler.h"
#include "engine/UsersHandler.h"
#include "engine/WireText.h"
#include "kit/AlertRequest.h"
#include "kit/Locker.h"
#include "kit/Looper.h"
#include "kit/Messenger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class HPrefs;

namespace kit {
class NetEndpoint;
}

// The protocol engine: a looper ("HotlineSocket") that owns the control connection to one
// Hotline server. Commands arrive as messages (codes in engine/HLMessages.h); the engine turns
// them into transactions and posts what the server sends back as events to its targets. It
// never touches a window and never waits for the user: failures the user must see go to the
// application as alert requests (kit::MakeAlertRequest).
//
// Use:
//   HotlineClient engine(prefs, {application, mainWindow, taskWindow});
//   engine.Run();
//   the session (bodies of engine/SessionMessages.h): H_CONNECT  ->  H_CONNECTED to the
//     application (MSG_CERTIFICATE_QUESTION first for a certificate not trusted yet, answered
//     by MSG_CERTIFICATE_ANSWER); H_LOGIN  ->  H_SERVER_VERSION_RECEIVED on success, an alert
//     with the server's text on refusal
//     servers of version 150 and later also get 304 with the options, and H_AGREE answers
//     their agreement (H_AGREEMENT_RECEIVED with "agree") with 121
//   users and chat (bodies of engine/UserMessages.h): H_SEND_CHAT, H_SEND_MESSAGE, 'UWGI',
//     H_CHANGE_USER, H_KICK_USER, H_BAN_USER; MSG_LOGGED_IN tells of an accepted login
//   files: H_FILE_LIST_REQUEST, H_MAKE_FOLDER, H_FILE_INFO_REQUEST ('EFIN' answers),
//     H_DELETE_FILE, H_MOVE_FILE, 'FGFM' / 'FPFM' ('MDOT' / 'MUPT' to the transfer list)
//   news (engine/NewsMessages.h): H_NEWS_FILE_REQUEST, H_POST_NEWS, H_NEWS_DIR_REQUEST,
//     H_NEWS_CATEGORY_REQUEST, H_NEWS_ARTICLE_REQUEST, H_POST_THREAD, H_NEWS_CREATE_...,
//     H_NEWS_DELETE_...
//   private chat (engine/PrivateChatMessages.h): H_PRVCHAT_CREATE (the reply opens the room, no
//     join), H_PRVCHAT_JOIN / _DECLINE (answers to 'EINV'), H_PRVCHAT_INVITE, H_SEND_PRVCHAT,
//     H_PRVCHAT_SET_TOPIC, H_PRVCHAT_LEAVE
//   accounts: MSG_ACCOUNT_LIST ('EALS' answers), MSG_ACCOUNT_GET ('EACC'), MSG_ACCOUNT_NEW,
//     MSG_ACCOUNT_SET, MSG_ACCOUNT_DELETE; MSG_BROADCAST
//   engine.Close() or post H_DISCONNECT
//
// Threads: the looper thread runs the commands and sends their requests; "ConnectThread" opens
// the connection and does the handshake; "ReceiveThread" reads every transaction, runs its
// handler and sends the keep-alive (500; a root listing for servers that refuse 500). Close()
// and isConnected() may be called from any thread. Every write has a time limit: a server that
// stops reading gets its connection closed, so no thread waits on it for long.
//
// Locks, always taken in this order when both are needed: the list lock (pending lists), then
// the connection lock (every read and write on the endpoint). Neither is held while waiting
// for a thread. The transaction counter is atomic.
//
// Each area (accounts, users and chat, news, private chat, ...) has a handler of its own, given
// an hl::EngineContext. Three tables in HotlineClientRoutes.cpp say who runs what: the
// transactions the server pushes, the replies by the TaskType their request registered with
// AddTaskList, and the commands by their code. Adding a transaction, a reply or a command is
// one row there and one handler function. Adding a pending list: clear it in
// ClearPendingLists.
class HotlineClient : public kit::Looper, private hl::EngineSession {
public:
    // Where events go (see hl::EventSink).
    using Targets = hl::EventSink::Targets;

    static constexpr const char* kLooperName = "HotlineSocket";
    static constexpr size_t kQueueCapacity = 100;
    // Each pass of the receive loop waits this long for data, then checks the keep-alive.
    static constexpr std::chrono::milliseconds kReceiveWait{50};
    static constexpr std::chrono::milliseconds kConnectTimeout{30000};
    static constexpr std::chrono::milliseconds kHandshakeTimeout{10000};
    // A server that takes nothing for this long is given up: its connection is closed.
    static constexpr std::chrono::milliseconds kSendTimeout{15000};
    // A download or upload request still unanswered after this long is given up: its row goes
    // and the user is told. Some servers never answer a request they cannot serve.
    static constexpr int64_t kTransferReplyLimitSeconds =
        hl::FilesHandler::kTransferReplyLimitSeconds;
    // Any other request that waits for a reply is given up after this long ("the server does
    // not answer this request"), and nothing of it stays pending.
    static constexpr int64_t kReplyLimitSeconds = hl::RepliesHandler::kReplyLimitSeconds;
    // What an unanswered folder transfer says: servers without them (phxd) stay silent.
    static constexpr const char* kFolderTransfersUnanswered =
        hl::RepliesHandler::kFolderTransfersUnanswered;
    // Handshake: "TRTP" "HOTL", version 1, sub-version 2; the server answers with 8 bytes.
    static constexpr size_t kHandshakeSize = 12;
    static constexpr size_t kHandshakeReplySize = 8;
    // The title of the alert that refuses a server whose certificate has changed.
    static constexpr const char* kCertificateChangedTitle = hl::TrustHandler::kChangedTitle;

    // The engine keeps references to prefs (which must outlive it) and the clock. Call Run()
    // to start the looper.
    HotlineClient(HPrefs& prefs, Targets targets,
                  std::shared_ptr<const EngineClock> clock = nullptr);
    ~HotlineClient() override;

    // Targets may be given later than construction, from any thread.
    void SetTargets(Targets targets);
    // How long one write may wait for the server to take it (kSendTimeout unless set).
    void SetSendTimeout(std::chrono::milliseconds limit) { m_sendTimeoutMs = limit.count(); }

    // Ends the connection and both threads; returns once they have stopped (never waits for
    // the calling thread itself). From any thread.
    void Close();
    bool isConnected() const { return m_connected.load(); }

    // What the current connection learned; safe from any thread.
    bool IsKobaltrineMode() const override { return m_session.IsKobaltrineMode(); }
    int32_t ServerVersion() const override { return m_session.ServerVersion(); }
    std::string ServerName() const { return m_session.ServerName(); }
    std::string ServerAddress() const override;
    uint16_t ServerPort() const override;
    // Over TLS: the certificate fingerprint the connection was trusted by; "" without TLS.
    std::string ServerFingerprint() const override;
    bool IsTls() const { return !ServerFingerprint().empty(); }
    // The access bits the server sent (354) on this connection; nullopt when it sent none, and
    // then nothing is to be taken away.
    std::optional<AccessBits> Access() const { return m_users.Access(); }

    // The pending-task list: requests that wait for their reply (under the list lock). It is
    // emptied at each connect, since the transaction ids start again at 1.
    void AddTaskList(uint32_t id, TaskType type) override { m_replies.AddTask(id, type); }
    void RemoveTaskList(const HLTASK& task) override { m_replies.RemoveTask(task); }
    size_t PendingTaskCount() const { return m_replies.TaskCount(); }
    // Entries of the request-specific lists (listings, transfers, news folders and categories,
    // private chat joins) that still wait for their replies.
    size_t PendingEntryCount() const;
    // Requests written that still wait for their replies.
    size_t WaitingReplyCount() const { return m_replies.WaitingCount(); }

protected:
    // Runs the command (RunCommand); a command with "ticket" is answered with 'RQDN'.
    void MessageReceived(const kit::Message& message) override;

private:
    // Why the receive loop gave up the connection.
    enum class LostReason { Error, ClosedByServer, Oversized };

    // --- Wire I/O (HotlineClient.cpp) ---
    // Writes a request (WriteData) and, unless servers never answer its kind, keeps its id
    // until its reply comes or its time is up (HotlineClientReplies.cpp).
    long SendData(std::span<const uint8_t> bytes) override;
    // Writes all bytes under the connection lock and records the time of the last send, also
    // when there is no connection (then -1). A write the server does not take within the send
    // time limit closes the connection (SendTimedOut).
    long WriteData(const void* data, size_t size);
    // Gathers up to size bytes, waiting at most timeout for each piece; the count gathered.
    long ReceiveData(void* buffer, size_t size, std::chrono::milliseconds timeout);
    std::shared_ptr<kit::NetEndpoint> Endpoint() const;
    uint32_t NextTransactionId() override { return m_transactionCounter.fetch_add(1); }

    void SendTimedOut(kit::NetEndpoint& endpoint);
    void ClearPendingLists();

    // --- Connection and login (HotlineClientConnect.cpp) ---
    bool Connect(const std::string& address, uint16_t port);
    void Connecting();
    void PostConnectFailure(const kit::NetEndpoint& endpoint) const;
    // How the connect reaches the server: directly or through the firewall.
    struct Route {
        bool socks5 = false;
        hl::Socks5Connector::Settings firewall;
    };
    // The connection on `endpoint`, over TLS when asked; false with the alert posted.
    bool OpenConnection(kit::NetEndpoint& endpoint, const std::string& address, uint16_t port,
                        const Route& route);
    // A new endpoint in place of the current one; nullptr once a close has begun.
    std::shared_ptr<kit::NetEndpoint> RenewEndpoint();
    // The server's 8-byte answer to the handshake, read past any whole transactions the
    // server pushes ahead of it; false when it does not come in time.
    bool ReceiveHandshakeReply();
    void StartThread();
    void OnConnectCommand(const hl::ConnectRequest& request);
    void OnLoginCommand(const hl::LoginRequest& request);

    // --- Commands (HotlineClientRoutes.cpp) ---
    void RunCommand(const kit::Message& message);
    void RefuseRequest(uint16_t type, const std::string& text) override
    {
        m_replies.Refuse(type, text);
    }

    // --- Receive loop and reply matching (HotlineClientReceive.cpp) ---
    int ListenToServer();
    // Hands each whole transaction of what has been read to its handler. False when the
    // connection has ended (a handler closed it, or the server announced too much).
    bool HandleWholeTransactions(const kit::NetEndpoint* endpoint);
    // The pushed transactions' table (HotlineClientRoutes.cpp; the replies' is
    // RepliesHandler's); false when it has no row for the type.
    bool RunPushed(uint32_t typeWord);
    void ConnectionLost(LostReason reason, const kit::NetEndpoint* endpoint);
    // False once the connection is closing: a long walk over a received list stops then, so
    // that a close never waits for hundreds of thousands of entries nobody will see.
    bool Walking() const override { return m_receiveRunning.load() && !m_closing.load(); }
    // The transaction now in the receive buffer, without the spare bytes.
    std::span<const uint8_t> Transaction() const;

    HPrefs& m_prefs;
    std::shared_ptr<const EngineClock> m_clock;
    hl::EventSink m_events;
    hl::WireText m_text;

    // The endpoint pointer is swapped under m_endpointLock (held for moments only); reads and
    // writes on the endpoint are serialised by the connection lock.
    mutable std::mutex m_endpointLock;
    std::shared_ptr<kit::NetEndpoint> m_endpoint;
    kit::Locker m_connectionLock;
    mutable kit::Locker m_listLock;

    // Thread objects, swapped under m_threadLock; joined by whoever takes them out.
    std::mutex m_threadLock;
    std::thread m_connectThread;
    std::thread m_receiveThread;
    std::atomic<std::thread::id> m_receiveThreadId{};
    std::atomic<std::thread::id> m_connectThreadId{};

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_receiveRunning{false};
    std::atomic<uint32_t> m_transactionCounter{1};
    std::atomic<int64_t> m_lastSendTime{0};
    std::atomic<int64_t> m_sendTimeoutMs{kSendTimeout.count()};
    // A write timed out: the alert is out, the lost connection says nothing more.
    std::atomic<bool> m_sendTimedOut{false};

    // The connect command's TLS wish, read by the connect thread.
    std::atomic<bool> m_useTls{false};

    mutable std::mutex m_infoLock;  // address, port and fingerprint
    std::string m_serverAddress;
    std::string m_serverFingerprint;
    uint16_t m_serverPort = 0;
    bool m_useSocks5 = false;

    hl::ReceiveBuffer m_received;  // the receive thread's

    // The handlers of each area, given what they share (after everything they refer to).
    hl::EngineContext m_context{*this, m_events, m_text, m_prefs, *m_clock, m_listLock};
    hl::AccountsHandler m_accounts{m_context};
    hl::BannerHandler m_banner{m_context};
    hl::UsersHandler m_users{m_context};
    hl::FilesHandler m_files{m_context};
    hl::NewsHandler m_news{m_context};
    hl::PrivateChatHandler m_privateChat{m_context};
    hl::PreviewHandler m_preview{m_context};
    hl::TrustHandler m_trust{m_context, m_closing};
    hl::SessionHandler m_session{m_context, m_users, m_files};
    hl::RepliesHandler m_replies{
        m_context,
        {m_users, m_files, m_news, m_privateChat, m_accounts, m_banner, m_session, m_preview}};
};
