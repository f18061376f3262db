// A tiny Hotline server on loopback for trying the clients by hand: a few resident users who
// answer private messages, chat echoed to everyone, an agreement, user information, nick and
// icon changes, threaded and flat news, and a folder tree (nested folders, every file kind, an
// upload target, a refused folder and a folder of 20,000 files) that listings, folder creation,
// moves and deletion change, and accounts an administrator edits (a login that names one needs
// its password and gets its rights). Transfers are granted but not served, unless --transfers (or a
// quirk of real servers, one switch each) is given: then they run on the port + 1. It keeps
// nothing and checks no password.

#include "FakeAccounts.h"
#include "FakeFileTree.h"
#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"
#include "FakeLyingServer.h"
#include "FakeNewsBoard.h"
#include "FakeTransferService.h"
#include "OutOfOrderReplies.h"
#include "TestCertificate.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;

namespace {

struct Options {
    uint16_t port = 5500;
    std::string name = "Kobaltrine Fake Server";
    std::string agreement =
        "Welcome to the fake server.\rIt lives on this machine only and forgets everything.";
    bool extended = false;
    size_t chatFlood = 0;  // chat lines without their leading break, sent after each login
    std::optional<kobtest::PushKind> pushFlood;  // pushes of this kind after each login
    size_t pushCount = 0;
    std::optional<int> dropAfterLogin;     // every connection is closed this many ms after login
    std::optional<size_t> holdFolderItem;  // a folder upload stops answering at this item
    uint16_t version = 190;                // above 150: threaded news
    bool transfers = false;                // serve transfers on the port + 1
    kobtest::FakeTransferQuirks quirks;
    bool accountList = true;       // answer the account list request (348)
    bool refuseKeepAlive = false;  // answer 500 with an error, as servers that do not know it
    bool outOfOrder = false;       // hold replies until the client goes quiet, then newest first
    bool tls = false;              // TLS on both ports, with a certificate made at start
};

struct Resident {
    uint16_t sock;
    uint16_t icon;
    uint16_t color;
    const char* nick;
    const char* info;
};

constexpr Resident kResidents[] = {
    {1, 128, 0, "Ada", "Ada answers every message.\rShe has been here since the server began."},
    {2, 131, 1, "Bashful", "Bashful is away (grey in the user list)."},
    {3, 191, 2, "Admin", "The administrator (red in the user list)."},
    {4, 134, 4, "Quiet", "Quiet takes no private messages (flag 4)."},
    {5, 140, 12, "Hermit",
     "Hermit takes neither private messages nor private chat (flags 4 and 8)."},
};

class Session;

// Everyone connected, shared by the session threads.
class Lobby {
public:
    uint16_t Join(const std::shared_ptr<Session>& session)
    {
        std::lock_guard guard(m_lock);
        m_sessions.push_back(session);
        return m_nextSock++;
    }
    void Leave(const Session* session)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_sessions, [session](const auto& s) { return s.get() == session; });
    }
    std::vector<std::shared_ptr<Session>> Everyone()
    {
        std::lock_guard guard(m_lock);
        return m_sessions;
    }
    // Shared by everyone, as a server's files are.
    kobtest::FakeFileTree& Files() { return m_files; }

    kobtest::FakeNewsBoard news;
    kobtest::FakeAccounts accounts;
    // Downloads and uploads when the server serves them; null otherwise.
    std::unique_ptr<kobtest::FakeTransferService> transfers;

