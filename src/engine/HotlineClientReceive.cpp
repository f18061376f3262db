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

// After a transaction larger than this the buffer is given back rather than kept.
constexpr size_t kKeptBufferCapacity = 1024 * 1024;
// What one read asks the socket for: a burst of chat lines or a long list comes in a few reads
// instead of two per transaction.
constexpr size_t kReadChunk = 256 * 1024;
// While the windows have more than this many messages still to take, the next read waits: a
// server that floods the program then waits on the connection, as it would for a slow reader,
// instead of the flood piling up in memory ahead of the window.
constexpr size_t kMostWaitingForWindows = 4096;
constexpr std::chrono::milliseconds kWaitForWindows{2};

}  // namespace

int HotlineClient::ListenToServer()
{
    hx_reset();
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
            if (!hx_room(m_rxNeed)) {
                ConnectionLost(LostReason::Oversized, endpoint.get());
                break;
            }
            std::unique_lock<kit::Locker> lock(m_connectionLock);
            const ssize_t n =
                endpoint->Receive(m_rxBuffer.data() + m_rxEnd, m_rxBuffer.size() - m_rxEnd);
            lock.unlock();
            if (n < 0) {
                ConnectionLost(LostReason::Error, endpoint.get());
                break;
            }
            if (n == 0) {
                ConnectionLost(LostReason::ClosedByServer, endpoint.get());
                break;
            }
            m_rxEnd += size_t(n);
            // Handlers send requests of their own, which take the lock again.
            if (!hx_cut(endpoint.get())) break;
        }
        if (!m_receiveRunning) break;
        m_files.ExpireTransferRequests();
        m_preview.Expire();
        m_replies.Expire(m_rxReceived != 0);
        if (m_prefs.GetBool("keep_alive")) m_session.KeepAlive(m_lastSendTime);
    }
    return 0;
}

void HotlineClient::hx_reset()
{
    if (m_rxBuffer.capacity() > kKeptBufferCapacity) hl::Bytes().swap(m_rxBuffer);
    m_rxStart = 0;
    m_rxEnd = 0;
    m_rxNeed = hl::kReceiveHeaderSize;
    m_rxReceived = 0;
}

bool HotlineClient::hx_room(size_t need)
{
    const size_t held = m_rxEnd - m_rxStart;
    if (m_rxStart > 0 && (held == 0 || m_rxBuffer.size() - m_rxEnd < kReadChunk / 2 ||
                          m_rxStart + need > m_rxBuffer.size())) {
        // What is held moves to the front, so the buffer never grows past one transaction and
        // a chunk.
        if (held > 0) std::memmove(m_rxBuffer.data(), m_rxBuffer.data() + m_rxStart, held);
        m_rxStart = 0;
        m_rxEnd = held;
        // A large transaction's room is given back once it has gone.
        if (held == 0 && m_rxBuffer.capacity() > kKeptBufferCapacity) hl::Bytes().swap(m_rxBuffer);
    }
    const size_t wanted = std::max(m_rxStart + need, m_rxEnd + kReadChunk);
    if (m_rxBuffer.size() >= wanted) return true;
    try {
        m_rxBuffer.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool HotlineClient::hx_cut(const kit::NetEndpoint* endpoint)
{
    for (;;) {
        const std::span<const uint8_t> held(m_rxBuffer.data() + m_rxStart, m_rxEnd - m_rxStart);
        const hl::TransactionCutter::Cut cut = hl::TransactionCutter::First(held);
        if (cut.kind == hl::TransactionCutter::Cut::Kind::Oversized) {
            m_rxReceived = uint32_t(hl::kReceiveHeaderSize);  // the alert reads the header
            ConnectionLost(LostReason::Oversized, endpoint);
            return false;
        }
        if (cut.kind == hl::TransactionCutter::Cut::Kind::NeedMore) {
            m_rxNeed = cut.size;
            m_rxReceived = uint32_t(held.size());
            if (held.empty()) m_rxStart = m_rxEnd = 0;
            return true;
        }
        m_rxReceived = uint32_t(cut.size);
        // Anything unknown: read and dropped.
        RunPushed(cut.header.typeWord);
        m_rxStart += cut.size;
        if (!m_receiveRunning) return false;
    }
}

std::span<const uint8_t> HotlineClient::Transaction() const
{
    return {m_rxBuffer.data() + m_rxStart, m_rxReceived};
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
