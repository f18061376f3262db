#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hl {
class TransactionBuilder;
}

namespace demo {

class DemoSession;

// Who is on the demo server: the resident users, who are always there and answer what is
// said to them, and the sessions of the connected clients.
class DemoLobby {
public:
    static constexpr uint16_t kAway = 1;   // user flags: grey in the user list
    static constexpr uint16_t kAdmin = 2;  // red

    struct Resident {
        uint16_t sock;
        uint16_t icon;
        uint16_t flags;
        std::string nick;
        std::string info;
        // What the resident answers to a private message from `from`.
        std::function<std::string(const std::string& from, const std::string& text)> answer;
    };

    DemoLobby();

    const std::vector<Resident>& Residents() const { return m_residents; }
    const Resident* FindResident(uint16_t sock) const;

    // Takes a session in and gives it its user id.
    uint16_t Join(const std::shared_ptr<DemoSession>& session);
    void Leave(const DemoSession* session);
    std::vector<std::shared_ptr<DemoSession>> Everyone() const;
    std::shared_ptr<DemoSession> Find(uint16_t sock) const;

    // Sends to every logged-in session but `except`.
    void Broadcast(const hl::TransactionBuilder& transaction, const DemoSession* except = nullptr);
    // A public chat line as servers lay it out: a line break, the nick right-aligned in 13
    // columns, a colon and two spaces, then the text.
    static std::string ChatLine(const std::string& nick, const std::string& text);

private:
    std::vector<Resident> m_residents;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<DemoSession>> m_sessions;
    uint16_t m_nextSock = 10;
};

}  // namespace demo
