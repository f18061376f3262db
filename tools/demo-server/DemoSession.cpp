#include "DemoSession.h"

#include "DemoSite.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace demo {

namespace {

constexpr uint16_t kServerVersion = 190;
constexpr std::chrono::seconds kHandshakeLimit{10};
// How long one read waits before the loop looks whether the connection is still open.
constexpr std::chrono::seconds kReadPass{1};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

DemoSession::DemoSession(std::unique_ptr<DemoConnection> connection, DemoSite& site)
    : m_connection(std::move(connection)), m_site(site)
{
}

void DemoSession::Run()
{
    if (!m_connection->Handshake(kHandshakeLimit)) return;
    m_sock = m_site.lobby.Join(shared_from_this());
    std::printf("client %u connected\n", unsigned(m_sock));
    while (m_connection->IsOpen()) {
        if (auto t = m_connection->Read(kReadPass)) Handle(*t);
    }
    m_site.lobby.Leave(this);
    if (m_loggedIn) {
        m_site.lobby.Broadcast(
            DemoConnection::Unsolicited(hl::TRAN_USER_LEAVE).AddInt16(hl::FIELD_USER_ID, m_sock));
    }
    std::printf("client %u left\n", unsigned(m_sock));
}

bool DemoSession::Send(const hl::TransactionBuilder& transaction)
{
    return m_connection->Send(transaction);
}

std::string DemoSession::Address()
{
    return m_connection->PeerAddress();
}

std::string DemoSession::Nick() const
{
    std::lock_guard guard(m_stateLock);
    return m_nick;
}

uint16_t DemoSession::Icon() const
{
    std::lock_guard guard(m_stateLock);
    return m_icon;
}

hl::TransactionBuilder DemoSession::Reply(const Transaction& t)
{
    return DemoConnection::Reply(t.Id());
}

void DemoSession::Refuse(const Transaction& t, const std::string& text)
{
    Send(DemoConnection::Reply(t.Id(), 1).AddText(hl::FIELD_ERROR_TEXT, text));
}

void DemoSession::Answer(const Transaction& t, const std::string& refused)
{
    if (refused.empty()) {
        Send(Reply(t));
    } else {
        Refuse(t, refused);
    }
}

void DemoSession::Handle(const Transaction& t)
{
    const hl::FieldList fields = t.Fields();
    if (t.header.typeWord == hl::TYPEWORD_KOBALTRINE_MODE) {
        if (m_site.extended) {
            Send(hl::TransactionBuilder(hl::TYPEWORD_KOBALTRINE_MODE, t.Id()));
        } else {
            Send(DemoConnection::Reply(t.Id(), 1));
        }
        return;
    }
    if (!m_loggedIn && t.Type() != hl::TRAN_LOGIN) return Refuse(t, "Log in first.");
    using Handler = void (DemoSession::*)(const Transaction&, const hl::FieldList&);
    static const std::map<uint16_t, Handler> kHandlers = {
        {hl::TRAN_LOGIN, &DemoSession::Login},
        {hl::TRAN_USER_LIST, &DemoSession::UserList},
        {hl::TRAN_CHAT_SEND, &DemoSession::Chat},
        {hl::TRAN_MESSAGE_SEND, &DemoSession::Message},
        {hl::TRAN_USER_GET_INFO, &DemoSession::UserInfo},
        {hl::TRAN_USER_CHANGE, &DemoSession::Change},
        {hl::TRAN_AGREED, &DemoSession::Change},
        {hl::TRAN_KEEP_ALIVE, &DemoSession::Acknowledge},
        {hl::TRAN_USER_KICK, &DemoSession::Unavailable},
        {hl::TRAN_CHAT_CREATE, &DemoSession::Unavailable},
        {hl::TRAN_CHAT_INVITE, &DemoSession::Unavailable},
        {hl::TRAN_CHAT_JOIN, &DemoSession::Unavailable},
        {hl::TRAN_FILE_LIST, &DemoSession::FileList},
        {hl::TRAN_FILE_GET, &DemoSession::FileGet},
        {hl::TRAN_FILE_PUT, &DemoSession::FilePut},
        {hl::TRAN_FILE_INFO, &DemoSession::FileInfo},
        {hl::TRAN_MAKE_FOLDER, &DemoSession::FileChange},
        {hl::TRAN_FILE_DELETE, &DemoSession::FileChange},
        {hl::TRAN_FILE_MOVE, &DemoSession::FileChange},
        {hl::TRAN_NEWS_GET_FILE, &DemoSession::FlatNews},
        {hl::TRAN_NEWS_POST, &DemoSession::PostFlatNews},
        {hl::TRAN_NEWS_DIR_LIST, &DemoSession::NewsList},
        {hl::TRAN_NEWS_CATEGORY, &DemoSession::NewsArticles},
        {hl::TRAN_NEWS_GET_ARTICLE, &DemoSession::NewsArticle},
        {hl::TRAN_NEWS_POST_THREAD, &DemoSession::NewsPost},
        {hl::TRAN_NEWS_DELETE_THREAD, &DemoSession::NewsChange},
        {hl::TRAN_NEWS_DELETE_CATEGORY, &DemoSession::NewsChange},
        {hl::TRAN_NEWS_CREATE_FOLDER, &DemoSession::NewsChange},
        {hl::TRAN_NEWS_CREATE_CATEGORY, &DemoSession::NewsChange},
    };
    const auto handler = kHandlers.find(t.Type());
    if (handler == kHandlers.end()) return Refuse(t, "The demo server does not do that.");
    (this->*handler->second)(t, fields);
}

void DemoSession::Acknowledge(const Transaction& t, const hl::FieldList&)
{
    Send(Reply(t));
}

void DemoSession::Unavailable(const Transaction& t, const hl::FieldList&)
{
    if (t.Type() == hl::TRAN_USER_KICK) {
        return Refuse(t, "Nobody is disconnected from the demo server.");
    }
    Refuse(t, "The demo server has no private chat rooms.");
}

void DemoSession::Login(const Transaction& t, const hl::FieldList& fields)
{
    if (m_loggedIn) return Refuse(t, "You are logged in already.");
    {
        std::lock_guard guard(m_stateLock);
        if (fields.Has(hl::FIELD_NICK) && !fields.Text(hl::FIELD_NICK).empty()) {
            m_nick = fields.Text(hl::FIELD_NICK).substr(0, hl::kMaxNickLength);
        }
        m_icon = uint16_t(fields.Integer(hl::FIELD_ICON, 128));
    }
    Send(Reply(t)
             .AddInt16(hl::FIELD_VERSION, kServerVersion)
             .AddText(hl::FIELD_SERVER_NAME, m_site.name));
    Send(DemoConnection::Unsolicited(hl::TRAN_AGREEMENT).AddText(hl::FIELD_DATA, m_site.agreement));
    m_loggedIn = true;
    const std::string nick = Nick();
    std::printf("client %u logged in as %s\n", unsigned(m_sock), nick.c_str());
    m_site.lobby.Broadcast(Announcement(), this);
    const auto& ada = m_site.lobby.Residents().front();
    m_site.lobby.Broadcast(
        DemoConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
            .AddText(hl::FIELD_DATA, DemoLobby::ChatLine(ada.nick, "Welcome, " + nick +
                                                                       "! Say hello, or send "
                                                                       "me a message.")));
}

hl::TransactionBuilder DemoSession::Announcement() const
{
    return DemoConnection::Unsolicited(hl::TRAN_USER_CHANGED)
        .AddInt16(hl::FIELD_USER_ID, m_sock)
        .AddInt16(hl::FIELD_ICON, Icon())
        .AddInt16(hl::FIELD_USER_FLAGS, 0)
        .AddText(hl::FIELD_NICK, Nick());
}

void DemoSession::UserList(const Transaction& t, const hl::FieldList&)
{
    auto reply = Reply(t);
    for (const auto& r : m_site.lobby.Residents()) {
        reply.AddBytes(hl::FIELD_USER_ENTRY,
                       DemoConnection::UserEntry(r.sock, r.icon, r.flags, r.nick));
    }
    for (const auto& s : m_site.lobby.Everyone()) {
        if (!s->LoggedIn()) continue;
        reply.AddBytes(hl::FIELD_USER_ENTRY,
                       DemoConnection::UserEntry(s->Sock(), s->Icon(), 0, s->Nick()));
    }
    Send(reply);
}

void DemoSession::Chat(const Transaction& t, const hl::FieldList& fields)
{
    if (fields.Integer(hl::FIELD_CHAT_REF, 0) != 0) {
        return Refuse(t, "The demo server has no private chat rooms.");
    }
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (fields.Integer(hl::FIELD_CHAT_OPTIONS, 0) == hl::kChatOptionEmote) {
        // An action line, written out as servers write them, with who did it.
        m_site.lobby.Broadcast(DemoConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                   .AddText(hl::FIELD_DATA, "\r *** " + Nick() + " " + text)
                                   .AddInt16(hl::FIELD_CHAT_OPTIONS, hl::kChatOptionEmote)
                                   .AddInt16(hl::FIELD_USER_ID, Sock())
                                   .AddText(hl::FIELD_NICK, Nick()));
        return;
    }
    m_site.lobby.Broadcast(DemoConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                               .AddText(hl::FIELD_DATA, DemoLobby::ChatLine(Nick(), text)));
    ResidentsAnswerChat(text);
}

void DemoSession::ResidentsAnswerChat(const std::string& text)
{
    // A resident named in the line answers it; a question nobody is named in goes to Ada.
    const std::string said = Lower(text);
    const auto& residents = m_site.lobby.Residents();
    const DemoLobby::Resident* who = nullptr;
    for (const auto& r : residents) {
        if (said.find(Lower(r.nick)) != std::string::npos) {
            who = &r;
            break;
        }
    }
    const bool question = !said.empty() && said.back() == '?';
    if (!who && !question && said.find("hello") == std::string::npos) return;
    if (!who) who = &residents.front();
    std::string answer;
    if (who->flags & DemoLobby::kAway) {
        answer = "(away)";
    } else if (who->flags & DemoLobby::kAdmin) {
        answer = "Files, news and messages all work here, " + Nick() + ". Try them!";
    } else {
        answer = "Hello, " + Nick() + ". Double-click my name to send me a message.";
    }
    m_site.lobby.Broadcast(DemoConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                               .AddText(hl::FIELD_DATA, DemoLobby::ChatLine(who->nick, answer)));
}

void DemoSession::Message(const Transaction& t, const hl::FieldList& fields)
{
    const auto to = uint16_t(fields.Integer(hl::FIELD_USER_ID, 0));
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (const DemoLobby::Resident* r = m_site.lobby.FindResident(to)) {
        Send(Reply(t));
        Send(DemoConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                 .AddInt16(hl::FIELD_USER_ID, r->sock)
                 .AddText(hl::FIELD_NICK, r->nick)
                 .AddText(hl::FIELD_DATA, r->answer(Nick(), text)));
        return;
    }
    const auto other = m_site.lobby.Find(to);
    if (!other) return Refuse(t, "That user has left.");
    Send(Reply(t));
    other->Send(DemoConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                    .AddInt16(hl::FIELD_USER_ID, m_sock)
                    .AddText(hl::FIELD_NICK, Nick())
                    .AddText(hl::FIELD_DATA, text));
}

void DemoSession::UserInfo(const Transaction& t, const hl::FieldList& fields)
{
    const auto who = uint16_t(fields.Integer(hl::FIELD_USER_ID, 0));
    if (const DemoLobby::Resident* r = m_site.lobby.FindResident(who)) {
        Send(Reply(t).AddText(hl::FIELD_NICK, r->nick).AddText(hl::FIELD_DATA, r->info));
        return;
    }
    const auto other = m_site.lobby.Find(who);
    if (!other) return Refuse(t, "That user has left.");
    const std::string info = "Nick: " + other->Nick() + "\rIcon: " + std::to_string(other->Icon()) +
                             "\rAddress: " + other->Address();
    Send(Reply(t).AddText(hl::FIELD_NICK, other->Nick()).AddText(hl::FIELD_DATA, info));
}

void DemoSession::Change(const Transaction& t, const hl::FieldList& fields)
{
    {
        std::lock_guard guard(m_stateLock);
        if (fields.Has(hl::FIELD_NICK) && !fields.Text(hl::FIELD_NICK).empty()) {
            m_nick = fields.Text(hl::FIELD_NICK).substr(0, hl::kMaxNickLength);
        }
        if (fields.Has(hl::FIELD_ICON)) m_icon = uint16_t(fields.Integer(hl::FIELD_ICON));
    }
    Send(Reply(t));
    // Everyone sees the change, the one who made it too, as on real servers.
    m_site.lobby.Broadcast(Announcement());
}

}  // namespace demo
