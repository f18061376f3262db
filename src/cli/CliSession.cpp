#include "cli/CliSession.h"

#include "cli/CliEventQueue.h"
#include "cli/CliInterrupt.h"
#include "engine/AccountMessages.h"
#include "engine/AlertReason.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/NewsMessages.h"
#include "engine/RequestMessages.h"
#include "engine/SessionMessages.h"
#include "kit/AlertRequest.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// How often a wait looks up from the queue to notice Ctrl+C.
constexpr std::chrono::milliseconds kSlice{100};

std::string AlertText(const kit::Message& message)
{
    const kit::Alert& alert = kit::AlertOf(message);
    return alert.text.empty() ? alert.title : alert.text;
}

// What an alert that ends a wait means for the exit status.
CliTable::Exit ExitFor(int32_t reason)
{
    using Exit = CliTable::Exit;
    switch (hl::AlertReason(reason)) {
        case hl::AlertReason::CannotConnect:
        case hl::AlertReason::TlsFailed:
        case hl::AlertReason::ProxyFailed:
            return Exit::Connect;
        case hl::AlertReason::CertificateChanged:
            return Exit::Certificate;
        case hl::AlertReason::LoginRefused:
            return Exit::Login;
        case hl::AlertReason::ConnectionLost:
        case hl::AlertReason::ServerQuit:
            return Exit::Lost;
        case hl::AlertReason::ServerRefused:
            return Exit::Refused;
        case hl::AlertReason::NoAnswer:
            return Exit::Timeout;
        case hl::AlertReason::TransferFailed:
            return Exit::Transfer;
        case hl::AlertReason::RequestUnsent:
        case hl::AlertReason::CertificateNotKept:
        case hl::AlertReason::Other:
            break;
    }
    return Exit::Failed;
}

// A request's kind in words, for -v.
std::string TransactionName(int32_t type)
{
    using namespace hl;
    static constexpr std::pair<uint16_t, const char*> kNames[] = {
        {TRAN_NEWS_GET_FILE, "get news"},
        {TRAN_NEWS_POST, "post news"},
        {TRAN_CHAT_SEND, "send chat"},
        {TRAN_LOGIN, "login"},
        {TRAN_MESSAGE_SEND, "send message"},
        {TRAN_USER_KICK, "disconnect user"},
        {TRAN_CHAT_CREATE, "create private chat"},
        {TRAN_CHAT_LEAVE, "leave private chat"},
        {TRAN_AGREED, "agree"},
        {TRAN_FILE_LIST, "list files"},
        {TRAN_FILE_GET, "download file"},
        {TRAN_FILE_PUT, "upload file"},
        {TRAN_FILE_DELETE, "delete file"},
        {TRAN_MAKE_FOLDER, "make folder"},
        {TRAN_FILE_INFO, "get file info"},
        {TRAN_FILE_MOVE, "move file"},
        {TRAN_FOLDER_GET, "download folder"},
        {TRAN_FOLDER_PUT, "upload folder"},
        {TRAN_USER_LIST, "list users"},
        {TRAN_USER_GET_INFO, "get user info"},
        {TRAN_USER_CHANGE, "change nick and icon"},
        {TRAN_ACCOUNT_LIST, "list accounts"},
        {TRAN_ACCOUNT_NEW, "new account"},
        {TRAN_ACCOUNT_DELETE, "delete account"},
        {TRAN_ACCOUNT_GET, "get account"},
        {TRAN_ACCOUNT_SET, "set account"},
        {TRAN_USER_BROADCAST, "broadcast"},
        {TRAN_NEWS_DIR_LIST, "list news bundle"},
        {TRAN_NEWS_CATEGORY, "list news category"},
        {TRAN_NEWS_GET_ARTICLE, "get article"},
        {TRAN_NEWS_POST_THREAD, "post article"},
        {TRAN_NEWS_DELETE_THREAD, "delete article"},
        {TRAN_KEEP_ALIVE, "keep alive"},
    };
    for (const auto& [code, name] : kNames)
        if (code == type) return name;
    return "request";
}

}  // namespace

CliSession::CliSession(HPrefs& prefs, std::chrono::milliseconds timeout)
    : m_timeout(timeout), m_queue(std::make_shared<CliEventQueue>())
{
    const kit::Messenger events(m_queue);
    m_engine =
        std::make_unique<HotlineClient>(prefs, HotlineClient::Targets{events, events, events});
    m_engine->Run();
}

CliSession::~CliSession()
{
    Disconnect();
    m_engine.reset();
}