private:
    std::mutex m_lock;
    std::vector<std::shared_ptr<Session>> m_sessions;
    uint16_t m_nextSock = 10;
    kobtest::FakeFileTree m_files{kobtest::FakeFileTree::Demo(20000)};
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::unique_ptr<FakeHotlineConnection> connection, Lobby& lobby, const Options& options)
        : m_connection(std::move(connection)), m_lobby(lobby), m_options(options)
    {
    }

    void Run()
    {
        const auto handshake = m_connection->ReadHandshake();
        if (!handshake || !std::equal(handshake->begin(), handshake->begin() + 8,
                                      FakeHotlineConnection::kHandshakeRequest.begin())) {
            return;
        }
        m_connection->AnswerHandshake();
        m_sock = m_lobby.Join(shared_from_this());
        std::printf("client %u connected\n", unsigned(m_sock));
        while (m_connection->IsOpen()) {
            // Out of order: held replies go once the client has sent nothing for a moment.
            const bool holding = m_options.outOfOrder && HeldReplies() > 0;
            const auto wait = std::chrono::milliseconds(holding ? 100 : 1000);
            if (auto t = m_connection->ReadTransaction(wait)) {
                Handle(*t);
            } else if (holding) {
                std::lock_guard guard(m_sendLock);
                m_held.Flush();
            }
        }
        m_lobby.Leave(this);
        if (m_loggedIn) {
            for (const auto& other : m_lobby.Everyone()) {
                other->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_USER_LEAVE)
                                .AddInt16(hl::FIELD_USER_ID, m_sock));
            }
        }
        std::printf("client %u left\n", unsigned(m_sock));
    }

    bool Send(const kobtest::WireBuilder& builder)
    {
        std::lock_guard guard(m_sendLock);
        if (m_options.outOfOrder && IsReply(builder)) {
            m_held.Hold(builder);
            return true;
        }
        return m_connection->Send(builder);
    }
    size_t HeldReplies()
    {
        std::lock_guard guard(m_sendLock);
        return m_held.Held();
    }
    static bool IsReply(const kobtest::WireBuilder& builder)
    {
        const auto bytes = builder.Build();
        return bytes && bytes->size() > 1 && (*bytes)[1] == 1;
    }

    uint16_t Sock() const { return m_sock; }
    std::string Nick() const
    {
        std::lock_guard guard(m_stateLock);
        return m_nick;
    }
    uint16_t Icon() const
    {
        std::lock_guard guard(m_stateLock);
        return m_icon;
    }
    bool LoggedIn() const { return m_loggedIn; }

