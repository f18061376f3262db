#include "DemoLobby.h"

#include "DemoSession.h"

#include "engine/TransactionBuilder.h"

#include <algorithm>
#include <cstdio>

namespace demo {

DemoLobby::DemoLobby()
{
    m_residents = {
        {1, 128, 0, "Ada",
         "Ada answers every private message.\rShe has been here since the server began.",
         [](const std::string&, const std::string& text) { return "You said: " + text; }},
        {2, 131, kAway, "Bashful", "Bashful is away (grey in the user list).",
         [](const std::string&, const std::string&) {
             return std::string("I am away from the keyboard and will read this later.");
         }},
        {3, 191, kAdmin, "Admin", "The administrator (red in the user list).",
         [](const std::string& from, const std::string&) {
             return "Thanks, " + from +
                    ". This server lives on your own machine: everything here is gone when "
                    "the program ends.";
         }},
    };
}

const DemoLobby::Resident* DemoLobby::FindResident(uint16_t sock) const
{
    for (const Resident& r : m_residents) {
        if (r.sock == sock) return &r;
    }
    return nullptr;
}

uint16_t DemoLobby::Join(const std::shared_ptr<DemoSession>& session)
{
    std::lock_guard guard(m_lock);
    m_sessions.push_back(session);
    return m_nextSock++;
}

void DemoLobby::Leave(const DemoSession* session)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_sessions, [session](const auto& s) { return s.get() == session; });
}

std::vector<std::shared_ptr<DemoSession>> DemoLobby::Everyone() const
{
    std::lock_guard guard(m_lock);
    return m_sessions;
}

std::shared_ptr<DemoSession> DemoLobby::Find(uint16_t sock) const
{
    std::lock_guard guard(m_lock);
    for (const auto& s : m_sessions) {
        if (s->Sock() == sock && s->LoggedIn()) return s;
    }
    return nullptr;
}

void DemoLobby::Broadcast(const hl::TransactionBuilder& transaction, const DemoSession* except)
{
    for (const auto& s : Everyone()) {
        if (s.get() != except && s->LoggedIn()) s->Send(transaction);
    }
}

std::string DemoLobby::ChatLine(const std::string& nick, const std::string& text)
{
    char head[32];
    std::snprintf(head, sizeof head, "\r%13.13s:  ", nick.c_str());
    return head + text;
}

}  // namespace demo
