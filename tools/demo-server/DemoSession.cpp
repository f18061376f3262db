#include "DemoSession.h"

#include "DemoSite.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace demo {

using kobtest::FakeHotlineConnection;

namespace {

constexpr uint16_t kServerVersion = 190;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

DemoSession::DemoSession(std::unique_ptr<FakeHotlineConnection> connection, DemoSite& site)
    : m_connection(std::move(connection)), m_site(site)
{
}

void DemoSession::Run()
{
    const auto handshake = m_connection->ReadHandshake();
    if (!handshake || !std::equal(handshake->begin(), handshake->begin() + 8,
                                  FakeHotlineConnection::kHandshakeRequest.begin())) {
        return;
    }
    m_connection->AnswerHandshake();
    m_sock = m_site.lobby.Join(shared_from_this());
    std::printf("client %u connected\n", unsigned(m_sock));
    while (m_connection->IsOpen()) {
        if (auto t = m_connection->ReadTransaction(std::chrono::milliseconds(1000))) Handle(*t);
    }
    m_site.lobby.Leave(this);
    if (m_loggedIn) {
        m_site.lobby.Broadcast(FakeHotlineConnection::Unsolicited(hl::TRAN_USER_LEAVE)
                                   .AddInt16(hl::FIELD_USER_ID, m_sock));
    }
    std::printf("client %u left\n", unsigned(m_sock));
}

bool DemoSession::Send(const kobtest::WireBuilder& transaction)
{
    std::lock_guard guard(m_sendLock);
    return m_connection->Send(transaction);
}

std::string DemoSession::Address()
{
    return m_connection->Endpoint().PeerAddress();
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

kobtest::WireBuilder DemoSession::Reply(const Transaction& t)
{
    return FakeHotlineConnection::Reply(t.Id());
}

void DemoSession::Refuse(const Transaction& t, const std::string& text)
{
    Send(FakeHotlineConnection::Reply(t.Id(), 1).AddText(hl::FIELD_ERROR_TEXT, text));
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
    const kobtest::WireFields fields = t.Fields();
    if (t.header.typeWord == hl::TYPEWORD_KOBALTRINE_MODE) {
        if (m_site.extended) {
            Send(kobtest::WireBuilder(hl::TYPEWORD_KOBALTRINE_MODE, t.Id()));
        } else {
            Send(FakeHotlineConnection::Reply(t.Id(), 1));
        }
        return;
    }
    if (!m_loggedIn && t.Type() != hl::TRAN_LOGIN) return Refuse(t, "Log in first.");
    switch (t.Type()) {
        case hl::TRAN_LOGIN:
            return Login(t, fields);
        case hl::TRAN_USER_LIST:
            return UserList(t);
        case hl::TRAN_CHAT_SEND:
            return Chat(t, fields);
        case hl::TRAN_MESSAGE_SEND:
            return Message(t, fields);
        case hl::TRAN_USER_GET_INFO:
            return UserInfo(t, fields);
        case hl::TRAN_USER_CHANGE:
            return Change(t, fields);
        case hl::TRAN_USER_KICK:
            return Refuse(t, "Nobody is disconnected from the demo server.");
        case hl::TRAN_CHAT_CREATE:
        case hl::TRAN_CHAT_INVITE:
        case hl::TRAN_CHAT_JOIN:
            return Refuse(t, "The demo server has no private chat rooms.");
        case hl::TRAN_FILE_LIST:
            return FileList(t, fields);
        case hl::TRAN_FILE_GET:
            return FileGet(t, fields);
        case hl::TRAN_FILE_PUT:
            return FilePut(t, fields);
        case hl::TRAN_FILE_INFO:
            return FileInfo(t, fields);
        case hl::TRAN_MAKE_FOLDER:
        case hl::TRAN_FILE_DELETE:
        case hl::TRAN_FILE_MOVE:
            return FileChange(t, fields);
        case hl::TRAN_NEWS_GET_FILE:
            return FlatNews(t);
        case hl::TRAN_NEWS_POST:
            return PostFlatNews(t, fields);
        case hl::TRAN_NEWS_DIR_LIST:
            return NewsList(t, fields);
        case hl::TRAN_NEWS_CATEGORY:
            return NewsArticles(t, fields);
        case hl::TRAN_NEWS_GET_ARTICLE:
            return NewsArticle(t, fields);
        case hl::TRAN_NEWS_POST_THREAD:
            return NewsPost(t, fields);
        case hl::TRAN_NEWS_DELETE_THREAD:
        case hl::TRAN_NEWS_DELETE_CATEGORY:
        case hl::TRAN_NEWS_CREATE_FOLDER:
        case hl::TRAN_NEWS_CREATE_CATEGORY:
            return NewsChange(t, fields);
        default:
            return Refuse(t, "The demo server does not do that.");
    }
}

void DemoSession::Login(const Transaction& t, const kobtest::WireFields& fields)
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
    Send(FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT)
             .AddText(hl::FIELD_DATA, m_site.agreement));
    m_loggedIn = true;
    const std::string nick = Nick();
    std::printf("client %u logged in as %s\n", unsigned(m_sock), nick.c_str());
    m_site.lobby.Broadcast(Announcement(), this);
    const auto& ada = m_site.lobby.Residents().front();
    m_site.lobby.Broadcast(
        FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
            .AddText(hl::FIELD_DATA, DemoLobby::ChatLine(ada.nick, "Welcome, " + nick +
                                                                       "! Say hello, or send "
                                                                       "me a message.")));
}