private:
    using Transaction = FakeHotlineConnection::Transaction;

    static kobtest::WireBuilder Reply(const Transaction& t, uint32_t error = 0)
    {
        return FakeHotlineConnection::Reply(t.Id(), error);
    }

    void Refuse(const Transaction& t, const char* text)
    {
        Send(Reply(t, 1).AddText(hl::FIELD_ERROR_TEXT, text));
    }

    void Handle(const Transaction& t)
    {
        const kobtest::WireFields fields = t.Fields();
        if (t.header.typeWord == hl::TYPEWORD_KOBALTRINE_MODE) {
            if (m_options.extended) {
                Send(kobtest::WireBuilder(hl::TYPEWORD_KOBALTRINE_MODE, t.Id()));
            } else {
                Send(Reply(t, 1));
            }
            return;
        }
        if (kobtest::FakeNewsBoard::Handles(t.Type())) return News(t);
        if (kobtest::FakeAccounts::Handles(t.Type())) {
            if (auto reply = m_lobby.accounts.Answer(t)) Send(*reply);
            return;
        }
        switch (t.Type()) {
            case hl::TRAN_USER_BROADCAST:
                return Broadcast(t, fields);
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
                return Refuse(t, "You are not allowed to disconnect users.");
            case hl::TRAN_AGREED:
                std::printf("client %u agreed\n", unsigned(m_sock));
                return Change(t, fields);
            case hl::TRAN_KEEP_ALIVE:
                if (m_options.refuseKeepAlive) return Refuse(t, "Unknown request.");
                return void(Send(Reply(t)));
            case hl::TRAN_FILE_GET:
            case hl::TRAN_FILE_PUT:
            case hl::TRAN_FOLDER_PUT:
                if (m_lobby.transfers) return Transfer(t, fields);
                [[fallthrough]];
            default:
                if (m_lobby.Files().Serve(t, m_options.extended,
                                          [this](const auto& reply) { Send(reply); }))
                    return;
                return Refuse(t, "The fake server does not do that.");
        }
    }

    void Transfer(const Transaction& t, const kobtest::WireFields& fields)
    {
        const auto outcome =
            m_lobby.transfers->Serve(t, [this](const kobtest::WireBuilder& b) { return Send(b); });
        std::printf("client %u %s %s: %s\n", unsigned(m_sock),
                    t.Type() == hl::TRAN_FILE_GET   ? "downloads"
                    : t.Type() == hl::TRAN_FILE_PUT ? "uploads"
                                                    : "uploads the folder",
                    fields.Text(hl::FIELD_FILE_NAME).c_str(),
                    outcome.served     ? "served"
                    : outcome.answered ? "refused"
                                       : "left unanswered");
        if (outcome.served) ListUploaded(fields, outcome);
    }

    // What an upload brought shows in the listings from now on, as on a real server.
    void ListUploaded(const kobtest::WireFields& fields,
                      const kobtest::FakeTransferService::Outcome& outcome)
    {
        const std::vector<std::string> folder = kobtest::PathOf(fields, hl::FIELD_FILE_PATH);
        const auto now = uint32_t(std::time(nullptr));
        const auto file = [&](const std::string& name, const std::string& held,
                              const std::string& type, const std::string& creator) {
            kobtest::FakeFileTree::Node node;
            node.name = name;
            node.type = type.size() == 4 ? type : "????";
            node.creator = creator.size() == 4 ? creator : "????";
            node.size = uint32_t(m_lobby.transfers->File(held).value_or(std::string()).size());
            node.modified = now;
            return node;
        };
        if (const auto& up = outcome.upload; up && up->complete) {
            const std::string name = fields.Text(hl::FIELD_FILE_NAME);
            m_lobby.Files().PutUploaded(folder, file(name, name, up->type, up->creator));
        }
        if (const auto& up = outcome.folderUpload) {
            for (const std::string& item : up->items) {
                // "Folder/sub/name", a folder's ending in "/".
                std::vector<std::string> levels = folder;
                size_t from = 0;
                for (size_t cut; (cut = item.find('/', from)) != std::string::npos; from = cut + 1)
                    levels.push_back(item.substr(from, cut - from));
                if (from == item.size()) {
                    const std::string name = levels.back();
                    levels.pop_back();
                    kobtest::FakeFileTree::Node made;
                    made.name = name;
                    m_lobby.Files().PutUploaded(levels, std::move(made));
                } else if (up->sent.count(item) ||
                           up->skipped.end() !=
                               std::find(up->skipped.begin(), up->skipped.end(), item)) {
                    m_lobby.Files().PutUploaded(levels,
                                                file(item.substr(from), item, "????", "????"));
                }
            }
        }
    }

    void Broadcast(const Transaction& t, const kobtest::WireFields& fields)
    {
        Send(Reply(t));
        for (const auto& s : m_lobby.Everyone()) {
            if (!s->LoggedIn()) continue;
            s->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_BROADCAST)
                        .AddText(hl::FIELD_DATA, fields.Text(hl::FIELD_DATA)));
        }
    }

    void Login(const Transaction& t, const kobtest::WireFields& fields)
    {
        std::string login = fields.Text(hl::FIELD_LOGIN),
                    password = fields.Text(hl::FIELD_PASSWORD);
        for (char& c : login) c = char(~uint8_t(c));
        for (char& c : password) c = char(~uint8_t(c));
        const auto account = m_lobby.accounts.Find(login);
        if (account && account->password != password) return Refuse(t, "Incorrect login.");
        {
            std::lock_guard guard(m_stateLock);
            m_nick = fields.Has(hl::FIELD_NICK) ? fields.Text(hl::FIELD_NICK) : "unnamed";
            m_icon = uint16_t(fields.Integer(hl::FIELD_ICON, 128));
        }
        Send(Reply(t)
                 .AddInt16(hl::FIELD_VERSION, m_options.version)
                 .AddText(hl::FIELD_SERVER_NAME, m_options.name));
        Send(FakeHotlineConnection::Unsolicited(hl::TRAN_AGREEMENT)
                 .AddText(hl::FIELD_DATA, m_options.agreement));
        if (account) {
            kobtest::WireBytes access;
            kobtest::PutU32(access, uint32_t(account->access >> 32));
            kobtest::PutU32(access, uint32_t(account->access));
            Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SELF_INFO)
                     .AddBytes(hl::FIELD_USER_ACCESS, access));
        }
        m_loggedIn = true;
        std::printf("client %u logged in as %s\n", unsigned(m_sock), Nick().c_str());
        AnnounceChange();
        if (m_options.chatFlood > 0) {
            std::lock_guard guard(m_sendLock);
            kobtest::SendChatFlood(*m_connection, m_options.chatFlood);
        }
        if (m_options.pushFlood) {
            std::lock_guard guard(m_sendLock);
            kobtest::SendPushFlood(*m_connection, *m_options.pushFlood, m_options.pushCount);
        }
        if (m_options.dropAfterLogin) {
            // From a thread of its own: this one goes on reading until the close wakes it.
            std::thread([self = shared_from_this(), ms = *m_options.dropAfterLogin] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                std::printf("client %u dropped %d ms after its login\n", unsigned(self->m_sock),
                            ms);
                std::fflush(stdout);
                self->m_connection->Close();
            }).detach();
        }
    }

    void News(const Transaction& t)
    {
        std::optional<std::string> announcement;
        Send(m_lobby.news.Answer(t, Nick(), &announcement));
        if (!announcement) return;
        for (const auto& s : m_lobby.Everyone()) {
            if (!s->LoggedIn()) continue;
            s->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_NEWS_POSTED)
                        .AddText(hl::FIELD_DATA, *announcement));
        }
    }

    void AnnounceChange()
    {
        for (const auto& other : m_lobby.Everyone()) {
            if (other.get() == this || !other->LoggedIn()) continue;
            other->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_USER_CHANGED)
                            .AddInt16(hl::FIELD_USER_ID, m_sock)
                            .AddInt16(hl::FIELD_ICON, Icon())
                            .AddInt16(hl::FIELD_USER_FLAGS, 0)
                            .AddText(hl::FIELD_NICK, Nick()));
        }
    }

    void UserList(const Transaction& t)
    {
        auto reply = Reply(t);
        for (const Resident& r : kResidents) {
            reply.AddBytes(hl::FIELD_USER_ENTRY,
                           FakeHotlineConnection::UserEntry(r.sock, r.icon, r.color, r.nick));
        }
        for (const auto& s : m_lobby.Everyone()) {
            if (!s->LoggedIn() && s.get() != this) continue;
            reply.AddBytes(hl::FIELD_USER_ENTRY,
                           FakeHotlineConnection::UserEntry(s->Sock(), s->Icon(), 0, s->Nick()));
        }
        Send(reply);
    }

    void Chat(const Transaction& t, const kobtest::WireFields& fields)
    {
        const std::string text = fields.Text(hl::FIELD_DATA);
        if (fields.Integer(hl::FIELD_CHAT_REF, 0) != 0) {
            return Refuse(t, "The fake server has no private chats.");
        }
        // An action line goes on with its option and the sender's id; the client writes it as
        // "*** NICK text".
        if (fields.Integer(hl::FIELD_CHAT_OPTIONS, 0) == hl::kChatOptionEmote) {
            for (const auto& s : m_lobby.Everyone()) {
                if (!s->LoggedIn()) continue;
                s->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                            .AddInt16(hl::FIELD_CHAT_OPTIONS, hl::kChatOptionEmote)
                            .AddInt16(hl::FIELD_USER_ID, m_sock)
                            .AddText(hl::FIELD_DATA, text));
            }
            return;
        }
        // The usual layout of a chat line: a line break, the nick right-aligned in 13
        // columns, a colon and two spaces.
        char head[32];
        std::snprintf(head, sizeof head, "\r%13.13s:  ", Nick().c_str());
        for (const auto& s : m_lobby.Everyone()) {
            if (!s->LoggedIn()) continue;
            s->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                        .AddText(hl::FIELD_DATA, head + text));
        }
    }

    void Message(const Transaction& t, const kobtest::WireFields& fields)
    {
        const auto to = uint16_t(fields.Integer(hl::FIELD_USER_ID, 0));
        const std::string text = fields.Text(hl::FIELD_DATA);
        for (const Resident& r : kResidents) {
            if (r.sock != to) continue;
            Send(Reply(t));
            Send(FakeHotlineConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                     .AddInt16(hl::FIELD_USER_ID, r.sock)
                     .AddText(hl::FIELD_NICK, r.nick)
                     .AddText(hl::FIELD_DATA, "You said: " + text));
            return;
        }
        for (const auto& s : m_lobby.Everyone()) {
            if (s->Sock() != to || !s->LoggedIn()) continue;
            Send(Reply(t));
            s->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_MESSAGE_RECEIVED)
                        .AddInt16(hl::FIELD_USER_ID, m_sock)
                        .AddText(hl::FIELD_NICK, Nick())
                        .AddText(hl::FIELD_DATA, text));
            return;
        }
        Refuse(t, "No such user.");
    }

    void UserInfo(const Transaction& t, const kobtest::WireFields& fields)
    {
        const auto who = uint16_t(fields.Integer(hl::FIELD_USER_ID, 0));
        for (const Resident& r : kResidents) {
            if (r.sock != who) continue;
            Send(Reply(t).AddText(hl::FIELD_NICK, r.nick).AddText(hl::FIELD_DATA, r.info));
            return;
        }
        for (const auto& s : m_lobby.Everyone()) {
            if (s->Sock() != who || !s->LoggedIn()) continue;
            const std::string info = "Nick: " + s->Nick() + "\rIcon: " + std::to_string(s->Icon()) +
                                     "\rAddress: 127.0.0.1";
            Send(Reply(t).AddText(hl::FIELD_NICK, s->Nick()).AddText(hl::FIELD_DATA, info));
            return;
        }
        Refuse(t, "No such user.");
    }

    void Change(const Transaction& t, const kobtest::WireFields& fields)
    {
        {
            std::lock_guard guard(m_stateLock);
            if (fields.Has(hl::FIELD_NICK)) m_nick = fields.Text(hl::FIELD_NICK);
            if (fields.Has(hl::FIELD_ICON)) m_icon = uint16_t(fields.Integer(hl::FIELD_ICON));
        }
        Send(Reply(t));
        AnnounceChange();
        // The one who changed sees the change too, as on real servers.
        Send(FakeHotlineConnection::Unsolicited(hl::TRAN_USER_CHANGED)
                 .AddInt16(hl::FIELD_USER_ID, m_sock)
                 .AddInt16(hl::FIELD_ICON, Icon())
                 .AddInt16(hl::FIELD_USER_FLAGS, 0)
                 .AddText(hl::FIELD_NICK, Nick()));
    }

    std::unique_ptr<FakeHotlineConnection> m_connection;
    Lobby& m_lobby;
    const Options& m_options;
    std::mutex m_sendLock;
    kobtest::OutOfOrderReplies m_held{*m_connection};  // under m_sendLock
    mutable std::mutex m_stateLock;
    uint16_t m_sock = 0;
    std::string m_nick;
    uint16_t m_icon = 128;
    std::atomic<bool> m_loggedIn{false};
};

