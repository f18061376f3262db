#include "engine/HotlineClient.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"
#include "store/HPrefs.h"

#include <algorithm>
#include <cerrno>

HotlineClient::HotlineClient(HPrefs& prefs, Targets targets,
                             std::shared_ptr<const EngineClock> clock)
    : kit::Looper(kLooperName, kQueueCapacity),
      m_prefs(prefs),
      m_clock(clock ? std::move(clock) : EngineClock::System()),
      m_events(std::move(targets)),
      m_text(prefs)
{
}

HotlineClient::~HotlineClient()
{
    // The loop first: a command still queued (a connect, say) runs before it stops, and the
    // close after it then ends whatever that command started.
    Quit();
    Close();
}

void HotlineClient::SetTargets(Targets targets)
{
    m_events.SetTargets(std::move(targets));
}

std::string HotlineClient::ServerAddress() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverAddress;
}

uint16_t HotlineClient::ServerPort() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverPort;
}

std::string HotlineClient::ServerFingerprint() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverFingerprint;
}

// --- Wire I/O ---

std::shared_ptr<kit::NetEndpoint> HotlineClient::Endpoint() const
{
    std::lock_guard guard(m_endpointLock);
    return m_endpoint;
}

long HotlineClient::WriteData(const void* data, size_t size)
{
    std::shared_ptr<kit::NetEndpoint> endpoint;
    ssize_t sent = -1;
    {
        kit::AutoLock lock(m_connectionLock);
        m_lastSendTime = m_clock->NowSeconds();
        endpoint = Endpoint();
        if (!endpoint) return -1;
        sent = endpoint->Send(data, size, std::chrono::milliseconds(m_sendTimeoutMs.load()));
    }
    // Out of the lock: the receive thread needs it to notice the close.
    if (sent < 0 && endpoint->Error() == ETIMEDOUT) SendTimedOut(*endpoint);
    return long(sent);
}

void HotlineClient::SendTimedOut(kit::NetEndpoint& endpoint)
{
    if (m_closing || m_sendTimedOut.exchange(true)) return;
    const auto seconds = (m_sendTimeoutMs.load() + 999) / 1000;
    m_events.Alert("Connection was closed...",
                   "The server took nothing of what was sent to it for " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + ", so the connection was closed.",
                   kit::AlertKind::Stop, hl::AlertReason::ConnectionLost);
    // Part of a request may have gone: nothing sent after it would make sense to the server.
    // The receive loop notices the close and clears up.
    endpoint.Close();
}

long HotlineClient::ReceiveData(void* buffer, size_t size, std::chrono::milliseconds timeout)
{
    kit::AutoLock lock(m_connectionLock);
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t total = 0;
    while (total < size) {
        const auto endpoint = Endpoint();
        if (!endpoint || !endpoint->WaitForData(timeout)) break;
        const ssize_t n = endpoint->Receive(bytes + total, size - total);
        if (n <= 0) break;
        total += size_t(n);
    }
    return long(total);
}

// --- Pending tasks ---

void HotlineClient::ClearPendingLists()
{
    kit::AutoLock lock(m_listLock);
    m_replies.ClearLocked();
    m_files.Clear();
    m_news.Clear();
    m_privateChat.Clear();
    m_preview.Clear();
}

size_t HotlineClient::PendingEntryCount() const
{
    kit::AutoLock lock(m_listLock);
    return m_files.PendingEntryCount() + m_news.PendingCount() + m_privateChat.PendingCount() +
           m_preview.PendingCount();
}

// --- Commands and requests ---

void HotlineClient::MessageReceived(const kit::Message& message)
{
    hl::RepliesHandler::BeginCommand(message.ticket);
    RunCommand(message);
    m_replies.EndCommand(message.ticket);
}

long HotlineClient::SendData(std::span<const uint8_t> bytes)
{
    const hl::RepliesHandler::Sending sending = m_replies.BeforeSend(bytes);
    const long sent = WriteData(bytes.data(), bytes.size());
    m_replies.AfterSend(sending, sent);
    return sent;
}
