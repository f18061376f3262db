#pragma once

#include "engine/EngineContext.h"
#include "engine/SessionMessages.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace hl {

class FilesHandler;
class UsersHandler;

// The session on an open connection: the login and its reply (the server's name and version,
// the requests that follow an accepted login), the mode request, the keep-alive and the
// server's own disconnect message. The connection itself is the client's.
class SessionHandler {
public:
    SessionHandler(EngineContext context, UsersHandler& users, FilesHandler& files)
        : m_context(context), m_users(users), m_files(files)
    {
    }

    // A new connection: nothing of the last one's session is kept.
    void Reset();
    // Sends the login (the nick in the server's encoding); false when it could not be sent.
    bool Login(const LoginRequest& request);
    // True once for the reply to the login (it is taken then).
    bool TakeLoginReply(uint32_t id);
    bool AwaitsLoginReply() const { return m_loginId.load() != 0; }
    // The server refused the login: its close that follows says nothing more.
    void LoginRefused();
    bool WasLoginRefused() const { return m_loginRefused.load(); }
    // The login reply without an error: the server's name and version are kept, and the
    // requests that follow a login go out.
    void LoginAccepted(std::span<const uint8_t> transaction);
    // The login's reply read: MSG_LOGGED_IN, then H_SERVER_VERSION_RECEIVED.
    void ReceiveLoginReply() const;

    // The server lists files with their dates once it has answered the mode request.
    bool IsModeReply(uint32_t id) const;
    void ReceiveKobaltrineMode() { m_kobaltrineMode = true; }
    bool IsKobaltrineMode() const { return m_kobaltrineMode.load(); }

    // A keep-alive once `interval` has passed since the last request (lastSend, which it sets).
    void KeepAlive(std::atomic<int64_t>& lastSend);
    // The server refused the keep-alive (500) or left it unanswered: root listings from now on.
    void KeepAliveRefused() { m_keepAliveFallback = true; }

    // The server's disconnect message (111): its text, for the alert before the close.
    void ReceiveServerQuit(std::span<const uint8_t> transaction) const;

    std::string ServerName() const;
    int32_t ServerVersion() const;

private:
    void SendKobaltrineMode();

    EngineContext m_context;
    UsersHandler& m_users;
    FilesHandler& m_files;
    mutable std::mutex m_infoLock;  // the server's name and version
    std::string m_serverName;
    int32_t m_serverVersion = 0;
    std::atomic<bool> m_kobaltrineMode{false};
    std::atomic<uint32_t> m_loginId{0};
    std::atomic<uint32_t> m_modeRequestId{0};
    std::atomic<bool> m_loginRefused{false};
    // The server answered 500 with an error: keep-alives are root listings from then on.
    std::atomic<bool> m_keepAliveFallback{false};
};

}  // namespace hl
