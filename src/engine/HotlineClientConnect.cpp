// The connection's life: connect thread and handshake, login, receive thread, keep-alive,
// mode request, the server's disconnect message, and close.

#include "engine/HotlineClient.h"

#include "engine/HLMessages.h"
#include "engine/Requests.h"
#include "engine/SessionMessages.h"
#include "engine/Socks5Connector.h"
#include "engine/TransactionCutter.h"
#include "kit/NetEndpoint.h"
#include "store/HPrefs.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

constexpr uint8_t kHandshake[HotlineClient::kHandshakeSize] = {
    'T', 'R', 'T', 'P', 'H', 'O', 'T', 'L', 0x00, 0x01, 0x00, 0x02,
};

constexpr uint32_t kConnectingTask = 1;
// A transaction pushed ahead of the handshake answer larger than this is not read past: the
// server is not one that only broadcasts a few lines early.
constexpr size_t kMaxEarlyPush = 64 * 1024;

void NameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

bool IsSocketResourceError(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM ||
           error == EAFNOSUPPORT || error == EPROTONOSUPPORT;
}

// "host:port" of the server, with brackets around an IPv6 address, for alerts.
std::string Where(const std::string& host, uint16_t port)
{
    const bool literalV6 = host.find(':') != std::string::npos;
    return (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

// --- Connect ---

void HotlineClient::OnConnectCommand(const hl::ConnectRequest& request)
{
    Close();
    m_closing = false;
    {
        std::lock_guard guard(m_infoLock);
        m_serverAddress = request.address;
        m_serverPort = request.port;
        m_serverFingerprint.clear();
    }
    m_useTls = request.tls;
    m_trust.SetAcceptNewCertificate(request.acceptNewCertificate);
    // Ids start again at 1, so nothing that waits from the last connection may catch a reply.
    ClearPendingLists();
    m_users.ForgetAccess();  // each server says again what the user may do
    {
        // A fresh endpoint for every connection, in place before the thread starts, so that a
        // Close from any thread can cut the connect short.
        std::lock_guard guard(m_endpointLock);
        m_endpoint = std::make_shared<kit::NetEndpoint>();
    }
    std::lock_guard guard(m_threadLock);
    m_connectThread = std::thread([this] { Connecting(); });
}

void HotlineClient::Connecting()
{
    m_connectThreadId = std::this_thread::get_id();
    NameThisThread("ConnectThread");
    const bool ok = Connect(ServerAddress(), ServerPort());
    if (!ok) {
        // Marked, so that a client without windows can tell this one from the others.
        m_events.ToTaskWindow(kit::Message::Of(MSG_TASK_REMOVE_ALL, hl::TasksCleared{true}));
        if (!m_closing) m_events.ToApplication(kit::Message(MSG_CONNECTION_ENDED));
    } else if (!m_closing) {
        const std::string fingerprint = ServerFingerprint();
        m_events.ToApplication(
            kit::Message::Of(H_CONNECTED, hl::Connected{!fingerprint.empty(), fingerprint}));
    }
    m_connectThreadId = std::thread::id();
}

void HotlineClient::PostConnectFailure(const kit::NetEndpoint& endpoint) const
{
    if (m_closing) return;
    const int error = endpoint.Error();
    const std::string host = ServerAddress();
    if (error == kit::NetEndpoint::kHostNotFound) {
        m_events.Alert("Error",
                       host.empty() ? std::string("Could not resolve an empty address")
                                    : "Could not resolve " + host,
                       kit::AlertKind::Stop, hl::AlertReason::CannotConnect);
    } else if (IsSocketResourceError(error)) {
        m_events.Alert("Error", "Could not make a network socket.", kit::AlertKind::Stop,
                       hl::AlertReason::CannotConnect);
    } else if (error != ECANCELED) {
        // The system's own words say why: refused, timed out, unreachable.
        m_events.Alert("Error",
                       "Could not connect to " + Where(ServerAddress(), ServerPort()) + ": " +
                           endpoint.ErrorText(),
                       kit::AlertKind::Stop, hl::AlertReason::CannotConnect);
    }
}

bool HotlineClient::Connect(const std::string& address, uint16_t port)
{
    m_transactionCounter = 1;
    auto endpoint = Endpoint();
    if (!endpoint) return false;  // closed before the thread got going

    Route route;
    {
        std::lock_guard guard(m_infoLock);
        m_useSocks5 = m_prefs.GetBool("sock5");
        route.socks5 = m_useSocks5;
        if (route.socks5) {
            route.firewall.firewall = m_prefs.GetString("firewall");
            route.firewall.firewallPort = m_prefs.GetInt32("firewall_port");
            route.firewall.auth = m_prefs.GetBool("auth");
            route.firewall.user = m_prefs.GetString("firewall_user");
            route.firewall.password = m_prefs.GetString("firewall_password");
        }
    }
    m_session.Reset();
    m_sendTimedOut = false;

    m_events.ToTaskWindow(kit::Message(MSG_TASK_REMOVE_ALL));
    m_events.AddTask("Connecting...", kConnectingTask, kEngineTaskType);

    if (!OpenConnection(*endpoint, address, port, route)) return false;
    if (m_useTls) {
        using Verdict = hl::TrustHandler::Verdict;
        std::string fingerprint;
        Verdict trust = m_trust.Check(*endpoint, address, port, &fingerprint);
        if (trust == Verdict::Asked) {
            // The user may have read the question for longer than the server waits for a
            // handshake: a fresh connection, trusted now, goes on.
            endpoint->Close();
            endpoint = RenewEndpoint();
            if (!endpoint || !OpenConnection(*endpoint, address, port, route)) return false;
            trust = m_trust.Check(*endpoint, address, port, &fingerprint);
        }
        if (trust == Verdict::Refused) {
            // The server is not kept waiting until the next connect.
            endpoint->Close();
            return false;
        }
        std::lock_guard guard(m_infoLock);
        m_serverFingerprint = fingerprint;
    }

    m_events.UpdateTask(kConnectingTask, 4);
    NextTransactionId();  // the handshake takes id 1
    if (SendData(kHandshake) != long(sizeof kHandshake)) return false;

    m_events.UpdateTask(kConnectingTask, 4);
    if (!ReceiveHandshakeReply()) {
        // Something listens there, but not a Hotline server, or not one that answers.
        if (!m_closing)
            m_events.Alert("Error",
                           "Could not connect to " + Where(ServerAddress(), ServerPort()) +
                               ": the server did not answer the Hotline handshake.",
                           kit::AlertKind::Stop, hl::AlertReason::CannotConnect);
        return false;
    }

    m_events.RemoveTask(kConnectingTask);
    return true;
}

bool HotlineClient::ReceiveHandshakeReply()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kHandshakeTimeout;
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(1),
                        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    hl::Bytes held(kHandshakeReplySize);
    for (;;) {
        if (Clock::now() >= deadline) return false;
        held.resize(kHandshakeReplySize);
        if (ReceiveData(held.data(), held.size(), left()) != long(held.size())) return false;
        // Whatever the server answers is accepted; only its length matters. But phxd writes
        // its broadcasts (a user leaving, an admin message) to every connection, also to one
        // whose handshake it has not answered yet: taken for the answer, such a push would
        // leave the stream off by its remaining bytes and the login reply never found. A
        // push starts with flags 0, reply flag 0 and a type; "TRTP" never does. Nothing in
        // it concerns a user who is not logged in yet, so it is read past.
        const bool push = held[0] == 0 && held[1] == 0 && (held[2] != 0 || held[3] != 0);
        if (!push) return true;
        for (;;) {
            const hl::TransactionCutter::Cut cut = hl::TransactionCutter::First(held);
            if (cut.kind == hl::TransactionCutter::Cut::Kind::Whole) break;
            if (cut.kind == hl::TransactionCutter::Cut::Kind::Oversized || cut.size > kMaxEarlyPush)
                return false;
            const size_t had = held.size();
            held.resize(cut.size);
            if (ReceiveData(held.data() + had, cut.size - had, left()) != long(cut.size - had))
                return false;
        }
    }
}

bool HotlineClient::OpenConnection(kit::NetEndpoint& endpoint, const std::string& address,
                                   uint16_t port, const Route& route)
{
    if (route.socks5) {
        const auto result = hl::Socks5Connector::Connect(endpoint, route.firewall, address, port,
                                                         hl::Socks5Connector::Role::Control);
        if (!result.ok) {
            if (!m_closing) m_events.ToApplication(result.Alert());
            if (result.mustClose) Close();
            return false;
        }
    } else if (!endpoint.Connect(address, port, kConnectTimeout)) {
        PostConnectFailure(endpoint);
        return false;
    }
    if (!m_useTls) return true;
    m_events.UpdateTask(kConnectingTask, 2);
    if (endpoint.StartTls(address, kConnectTimeout)) return true;
    m_trust.ReportHandshakeFailure(endpoint, address, port, kConnectTimeout);
    endpoint.Close();  // a refused handshake hangs up at once
    return false;
}

std::shared_ptr<kit::NetEndpoint> HotlineClient::RenewEndpoint()
{
    std::lock_guard guard(m_endpointLock);
    // Close sets m_closing before it looks for the endpoint to close, so one of the two sees
    // the other.
    if (m_closing) return nullptr;
    m_endpoint = std::make_shared<kit::NetEndpoint>();
    return m_endpoint;
}

// --- Login ---

void HotlineClient::OnLoginCommand(const hl::LoginRequest& request)
{
    // Nothing to log in to once the connection is gone (closed, or never opened).
    if (!Endpoint()) return;
    m_users.SetAgreeByItself(request.agreeByItself);
    const bool sent = m_session.Login(request);
    if (!sent) {
        // Nothing useful can happen on a connection whose login never went out.
        Close();
        m_closing = false;
        m_events.ToApplication(kit::Message(MSG_CONNECTION_ENDED));
        return;
    }
    m_connected = true;
    StartThread();
}

void HotlineClient::StartThread()
{
    std::lock_guard guard(m_threadLock);
    if (m_receiveThread.joinable()) {
        // One receive loop per connection; a loop that has ended is collected here.
        if (m_receiveRunning) return;
        m_receiveThread.join();
    }
    m_receiveRunning = true;
    m_receiveThread = std::thread([this] {
        m_receiveThreadId = std::this_thread::get_id();
        NameThisThread("ReceiveThread");
        ListenToServer();
        m_receiveThreadId = std::thread::id();
    });
}

// --- Close ---

void HotlineClient::Close()
{
    m_events.ToTaskWindow(kit::Message(MSG_TASK_REMOVE_ALL));
    m_users.RemoveAllUsers();
    m_preview.Clear();

    m_closing = true;
    m_receiveRunning = false;
    // Wakes the connect and receive threads from any wait on the connection.
    if (const auto endpoint = Endpoint()) endpoint->Close();
    // ... and a connect that waits for the user's word on a certificate.
    m_trust.WakeUp();

    // The engine's own threads call Close too; they never wait for themselves, and while one
    // of them runs the other has nothing left to do.
    const auto self = std::this_thread::get_id();
    if (self != m_receiveThreadId.load() && self != m_connectThreadId.load()) {
        std::lock_guard guard(m_threadLock);
        if (m_connectThread.joinable()) m_connectThread.join();
        if (m_receiveThread.joinable()) m_receiveThread.join();
    }

    kit::AutoLock lock(m_connectionLock);
    {
        std::lock_guard guard(m_endpointLock);
        m_endpoint.reset();
    }
    m_connected = false;
}
