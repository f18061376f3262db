#include "transfer/TransferJob.h"

#include "engine/HotlineClient.h"
#include "engine/Socks5Connector.h"
#include "store/HSetting.h"
#include "transfer/TransferProgress.h"

#include <algorithm>
#include <cerrno>

#include <pthread.h>
#include <unistd.h>

namespace hl {

TransferJob::TransferJob(Params params, TransferTargets targets, bool download,
                         const char* threadName)
    : m_params(std::move(params)),
      m_targets(std::move(targets)),
      m_download(download),
      m_threadName(threadName),
      m_clock(m_params.clock ? m_params.clock : EngineClock::System())
{
}

TransferJob::~TransferJob()
{
    StopQuietly();
}

bool TransferJob::Start()
{
    std::lock_guard<std::mutex> guard(m_controlLock);
    if (m_started || m_cancel) return false;
    m_started = true;
    m_thread = std::thread(&TransferJob::ThreadMain, this);
    return true;
}

void TransferJob::Cancel()
{
    // On the job's own thread: ask, and never wait for ourselves (nor for the lock, which an
    // owner joining this thread holds).
    if (m_threadId.load() == std::this_thread::get_id()) {
        if (!m_ended) {
            m_cancel = true;
            m_endpoint.Close();
        }
        return;
    }
    std::lock_guard<std::mutex> guard(m_controlLock);
    if (!m_ended) {
        m_cancel = true;
        m_endpoint.Close();
    }
    if (m_thread.joinable()) m_thread.join();
}

void TransferJob::StopQuietly()
{
    m_quiet = true;
    Cancel();
}

void TransferJob::ThreadMain()
{
    m_threadId = std::this_thread::get_id();
    pthread_setname_np(pthread_self(), m_threadName);
    TransferResult result = Run();
    m_endpoint.Close();
    if (m_cancel) result = TransferResult::Cancelled;
    // Only a transfer that moved every byte sounds "done".
    if (result == TransferResult::Done) m_targets.app.SendMessage(MSG_TRANSFER_DONE_SOUND);
    m_result = result;
    if (!m_quiet) {
        kit::Message ended(MSG_TRANSFER_ENDED);
        ended.AddPointer("pointer", m_params.tag);
        ended.AddInt32("result", int32_t(result));
        ended.AddInt64("bytes", int64_t(m_moved));
        ended.AddInt64("total", int64_t(m_total));
        ended.AddBool("download", m_download);
        ended.AddInt32("task", m_params.task);
        ended.AddInt32("ref", int32_t(m_params.ref));
        m_ended = true;
        m_targets.owner.SendMessage(std::move(ended));
    } else {
        m_ended = true;
    }
}

bool TransferJob::StoreSaysSocks5() const
{
    return m_params.settings != nullptr && m_params.settings->GetBool("sock5");
}

TransferResult TransferJob::Open(const Bytes& request, bool sock5Alert, const char* unsent)
{
    PostStatus("Connecting...");
    if (!ConnectTransfer(StoreSaysSocks5(), sock5Alert)) {
        return m_cancel ? TransferResult::Cancelled : TransferResult::Failed;
    }
    PostStatus("Sending commands...");
    if (m_endpoint.Send(request.data(), request.size(), m_params.silenceLimit) !=
        ssize_t(request.size())) {
        PostAlert("Error", unsent);
        return TransferResult::Failed;
    }
    return TransferResult::Done;
}

bool TransferJob::ConnectTransfer(bool useSocks5, bool sock5Alert)
{
    if (m_params.port == 0xFFFF) {
        // Port + 1 does not exist; say so the way any other unreachable server is reported.
        PostAlert("Error", "Could not connect to server...\nInvalid port " +
                               std::to_string(m_params.port) + " Type: " + std::to_string(EINVAL));
        return false;
    }
    const uint16_t port = uint16_t(m_params.port + 1);

    if (useSocks5) {
        Socks5Connector::Settings firewall;
        const HSetting& settings = *m_params.settings;
        settings.GetData("firewall", &firewall.firewall);
        settings.GetData("firewall_port", &firewall.firewallPort);
        settings.GetData("auth", &firewall.auth);
        settings.GetData("firewall_user", &firewall.user);
        settings.GetData("firewall_password", &firewall.password);
        Socks5Connector::Result result = Socks5Connector::Connect(
            m_endpoint, firewall, m_params.address, port, Socks5Connector::Role::Transfer);
        if (result.ok) return StartTls();
        if (!m_cancel) {
            m_targets.app.SendMessage(result.Alert());
            if (sock5Alert) {
                PostAlert("Error", "Could not connect with SOCKS5", kit::AlertKind::Info);
            }
        }
        return false;
    }

    if (m_endpoint.Connect(m_params.address, port, m_params.connectTimeout)) return StartTls();
    PostAlert("Error", "Could not connect to server...\n" + m_endpoint.ErrorText() +
                           " Type: " + std::to_string(m_endpoint.Error()));
    return false;
}

bool TransferJob::StartTls()
{
    if (m_params.tlsFingerprint.empty()) return true;
    if (!m_endpoint.StartTls(m_params.address, m_params.connectTimeout)) {
        PostAlert("TLS Error",
                  "The transfer connection could not be secured: " + m_endpoint.ErrorText() +
                      " Type: " + std::to_string(m_endpoint.Error()));
        return false;
    }
    if (m_endpoint.PeerFingerprint() == m_params.tlsFingerprint) return true;
    // The control connection's certificate was trusted; another one here is not.
    PostAlert(HotlineClient::kCertificateChangedTitle,
              "The transfer connection shows a certificate other than the server's, so the "
              "transfer was stopped.\n\nTrusted: " +
                  m_params.tlsFingerprint + "\nNow:     " + m_endpoint.PeerFingerprint(),
              kit::AlertKind::Stop, AlertReason::CertificateChanged);
    return false;
}

TransferJob::Wait TransferJob::WaitForData()
{
    using namespace std::chrono;
    const steady_clock::time_point silentAt = steady_clock::now() + m_params.silenceLimit;
    for (;;) {
        if (m_cancel) return Wait::Cancelled;
        const auto left = duration_cast<milliseconds>(silentAt - steady_clock::now());
        milliseconds slice = std::max(left, milliseconds(0));
        const int64_t due = ProgressDueInMs(NowMs());
        if (due == 0) {
            FlushProgress();
            continue;
        }
        const bool paced = due > 0 && milliseconds(due) < slice;
        if (paced) slice = milliseconds(due);
        if (m_endpoint.WaitForData(slice)) return Wait::Ready;
        if (m_cancel) return Wait::Cancelled;
        if (!paced) return Wait::Silent;
    }
}

int TransferJob::WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        data += n;
        size -= size_t(n);
    }
    return 0;
}