CliSession::Status CliSession::Connect(const std::string& host, uint16_t port, bool tls,
                                       bool acceptNewCertificate)
{
    kit::Message connect =
        kit::Message::Of(H_CONNECT, hl::ConnectRequest{host, port, tls, acceptNewCertificate});
    const bool literalV6 = host.find(':') != std::string::npos;
    Step("connecting to " + (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port) +
         (tls ? " over TLS" : ""));
    if (!Post(std::move(connect))) return Fail("the engine did not take the connect command");
    std::optional<hl::CertificateQuestion> question;
    m_newCertificateHelps = !acceptNewCertificate;
    const Status status = WaitFor([&question](const kit::Message& m) {
        if (const auto* asked = m.Body<hl::CertificateQuestion>();
            asked && m.what == MSG_CERTIFICATE_QUESTION)
            question = *asked;
        return m.what == H_CONNECTED || question;
    });
    m_newCertificateHelps = false;
    if (!question) {
        // Whatever ended the connect short of a connection, the server was not reached.
        if (status == Status::Failed && m_failureExit != CliTable::Exit::Certificate)
            m_failureExit = CliTable::Exit::Connect;
        return status;
    }
    // Nobody is there to ask: a certificate is trusted only on the user's word beforehand.
    m_certificateRefused = true;
    const std::string fingerprint = question->fingerprint;
    Post(kit::Message::Of(MSG_CERTIFICATE_ANSWER, hl::CertificateAnswer{fingerprint, false}));
    return Fail("the certificate of " + host + ":" + std::to_string(port) +
                    " is not trusted yet; its SHA-256 fingerprint is " + fingerprint +
                    ". If it is the server's, run again with --accept-new-certificate to trust it",
                CliTable::Exit::Certificate);
}

CliSession::Status CliSession::Login(const std::string& login, const std::string& password,
                                     const std::string& nick, uint16_t icon)
{
    // Running a command against a server is taken as agreeing to its agreement: later servers
    // list the user only after the answer.
    kit::Message request =
        kit::Message::Of(H_LOGIN, hl::LoginRequest{login, password, nick, icon, true});
    Step(login.empty() ? std::string("logging in as a guest") : "logging in as " + login);
    if (!Post(std::move(request))) return Fail("the engine did not take the login command");
    // A refused login ends as an alert with the server's text, before any version; a server
    // that only hangs up has not said no.
    Status status =
        WaitFor([](const kit::Message& m) { return m.what == H_SERVER_VERSION_RECEIVED; });
    if (status == Status::Failed && m_failureExit == CliTable::Exit::Refused)
        m_failureExit = CliTable::Exit::Login;
    if (status != Status::Ok) return status;
    status = WaitFor([this](const kit::Message& m) { return EndedTaskLabel(m) == kUserListLabel; });
    if (status == Status::Ok) Step(std::to_string(m_users.size()) + " users online");
    return status;
}

bool CliSession::Post(kit::Message command)
{
    return m_engine->PostMessage(std::move(command));
}

CliSession::Status CliSession::Request(kit::Message command, const Watcher& watcher)
{
    const int32_t ticket = ++m_lastTicket;
    // Servers without folder transfers (phxd) leave them unanswered.
    const bool folder = command.what == MSG_FOLDER_GET || command.what == MSG_FOLDER_PUT;
    command.ticket = ticket;
    if (!Post(std::move(command))) return Fail("the engine did not take the command");
    // Alerts meanwhile belong to other requests, or say why nothing was sent at all.
    std::vector<std::string> alerts;
    const Warner outer = m_warner;
    m_warner = [&alerts](const std::string& text) { alerts.push_back(text); };
    std::optional<kit::Message> done;
    Status status = WaitFor(
        [&](const kit::Message& m) {
            if (m.what == MSG_REQUEST_DONE && m.ticket == ticket) {
                done = m;
                return true;
            }
            return watcher && watcher(m);
        },
        {}, false);
    m_warner = outer;
    if (status == Status::TimedOut) {
        m_failure = folder ? HotlineClient::kFolderTransfersUnanswered : kNoAnswer;
    }
    std::string failure;
    // The server's error reply; one that never went out is this side's failure.
    CliTable::Exit exit = CliTable::Exit::Refused;
    const auto* result = done ? done->Body<hl::RequestDone>() : nullptr;
    if (status == Status::Ok && result != nullptr && result->Failed()) {
        failure = result->failure;
        if (result->id == 0) exit = CliTable::Exit::Failed;
        // Nothing went out: the engine's alert says why.
        if (result->id == 0 && !alerts.empty()) {
            failure = alerts.back();
            alerts.pop_back();
        }
    }
    if (outer) {
        for (const std::string& alert : alerts) outer(alert);
    }
    if (!failure.empty()) return Fail(failure, exit);
    return status;
}