// The demo tree's files up to 16 MiB as the bytes a download sends (the folder of many files
// aside); "partial.bin" is an upload that broke off after its first 5,000 bytes.
void ServeDemoFiles(kobtest::FakeTransferService& transfers)
{
    constexpr uint32_t kLargest = 16u << 20;
    std::function<void(const kobtest::FakeFileTree::Node&)> add =
        [&](const kobtest::FakeFileTree::Node& node) {
            for (const auto& child : node.children) {
                if (child.IsFolder()) {
                    if (child.name != "Large") add(child);
                } else if (child.size <= kLargest) {
                    std::string data(child.size, '\0');
                    for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 131) ^ (i >> 9));
                    if (child.name == "partial.bin") {
                        transfers.AddPartial(child.name, std::move(data));
                    } else {
                        transfers.AddFile(child.name, std::move(data));
                    }
                }
            }
        };
    add(kobtest::FakeFileTree::Demo(0));
}

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: kobaltrine-fake-server [--port PORT] [--name NAME] [--extended] "
                 "[--version N]\n"
                 "                              [--refuse-keepalive] [--tls]\n"
                 "A Hotline server on 127.0.0.1 for trying the clients (default port 5500).\n"
                 "  --port PORT   listen on PORT (transfers are not served without --transfers)\n"
                 "  --name NAME   the server name sent with the login reply\n"
                 "  --extended    answer the mode request as the extended kind\n"
                 "  --version N   the server version of the login reply (default 190;\n"
                 "                150 or lower makes clients use flat news; 150 and later\n"
                 "                wait for 121 after the agreement)\n"
                 "  --refuse-keepalive     answer the keep-alive (500) with an error\n"
                 "  --transfers   serve downloads and uploads on PORT + 1 (files known by name)\n"
                 "  --chat-flood N        after each login, N chat lines without the line break\n"
                 "                        that should begin them\n"
                 "  --push-flood KIND N   after each login, N pushes of a kind: server-messages,\n"
                 "                        messages (from ever new senders), invitations, joins\n"
                 "                        or chat\n"
                 "  --drop-after-login MS close every connection MS ms after its login\n"
                 "  --hold-folder-item N  a folder upload stops answering at its item N (0 the\n"
                 "                        first) until the client gives up (turns --transfers on)\n"
                 "  --no-account-list never answer the account list request (348), as\n"
                 "                servers from before it do not\n"
                 "  --out-of-order  hold replies until the client has been quiet for 0.1 s,\n"
                 "                then send them newest first, as one real server answers\n"
                 "  --tls         speak TLS on PORT and PORT + 1, with a self-signed\n"
                 "                certificate made at start (its fingerprint is printed)\n"
                 "Quirks of real servers (each also turns --transfers on):\n"
                 "  --integer-width N      send the integers of a grant in N bytes (2, 4, 8)\n"
                 "  --whole-length-resume  a resumed download's fork header gives the whole\n"
                 "                         length while only the rest is sent\n"
                 "  --no-file-size         download grants carry no field 207\n"
                 "  --option-means-resume  any field 204 asks to resume; with nothing to go on\n"
                 "                         with, the upload is never answered\n"
                 "  --refuse-existing      an upload of a name the server holds is refused\n"
                 "                         with \"File already exists.\"\n"
                 "  --read-announced-forks an upload is read fork by fork, as many as it\n"
                 "                         announces\n"
                 "  --previews             a download with the preview option (204 = 2)\n"
                 "                         gets the bare data fork\n");
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if (arg == "--extended") {
            options.extended = true;
        } else if (arg == "--out-of-order") {
            options.outOfOrder = true;
        } else if (arg == "--no-account-list") {
            options.accountList = false;
        } else if (arg == "--transfers") {
            options.transfers = true;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--whole-length-resume") {
            options.transfers = options.quirks.wholeLengthOnResume = true;
        } else if (arg == "--no-file-size") {
            options.transfers = true;
            options.quirks.sendFileSize = false;
        } else if (arg == "--option-means-resume") {
            options.transfers = options.quirks.anyOptionMeansResume = true;
        } else if (arg == "--refuse-existing") {
            options.transfers = options.quirks.refuseExisting = true;
        } else if (arg == "--read-announced-forks") {
            options.transfers = options.quirks.readAnnouncedForks = true;
        } else if (arg == "--previews") {
            options.transfers = options.quirks.previews = true;
        } else if (arg == "--integer-width" && i + 1 < argc) {
            const long width = std::strtol(argv[++i], nullptr, 10);
            if (width != 2 && width != 4 && width != 8) {
                Usage(stderr);
                return 2;
            }
            options.transfers = true;
            options.quirks.integerWidth = int(width);
        } else if (arg == "--refuse-keepalive") {
            options.refuseKeepAlive = true;
        } else if (arg == "--port" && i + 1 < argc) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 1 || port > 65535) {
                Usage(stderr);
                return 2;
            }
            options.port = uint16_t(port);
        } else if (arg == "--version" && i + 1 < argc) {
            const long version = std::strtol(argv[++i], nullptr, 10);
            if (version < 0 || version > 65535) {
                Usage(stderr);
                return 2;
            }
            options.version = uint16_t(version);
        } else if (arg == "--name" && i + 1 < argc) {
            options.name = argv[++i];
        } else if (arg == "--chat-flood" && i + 1 < argc) {
            const long count = std::strtol(argv[++i], nullptr, 10);
            if (count < 1 || count > 1000000) {
                Usage(stderr);
                return 2;
            }
            options.chatFlood = size_t(count);
        } else if (arg == "--push-flood" && i + 2 < argc) {
            const std::string kind = argv[++i];
            const long count = std::strtol(argv[++i], nullptr, 10);
            const std::pair<const char*, kobtest::PushKind> kinds[] = {
                {"server-messages", kobtest::PushKind::ServerMessage},
                {"messages", kobtest::PushKind::PrivateMessage},
                {"invitations", kobtest::PushKind::Invitation},
                {"joins", kobtest::PushKind::Join},
                {"chat", kobtest::PushKind::Chat},
            };
            for (const auto& [name, value] : kinds)
                if (kind == name) options.pushFlood = value;
            if (!options.pushFlood || count < 1 || count > 10000000) {
                Usage(stderr);
                return 2;
            }
            options.pushCount = size_t(count);
        } else if (arg == "--drop-after-login" && i + 1 < argc) {
            const long ms = std::strtol(argv[++i], nullptr, 10);
            if (ms < 0 || ms > 3600000) {
                Usage(stderr);
                return 2;
            }
            options.dropAfterLogin = int(ms);
        } else if (arg == "--hold-folder-item" && i + 1 < argc) {
            const long index = std::strtol(argv[++i], nullptr, 10);
            if (index < 0 || index > 1000000) {
                Usage(stderr);
                return 2;
            }
            options.holdFolderItem = size_t(index);
            options.transfers = true;
        } else {
            Usage(stderr);
            return 2;
        }
    }

    FakeHotlineServer server;
    if (!server.Start(options.transfers, options.port)) {
        std::fprintf(stderr, "kobaltrine-fake-server: cannot listen on %s:%u\n",
                     FakeHotlineServer::kAddress, unsigned(options.port));
        return 1;
    }
    if (options.tls) {
        const kit::TlsIdentity identity = TestCertificate::Make();
        std::printf("TLS certificate SHA-256 %s\n", TestCertificate::Fingerprint(identity).c_str());
        server.UseTls(identity);
    }
    std::printf("listening on %s:%u (Ctrl+C ends)\n", FakeHotlineServer::kAddress,
                unsigned(server.Port()));
    std::fflush(stdout);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    Lobby lobby;
    if (!options.accountList)
        lobby.accounts.SetListSupport(kobtest::FakeAccounts::ListSupport::Unanswered);
    if (options.transfers) {
        lobby.transfers = std::make_unique<kobtest::FakeTransferService>(server, options.quirks);
        ServeDemoFiles(*lobby.transfers);
        if (options.holdFolderItem) lobby.transfers->HoldAtItem(*options.holdFolderItem);
    }
    for (;;) {
        auto connection = server.Accept(std::chrono::milliseconds(-1));
        if (!connection) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        auto session = std::make_shared<Session>(std::move(connection), lobby, options);
        std::thread([session] { session->Run(); }).detach();
    }
}