kobtest::WireBuilder DemoSession::Announcement() const
{
    return FakeHotlineConnection::Unsolicited(hl::TRAN_USER_CHANGED)
        .AddInt16(hl::FIELD_USER_ID, m_sock)
        .AddInt16(hl::FIELD_ICON, Icon())
        .AddInt16(hl::FIELD_USER_FLAGS, 0)
        .AddText(hl::FIELD_NICK, Nick());
}

void DemoSession::UserList(const Transaction& t)
{
    auto reply = Reply(t);
    for (const auto& r : m_site.lobby.Residents()) {
        reply.AddBytes(hl::FIELD_USER_ENTRY,
                       FakeHotlineConnection::UserEntry(r.sock, r.icon, r.flags, r.nick));
    }
    for (const auto& s : m_site.lobby.Everyone()) {
        if (!s->LoggedIn()) continue;
        reply.AddBytes(hl::FIELD_USER_ENTRY,
                       FakeHotlineConnection::UserEntry(s->Sock(), s->Icon(), 0, s->Nick()));
    }
    Send(reply);
}

void DemoSession::Chat(const Transaction& t, const kobtest::WireFields& fields)
{
    if (fields.Integer(hl::FIELD_CHAT_REF, 0) != 0) {
        return Refuse(t, "The demo server has no private chat rooms.");
    }
    const std::string text = fields.Text(hl::FIELD_DATA);
    m_site.lobby.Broadcast(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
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
    m_site.lobby.Broadcast(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                               .AddText(hl::FIELD_DATA, DemoLobby::ChatLine(who->nick, answer)));
}

void DemoSession::Message(const Transaction& t, const kobtest::WireFields& fields)
{
    const auto to = uint16_t(fields.Integer(hl::FIELD_USER_ID, 0));
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (const DemoLobby::Resident* r = m_site.lobby.FindResident(to)) {
        Send(Reply(t));
        Send(FakeHotlineConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                 .AddInt16(hl::FIELD_USER_ID, r->sock)
                 .AddText(hl::FIELD_NICK, r->nick)
                 .AddText(hl::FIELD_DATA, r->answer(Nick(), text)));
        return;
    }
    const auto other = m_site.lobby.Find(to);
    if (!other) return Refuse(t, "That user has left.");
    Send(Reply(t));
    other->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                    .AddInt16(hl::FIELD_USER_ID, m_sock)
                    .AddText(hl::FIELD_NICK, Nick())
                    .AddText(hl::FIELD_DATA, text));
}

void DemoSession::UserInfo(const Transaction& t, const kobtest::WireFields& fields)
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

void DemoSession::Change(const Transaction& t, const kobtest::WireFields& fields)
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
