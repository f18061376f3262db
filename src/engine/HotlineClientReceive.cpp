// The receive thread: reads the socket in chunks, cuts whole transactions out of them and hands
// each to the handler of its type, matches replies to their requests, and notices when the
// connection ends.

#include "engine/HotlineClient.h"

#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/SessionMessages.h"
#include "engine/TransactionCutter.h"
#include "engine/TransactionHeader.h"
#include "kit/NetEndpoint.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// While the windows have more than this many messages still to take, the next read waits: a
// server that floods the program then waits on the connection, as it would for a slow reader,
// instead of the flood piling up in memory ahead of the window.
constexpr size_t kMostWaitingForWindows = 4096;
constexpr std::chrono::milliseconds kWaitForWindows{2};

}  // namespace

int HotlineClient::ListenToServer()
{
    m_received.Reset();
    m_users.ForgetEarlyAgreement();
    while (m_receiveRunning) {
        const auto endpoint = Endpoint();
        if (!endpoint) {
            // Closed under our feet (a close racing with the login that started this loop).
            m_connected = false;
            break;
        }
        if (!endpoint->IsConnected()) {
            // Closed by a write that failed or timed out, not by Close.
            ConnectionLost(LostReason::Error, endpoint.get());
            break;
        }
        while (m_receiveRunning && m_events.WindowsWaiting() > kMostWaitingForWindows) {
            std::this_thread::sleep_for(kWaitForWindows);
        }
        if (!m_receiveRunning) break;
        // The wait takes no lock: the endpoint lets one reader and one writer work at once, and
        // a request should not sit out the wait (a lock held across it is also retaken at once
        // by this loop, so a request could wait many passes).
        if (endpoint->WaitForData(kReceiveWait)) {
            if (!m_received.MakeRoom()) {
                ConnectionLost(LostReason::Oversized, endpoint.get());
                break;
            }
            std::unique_lock<kit::Locker> lock(m_connectionLock);
            const std::span<uint8_t> space = m_received.Space();
            const ssize_t n = endpoint->Receive(space.data(), space.size());
            lock.unlock();
            if (n < 0) {
                ConnectionLost(LostReason::Error, endpoint.get());
                break;
            }
            if (n == 0) {
                ConnectionLost(LostReason::ClosedByServer, endpoint.get());
                break;
            }
            m_received.Received(size_t(n));
            // Handlers send requests of their own, which take the lock again.
            if (!HandleWholeTransactions(endpoint.get())) break;
        }
        if (!m_receiveRunning) break;
        m_files.ExpireTransferRequests();
        m_preview.Expire();
        m_replies.Expire(m_received.Busy());
        if (m_prefs.GetBool("keep_alive")) m_session.KeepAlive(m_lastSendTime);
    }
    return 0;
}

bool HotlineClient::HandleWholeTransactions(const kit::NetEndpoint* endpoint)
{
    for (;;) {
        const hl::TransactionCutter::Cut cut = m_received.Next();
        if (cut.kind == hl::TransactionCutter::Cut::Kind::Oversized) {
            ConnectionLost(LostReason::Oversized, endpoint);
            return false;
        }
        if (cut.kind == hl::TransactionCutter::Cut::Kind::NeedMore) return true;
        // Anything unknown: read and dropped.
        RunPushed(cut.header.typeWord);
        m_received.Consume();
        if (!m_receiveRunning) return false;
    }
}

std::span<const uint8_t> HotlineClient::Transaction() const
{
    return m_received.Current();
}

// --- The end of a connection ---

void HotlineClient::ConnectionLost(LostReason reason, const kit::NetEndpoint* endpoint)
{
    // When we are closing, Close says and does what is needed; the failing read is ours.
    const bool ours = m_closing.load() || !m_receiveRunning.load();
    // A refused login or a timed-out write has said why already.
    const bool told = m_session.WasLoginRefused() || m_sendTimedOut.load();
    if (!ours && !told) {
        switch (reason) {
            case LostReason::Error: {
                const int error = endpoint ? endpoint->Error() : 0;
                const std::string text = endpoint ? endpoint->ErrorText() : std::string();
                m_events.Alert("",
                               "Connection was closed\n" + text + " Type: " + std::to_string(error),
                               kit::AlertKind::Stop, hl::AlertReason::ConnectionLost);
                break;
            }
            case LostReason::ClosedByServer:
                m_events.Alert("Connection was closed...", "Server was stopped or you were kicked.",
                               kit::AlertKind::Stop, hl::AlertReason::ConnectionLost);
                break;
            case LostReason::Oversized: {
                const auto header = hl::TransactionHeader::Parse(Transaction());
                const uint32_t size = header ? header->totalSize : 0;
                m_events.Alert("Connection was closed...",
                               "The server sent a transaction of " + std::to_string(size) +
                                   " bytes, more than the " +
                                   std::to_string(hl::kMaxTransactionBody) +
                                   " this program accepts.",
                               kit::AlertKind::Stop, hl::AlertReason::ConnectionLost);
                break;
            }
        }
    }
    {
        kit::AutoLock lock(m_connectionLock);
        std::shared_ptr<kit::NetEndpoint> gone;
        {
            std::lock_guard guard(m_endpointLock);
            if (m_endpoint.get() == endpoint) gone = std::move(m_endpoint);
        }
        if (gone) gone->Close();
        m_connected = false;
        m_receiveRunning = false;
    }
    if (!ours) {
        m_events.ToTaskWindow(kit::Message(MSG_TASK_REMOVE_ALL));
        m_users.RemoveAllUsers();
        m_preview.Clear();  // a preview window would wait for nothing
        m_events.ToApplication(kit::Message(MSG_CONNECTION_ENDED));
    }
}