TransferJob::End TransferJob::EndSending(std::chrono::milliseconds limit)
{
    using namespace std::chrono;
    m_endpoint.ShutdownSending();
    const steady_clock::time_point until = steady_clock::now() + limit;
    uint8_t dropped[4096];
    bool spoke = false;
    while (!m_cancel) {
        const auto left = duration_cast<milliseconds>(until - steady_clock::now());
        if (left <= milliseconds(0) || !m_endpoint.WaitForData(left)) {
            if (m_cancel) break;
            if (spoke) return End::Spoke;
            // A quiet server (mobius waits for us to close first) has every byte when its
            // side has acknowledged them all.
            return m_endpoint.UnacknowledgedBytes() == 0 ? End::Quiet : End::Broken;
        }
        const ssize_t n = m_endpoint.Receive(dropped, sizeof dropped);
        if (n == 0) return End::Closed;
        if (n < 0) return m_cancel ? End::Cancelled : End::Broken;
        spoke = true;
    }
    return End::Cancelled;
}

TransferJob::Read TransferJob::ReceiveInto(uint8_t* into, size_t size)
{
    size_t have = 0;
    while (have < size) {
        switch (WaitForData()) {
            case Wait::Silent:
                return Read::Silent;
            case Wait::Cancelled:
                return Read::Cancelled;
            case Wait::Ready:
                break;
        }
        const ssize_t n = m_endpoint.Receive(into + have, size - have);
        if (n <= 0) return m_cancel ? Read::Cancelled : Read::Closed;
        have += size_t(n);
    }
    return Read::Ok;
}

void TransferJob::BeginProgress(uint32_t total)
{
    m_progressTotal = total;
    m_pacer = ProgressPacer(NowMs());
}

void TransferJob::Progress(uint32_t done)
{
    if (m_cancel) return;
    if (m_pacer.Moved(done, NowMs()) || done == m_progressTotal) FlushProgress();
}

void TransferJob::FlushProgress()
{
    if (m_cancel || !m_pacer.Pending()) return;
    const int64_t now = NowMs();
    const uint32_t done = uint32_t(m_pacer.Done());
    const uint32_t step = uint32_t(m_pacer.Take(now));
    PostAdvance(step, done, m_progressTotal);
    PostProgressText(TransferProgress::Text(done, m_progressTotal, m_pacer.ElapsedSeconds(now)));
}

void TransferJob::PostStatus(const std::string& text)
{
    kit::Message m(MSG_TRANSFER_STATUS);
    m.AddString("text", text);
    m_targets.row.SendMessage(std::move(m));
}

void TransferJob::PostProgressText(const std::string& text)
{
    if (text == m_lastProgress) return;
    m_lastProgress = text;
    PostStatus(text);
}

void TransferJob::PostReset(const std::string& label)
{
    kit::Message m(MSG_TRANSFER_RESET);
    m.AddString("text", label);
    m_targets.row.SendMessage(std::move(m));
}

void TransferJob::PostMaximum(uint32_t maximum, uint64_t fileSize)
{
    kit::Message m(MSG_TRANSFER_MAXIMUM);
    m.AddInt64("max_value", int64_t(maximum));
    if (fileSize > 0) m.AddInt64("file_size", int64_t(fileSize));
    m_targets.row.SendMessage(std::move(m));
}

void TransferJob::PostAdvance(uint32_t bytes, uint32_t done, uint32_t total)
{
    kit::Message m(MSG_TRANSFER_ADVANCE);
    m.AddInt32("data", int32_t(bytes));
    m.AddInt64("done", int64_t(done));
    m.AddInt64("total", int64_t(total));
    m_targets.row.SendMessage(std::move(m));
}

void TransferJob::PostBarColor(int32_t color)
{
    kit::Message m(MSG_TRANSFER_BAR_COLOR);
    m.AddInt32("color", color);
    m_targets.row.SendMessage(std::move(m));
}

void TransferJob::PostAlert(const std::string& title, const std::string& text, kit::AlertKind kind,
                            AlertReason reason)
{
    if (m_cancel) return;
    m_targets.app.SendMessage(kit::MakeAlertRequest(title, text, kind, int32_t(reason)));
}

}  // namespace hl