CliSession::Status CliSession::WaitFor(const Watcher& watcher, std::chrono::milliseconds limit,
                                       bool alertsEnd)
{
    using Clock = std::chrono::steady_clock;
    if (limit.count() <= 0) limit = m_timeout;
    const Clock::time_point deadline = Clock::now() + limit;
    auto warnPending = [this] {
        if (m_pendingAlert.empty()) return;
        if (m_warner) m_warner(m_pendingAlert);
        m_pendingAlert.clear();
    };
    for (;;) {
        if (CliInterrupt::Requested()) {
            warnPending();
            m_failure = "interrupted";
            return Status::Interrupted;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            warnPending();
            m_failure = "no answer from the server within " + SecondsText(limit) + " seconds";
            m_failureExit = CliTable::Exit::Timeout;
            return Status::TimedOut;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        std::optional<kit::Message> event = m_queue->Take(std::min(left, kSlice));
        if (!event) continue;
        const kit::Message& m = *event;

        if (m.what == kit::kAlertRequest) {
            if (alertsEnd) {
                std::string text = AlertText(m);
                const CliTable::Exit exit = ExitFor(kit::AlertOf(m).reason);
                if (kit::AlertOf(m).reason == int32_t(hl::AlertReason::CertificateChanged)) {
                    m_certificateRefused = true;
                    if (m_newCertificateHelps) {
                        text +=
                            "\nOr run again with --accept-new-certificate to trust the new one.";
                    }
                }
                return Fail(text, exit);
            }
            // A lost connection says why in an alert and then empties the lists: keep the
            // alert until it is clear which of the two this is.
            warnPending();
            m_pendingAlert = AlertText(m);
            continue;
        }
        if (m.what == MSG_TASK_REMOVE_ALL) {
            // Flagged: the connect failed (the alert, if any, came first). Unflagged ones before
            // the connection is up are the engine clearing up for the new one.
            if (const auto* cleared = m.Body<hl::TasksCleared>();
                cleared && cleared->connectFailed) {
                return Fail(m_pendingAlert.empty() ? "the server did not answer the handshake"
                                                   : m_pendingAlert,
                            CliTable::Exit::Connect);
            }
            if (m_connected) {
                m_connected = false;
                return Fail(m_pendingAlert.empty() ? "the connection was closed" : m_pendingAlert,
                            CliTable::Exit::Lost);
            }
            continue;
        }
        warnPending();
        if (m_steps) LogStep(m);
        const bool done = watcher && watcher(m);
        TakeIn(m);
        if (done) return Status::Ok;
    }
}

void CliSession::Disconnect()
{
    if (!m_engine) return;
    m_queue->Close();
    m_engine->Close();
    m_connected = false;
    m_loggedIn = false;
}

std::string CliSession::ServerName() const
{
    return m_engine->ServerName();
}

int32_t CliSession::ServerVersion() const
{
    return m_engine->ServerVersion();
}

const CliUser* CliSession::FindUser(uint16_t sock) const
{
    auto found = m_userIndex.find(sock);
    return found == m_userIndex.end() ? nullptr : &*found->second;
}

std::string CliSession::EndedTaskLabel(const kit::Message& message) const
{
    const auto* gone = message.Body<hl::TaskRemove>();
    if (message.what != MSG_TASK_REMOVE || !gone) return {};
    auto found = m_taskLabels.find(int32_t(gone->task));
    return found == m_taskLabels.end() ? std::string() : found->second;
}

std::string CliSession::SecondsText(std::chrono::milliseconds limit)
{
    const auto tenths = (limit.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10) text += "." + std::to_string(tenths % 10);
    return text;
}

std::vector<CliUser> CliSession::UsersOf(const kit::Message& message)
{
    if (const auto* list = message.Body<hl::UserList>()) return list->users;
    if (const auto* changed = message.Body<hl::UserChanged>()) return {changed->user};
    return {};
}

kit::Messenger CliSession::Events() const
{
    return kit::Messenger(m_queue);
}

void CliSession::TakeIn(const kit::Message& m)
{
    switch (m.what) {
        case H_CONNECTED:
            m_connected = true;
            break;
        case H_SERVER_VERSION_RECEIVED:
            m_loggedIn = true;
            break;
        case H_AGREEMENT_RECEIVED:
            if (const auto* agreement = m.Body<hl::AgreementReceived>())
                m_agreement += agreement->text;
            break;
        case H_USER_ADDED:
        case H_USER_CHANGED:
            for (const CliUser& user : UsersOf(m)) {
                auto found = m_userIndex.find(user.id);
                if (found == m_userIndex.end())
                    m_userIndex.emplace(user.id, m_users.insert(m_users.end(), user));
                else
                    *found->second = user;
            }
            break;
        case H_USER_REMOVED: {
            const auto* left = m.Body<hl::UserLeft>();
            auto found = left ? m_userIndex.find(left->userId) : m_userIndex.end();
            if (found != m_userIndex.end()) {
                m_users.erase(found->second);
                m_userIndex.erase(found);
            }
            break;
        }
        case MSG_REMOVE_ALL_USERS:
            m_users.clear();
            m_userIndex.clear();
            break;
        case MSG_TASK_ADD:
            if (const auto* task = m.Body<hl::TaskAdd>())
                m_taskLabels[int32_t(task->task)] = task->label;
            break;
        case MSG_TASK_REMOVE:
            if (const auto* gone = m.Body<hl::TaskRemove>())
                m_taskLabels.erase(int32_t(gone->task));
            break;
        default:
            break;
    }
}

CliSession::Status CliSession::Fail(std::string text, CliTable::Exit exit)
{
    m_failure = std::move(text);
    m_failureExit = exit;
    return Status::Failed;
}

void CliSession::Step(const std::string& text) const
{
    if (m_steps) m_steps(text);
}

void CliSession::LogStep(const kit::Message& m) const
{
    switch (m.what) {
        case H_CONNECTED:
            if (const auto* connected = m.Body<hl::Connected>(); connected && connected->tls) {
                Step("connected over TLS; certificate SHA-256 " + connected->fingerprint);
            } else {
                Step("connected; handshake done");
            }
            break;
        case H_SERVER_VERSION_RECEIVED:
            Step("logged in; server version " + std::to_string(m_engine->ServerVersion()));
            break;
        case H_AGREEMENT_RECEIVED:
            Step("the server sent its agreement (agreed)");
            break;
        case MSG_TASK_ADD:
            if (const auto* task = m.Body<hl::TaskAdd>()) Step("waiting: " + task->label);
            break;
        case H_FILE_LIST_RECEIVED:
            if (const auto* list = m.Body<hl::FileList>())
                Step("answer: a file list of " + std::to_string(list->entries.size()) + " entries");
            break;
        case MSG_FILE_LIST_FAILED:
            Step("answer: the file list was refused");
            break;
        case MSG_FILE_INFO_RECEIVED:
            Step("answer: the file's information");
            break;
        case H_USER_INFO_RECEIVED:
            Step("answer: the user's information");
            break;
        case H_NEWS_FILE_RECEIVED:
            Step("answer: the news text");
            break;
        case H_NEWS_FOLDER_RECEIVED:
        case H_NEWS_CATEGORY_RECEIVED: {
            const auto* folder = m.Body<hl::NewsFolder>();
            const auto* articles = m.Body<hl::NewsArticleList>();
            const size_t count = folder     ? folder->entries.size()
                                 : articles ? articles->articles.size()
                                            : 0;
            Step("answer: a news list of " + std::to_string(count) + " entries");
            break;
        }
        case H_NEWS_ARTICLE_RECEIVED:
            Step("answer: the article");
            break;
        case MSG_ACCOUNT_LIST_RECEIVED:
            if (const auto* list = m.Body<hl::AccountList>())
                Step("answer: " + std::to_string(list->accounts.size()) + " accounts");
            break;
        case MSG_ACCOUNT_RECEIVED:
            Step("answer: the account");
            break;
        case MSG_DOWNLOAD_GRANTED:
        case MSG_UPLOAD_GRANTED:
        case MSG_FOLDER_DOWNLOAD_GRANTED:
        case MSG_FOLDER_UPLOAD_GRANTED:
            if (const auto* grant = m.Body<hl::TransferGrant>())
                Step("answer: the transfer is granted, reference " + std::to_string(grant->ref) +
                     ", queue position " + std::to_string(grant->queue));
            break;
        case MSG_QUEUE_POSITION:
            if (const auto* position = m.Body<hl::QueuePosition>())
                Step("queue position " + std::to_string(position->queue));
            break;
        case MSG_REQUEST_DONE: {
            const auto* done = m.Body<hl::RequestDone>();
            if (done == nullptr) break;
            std::string line = TransactionName(done->type);
            if (done->type != 0) line += " (" + std::to_string(done->type) + ")";
            if (done->id != 0) line += " transaction " + std::to_string(done->id);
            line += done->Failed() ? ": refused: " + done->failure : ": done";
            Step(line);
            break;
        }
        default:
            break;
    }
}
