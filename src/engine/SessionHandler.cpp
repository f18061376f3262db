/*
 * Carries a connection's session from login to the server's goodbye. Login keeps its transaction
 * id, TakeLoginReply claims the matching reply, LoginAccepted stores what the server said and
 * sends the follow-up requests, and ReceiveLoginReply passes the stored values to the application.
 * Reset belongs before Login, because it clears the ids that replies are matched against. The name
 * and version are guarded by m_infoLock; the flags and ids are atomics.
 */
#include "engine/SessionHandler.h"

#include "engine/EngineClock.h"
#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/FileMessages.h"
#include "engine/FilesHandler.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Requests.h"
#include "engine/UsersHandler.h"
#include "engine/WireText.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <cstdlib>

namespace hl {

namespace {

// An "interval" below this (0 or negative) would send a keep-alive on every pass.
constexpr int32_t kMinKeepAliveMinutes = 1;

}  // namespace

void SessionHandler::Reset()
{
    {
        std::lock_guard guard(m_infoLock);
        m_serverName.clear();
        m_serverVersion = 0;
    }
    // The rest is atomic and needs no lock. An id of 0 means that no reply is awaited.
    m_kobaltrineMode = false;
    m_modeRequestId = 0;
    m_loginId = 0;
    m_loginRefused = false;
    m_keepAliveFallback = false;
}

bool SessionHandler::Login(const LoginRequest& login)
{
    EngineSession& session = m_context.session;
    const uint32_t id = session.NextTransactionId();
    // The id and the task are in place before the bytes go out, so even an immediate reply is
    // recognised.
    m_loginId = id;
    m_context.events.AddTask("Logging in ...", id, kEngineTaskType);
    session.AddTaskList(id, TASK_LOGIN);
    m_context.events.UpdateTask(id, 2);

    // Every login names the user: without a nick some servers wait for an agreement answer
    // before they list anyone.
    const std::string wireNick =
        m_context.text.ToWire(login.nick.empty() ? std::string(kDefaultNick) : login.nick);
    m_users.SetOwnUser(wireNick, login.icon);
    const auto request = BuildLogin(id, login.login, login.password, wireNick, login.icon);
    if (!request) {
        // Nothing was sent, so no reply will ever clear the id, the pending task or the task on
        // display; all three are undone here.
        m_loginId = 0;
        session.RemoveTaskList(HLTASK{id, TASK_LOGIN});
        m_context.events.RemoveTask(id);
        m_context.events.ReportUnsendable("The login, password or nick");
        return false;
    }
    if (session.SendData(*request) < 0) return false;
    m_context.events.UpdateTask(id, 7);
    return true;
}

bool SessionHandler::TakeLoginReply(uint32_t id)
{
    uint32_t expected = id;
    // Compares and clears in one step: with 7 stored, the first call with 7 gives true and leaves
    // 0, and a second gives false. An id of 0 is turned away first, as it would match the idle
    // state.
    return id != 0 && m_loginId.compare_exchange_strong(expected, 0);
}

void SessionHandler::LoginRefused()
{
    m_loginRefused = true;
    m_users.ForgetEarlyAgreement();
}

void SessionHandler::LoginAccepted(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    {
        // The lock must end with this block: ServerVersion() below takes the same mutex, which is
        // not recursive, and would deadlock.
        std::lock_guard guard(m_infoLock);
        if (fields.Has(FIELD_SERVER_NAME))
            m_serverName = m_context.text.FromWire(fields.Text(FIELD_SERVER_NAME));
        m_serverVersion = int32_t(fields.Integer(FIELD_VERSION, 0));
    }
    // Later servers list the user by what 304 says (older ones by the login's nick).
    if (ServerVersion() >= kUserOptionsVersion) m_users.SendUserState(TRAN_USER_CHANGE);
    m_users.GetUserList();
    SendKobaltrineMode();
    m_users.LoginAccepted();
}

// Reads the name and version that LoginAccepted stored, so it has to run after it.
void SessionHandler::ReceiveLoginReply() const
{
    m_context.events.ToApplication(kit::Message(MSG_LOGGED_IN));
    m_context.events.ToApplication(
        kit::Message::Of(H_SERVER_VERSION_RECEIVED, ServerIdentity{ServerName(), ServerVersion()}));
}

bool SessionHandler::IsModeReply(uint32_t id) const
{
    // Loaded once so that both tests see the same value. Unlike the login id, it is not cleared by
    // a match.
    const uint32_t modeId = m_modeRequestId.load();
    return modeId != 0 && id == modeId;
}

void SessionHandler::SendKobaltrineMode()
{
    const uint32_t id = m_context.session.NextTransactionId();
    // Kept before the send, because the reply is recognised by this id and no task is added for
    // it.
    m_modeRequestId = id;
    m_context.session.SendData(BuildKobaltrineMode(id));
}

void SessionHandler::KeepAlive(std::atomic<int64_t>& lastSend)
{
    const int32_t interval = std::max(m_context.prefs.GetInt32("interval"), kMinKeepAliveMinutes);
    const int64_t now = m_context.clock.NowSeconds();
    // An interval of 5 means 300 seconds: with the last send at 1000, 1299 returns and 1300 goes
    // on. The absolute difference keeps a clock that was set far back from silencing the
    // keep-alive until it catches up.
    if (std::llabs(now - lastSend.load()) < int64_t(interval) * 60) return;
    // Set before either kind of keep-alive, so the next pass starts a new interval whichever one
    // is sent.
    lastSend = now;
    if (m_keepAliveFallback) {
        // A listing of the root with index 0: its reply is read and shown nowhere. Servers
        // take it for activity and clear "away", so it is only for those that refuse 500.
        m_files.List(FileListRequest{});
        return;
    }
    const uint32_t id = m_context.session.NextTransactionId();
    m_context.session.AddTaskList(id, TASK_KEEP_ALIVE);
    m_context.session.SendData(BuildKeepAlive(id));
}

void SessionHandler::ReceiveServerQuit(std::span<const uint8_t> transaction) const
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    std::string text = fields.Text(FIELD_DATA);
    // Line ends are converted while the text is still in the server's encoding, before FromWire.
    TextUtils::ConvertReturnsToLF(text);
    m_context.events.Alert("Message", "Server will stop services\n" + m_context.text.FromWire(text),
                           kit::AlertKind::Stop, AlertReason::ServerQuit);
}

// Returns a copy made under the lock, so the caller's string is unaffected by a later login or
// Reset.
std::string SessionHandler::ServerName() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverName;
}

int32_t SessionHandler::ServerVersion() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverVersion;
}

}  // namespace hl
