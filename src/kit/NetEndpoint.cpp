#include "kit/NetEndpoint.h"

#include "kit/PipeSignalHeld.h"
#include "kit/TlsSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace kit {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kForever = Clock::time_point::max();

Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout)
{
    // Anything beyond a year is as good as no limit, and cannot overflow the clock.
    if (timeout.count() < 0 || timeout > std::chrono::hours(24 * 365)) return kForever;
    return Clock::now() + timeout;
}

int PollTimeout(Clock::time_point deadline)
{
    if (deadline == kForever) return -1;
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Round up so that a wait never ends a moment before its deadline.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT_MAX ? INT_MAX : int(ms);
}

// glibc gives the GNU strerror_r; either form ends up here.
[[maybe_unused]] std::string PickText(int, const char* buffer)
{
    return buffer;
}
[[maybe_unused]] std::string PickText(const char* text, const char*)
{
    return text;
}

std::string ErrnoText(int error)
{
    char buffer[256] = {};
    return PickText(strerror_r(error, buffer, sizeof buffer), buffer);
}

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// A name lookup that runs on a thread of its own, so that Close and the time limit can cut
// the wait for a slow resolver short. The thread owns a share of this and ends on its own.
struct Resolution {
    std::mutex lock;
    int status = EAI_SYSTEM;
    int systemError = 0;
    AddrInfoList result;
    int readyFd = -1;  // eventfd, written once the lookup is done

    ~Resolution()
    {
        if (readyFd >= 0) close(readyFd);
    }
};

addrinfo Hints(int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    return hints;
}

bool SocketAddress(int fd, bool peer, sockaddr_storage& address)
{
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    return (peer ? getpeername(fd, raw, &length) : getsockname(fd, raw, &length)) == 0;
}

uint16_t PortOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return 0;
}

}  // namespace

NetEndpoint::NetEndpoint()
{
    // Without it Close still works: waits then poll in short slices instead.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

NetEndpoint::~NetEndpoint()
{
    Close();
    if (m_fd >= 0) close(m_fd);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void NetEndpoint::SetError(int error, std::string text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_error = error;
    m_errorText = text.empty() && error != 0 ? ErrnoText(error) : std::move(text);
}

int NetEndpoint::Error() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

std::string NetEndpoint::ErrorText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_errorText;
}

NetEndpoint::Wait NetEndpoint::WaitFor(int fd, short events, Clock::time_point deadline)
{
    constexpr int kSliceMs = 50;
    for (;;) {
        if (m_closed) return Wait::kClosed;
        pollfd fds[2] = {{fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        int timeout = PollTimeout(deadline);
        nfds_t count = 2;
        if (m_wakeFd < 0) {
            count = 1;
            if (timeout < 0 || timeout > kSliceMs) timeout = kSliceMs;
        }
        int n = poll(fds, count, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(errno);
            return Wait::kError;
        }
        if (m_closed) return Wait::kClosed;
        if (fds[0].revents & POLLNVAL) {
            SetError(EBADF);
            return Wait::kError;
        }
        if (fds[0].revents & (events | POLLHUP | POLLERR)) return Wait::kReady;
        if (n == 0 && deadline != kForever && Clock::now() >= deadline) return Wait::kTimeout;
    }
}

bool NetEndpoint::Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout)
{
    if (m_closed) {
        SetError(ECANCELED);
        return false;
    }
    if (m_fd >= 0) {
        SetError(EISCONN);
        return false;
    }
    if (m_connecting.exchange(true)) {
        SetError(EALREADY);
        return false;
    }
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{m_connecting};

    const Clock::time_point deadline = DeadlineAfter(timeout);
    const std::string service = std::to_string(port);

    // Literals need no resolver and no thread.
    AddrInfoList list;
    addrinfo hints = Hints(AI_NUMERICHOST);
    addrinfo* raw = nullptr;
    int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &raw);
    list.reset(raw);
    if (status == EAI_NONAME && !host.empty()) {
        auto job = std::make_shared<Resolution>();
        job->readyFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        bool started = false;
        if (job->readyFd >= 0) {
            try {
                std::thread([job, host, service] {
                    addrinfo lookupHints = Hints(0);
                    addrinfo* found = nullptr;
                    int rc = getaddrinfo(host.c_str(), service.c_str(), &lookupHints, &found);
                    {
                        std::lock_guard<std::mutex> guard(job->lock);
                        job->status = rc;
                        job->systemError = errno;
                        job->result.reset(found);
                    }
                    uint64_t one = 1;
                    ssize_t ignored = write(job->readyFd, &one, sizeof one);
                    (void)ignored;
                }).detach();
                started = true;
            } catch (const std::system_error&) {
            }
        }
        if (started) {
            switch (WaitFor(job->readyFd, POLLIN, deadline)) {
                case Wait::kReady: {
                    std::lock_guard<std::mutex> guard(job->lock);
                    status = job->status;
                    list = std::move(job->result);
                    errno = job->systemError;
                    break;
                }
                case Wait::kTimeout:
                    SetError(ETIMEDOUT);
                    return false;
                case Wait::kClosed:
                    SetError(ECANCELED);
                    return false;
                case Wait::kError:
                    return false;
            }
        } else {
            hints = Hints(0);
            raw = nullptr;
            status = getaddrinfo(host.c_str(), service.c_str(), &hints, &raw);
            list.reset(raw);
        }
    }
    if (status != 0) {
        if (status == EAI_SYSTEM) {
            if (errno != 0)
                SetError(errno);
            else
                SetError(kHostNotFound, "Host name lookup failed");
        } else {
            SetError(kHostNotFound, gai_strerror(status));
        }
        return false;
    }

    SetError(EHOSTUNREACH);
    for (addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (ConnectTo(entry->ai_addr, entry->ai_addrlen, deadline)) return true;
        int error = Error();
        if (error == ECANCELED || error == ETIMEDOUT) break;
    }
    return false;
}

bool NetEndpoint::ConnectTo(const sockaddr* address, socklen_t length, Clock::time_point deadline)
{
    int fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        SetError(errno);
        return false;
    }
    int error = 0;
    if (connect(fd, address, length) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            switch (WaitFor(fd, POLLOUT, deadline)) {
                case Wait::kReady: {
                    socklen_t size = sizeof error;
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
                    break;
                }
                case Wait::kTimeout:
                    error = ETIMEDOUT;
                    break;
                case Wait::kClosed:
                    error = ECANCELED;
                    break;
                case Wait::kError:
                    error = Error();
                    break;
            }
        }
    }
    if (error != 0) {
        close(fd);
        SetError(error);
        return false;
    }
    // Small protocol messages should leave at once rather than wait for the last one's ack.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return Publish(fd);
}

bool NetEndpoint::Publish(int fd)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_closed && m_fd < 0) {
            m_fd = fd;
            m_connected = true;
            m_error = 0;
            m_errorText.clear();
            return true;
        }
    }
    close(fd);
    SetError(m_closed ? ECANCELED : EISCONN);
    return false;
}

bool NetEndpoint::Adopt(int fd)
{
    if (fd < 0) {
        SetError(EBADF);
        return false;
    }
    sockaddr_storage peer{};
    if (!SocketAddress(fd, true, peer)) {
        SetError(errno);
        close(fd);
        return false;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        SetError(errno);
        close(fd);
        return false;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return Publish(fd);
}

ssize_t NetEndpoint::Send(const void* data, size_t size)
{
    return Send(data, size, std::chrono::milliseconds(-1));
}

ssize_t NetEndpoint::Send(const void* data, size_t size, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = DeadlineAfter(timeout);
    const int fd = m_fd;
    if (fd < 0 || m_closed) {
        SetError(m_closed ? ECANCELED : ENOTCONN);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    if (m_tls) return TlsSend(fd, bytes, size, deadline);
    size_t left = size;
    while (left > 0) {
        if (m_closed) {
            SetError(ECANCELED);
            return -1;
        }
        ssize_t n = send(fd, bytes, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            left -= size_t(n);
            continue;
        }
        int error = n < 0 ? errno : EPIPE;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            Wait w = WaitFor(fd, POLLOUT, deadline);
            if (w == Wait::kClosed) SetError(ECANCELED);
            if (w == Wait::kTimeout) SetError(ETIMEDOUT);
            if (w != Wait::kReady) return -1;
            continue;
        }
        SetError(m_closed ? ECANCELED : error);
        m_connected = false;
        return -1;
    }
    return ssize_t(size);
}

ssize_t NetEndpoint::SendFromFile(int fileFd, off_t* offset, size_t size,
                                  std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed) {
        SetError(m_closed ? ECANCELED : ENOTCONN);
        return -1;
    }
    if (size == 0) return 0;
    if (m_tls) return TlsSendFromFile(fd, fileFd, offset, size, DeadlineAfter(timeout));
    // sendfile takes no MSG_DONTWAIT; every other call here passes it, so the socket's own
    // blocking mode is free to change.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const Clock::time_point deadline = DeadlineAfter(timeout);
    for (;;) {
        if (m_closed) {
            SetError(ECANCELED);
            return -1;
        }
        ssize_t n = 0;
        int error = 0;
        {
            PipeSignalHeld held;
            n = sendfile(fd, fileFd, offset, size);
            error = errno;
        }
        if (n >= 0) return n;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            const Wait w = WaitFor(fd, POLLOUT, deadline);
            if (w == Wait::kReady) continue;
            if (w == Wait::kClosed) SetError(ECANCELED);
            if (w == Wait::kTimeout) SetError(ETIMEDOUT);
            return -1;
        }
        SetError(m_closed ? ECANCELED : error);
        // A broken socket ends the connection; a file that cannot be read does not.
        if (error == EPIPE || error == ECONNRESET || error == ENOTCONN) m_connected = false;
        return -1;
    }
}

ssize_t NetEndpoint::Receive(void* buffer, size_t size)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed) {
        SetError(m_closed ? ECANCELED : ENOTCONN);
        return -1;
    }
    if (size == 0) return 0;
    if (m_tls) return TlsReceive(fd, buffer, size);
    for (;;) {
        if (m_closed) {
            SetError(ECANCELED);
            return -1;
        }
        ssize_t n = recv(fd, buffer, size, MSG_DONTWAIT);
        if (n > 0) return n;
        if (n == 0) {
            // Our own shutdown also reads as an orderly close; tell the two apart.
            if (m_closed) {
                SetError(ECANCELED);
                return -1;
            }
            m_connected = false;
            return 0;
        }
        int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            Wait w = WaitFor(fd, POLLIN, kForever);
            if (w == Wait::kClosed) SetError(ECANCELED);
            if (w == Wait::kClosed || w == Wait::kError) return -1;
            continue;
        }
        SetError(m_closed ? ECANCELED : error);
        m_connected = false;
        return -1;
    }
}

bool NetEndpoint::WaitForData(std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed) return false;
    if (m_tls) {
        // Readable bytes may be no more than part of a record, or a record without data:
        // only what the session can hand out counts. A close or failure counts too, for
        // Receive to report.
        const TlsStep step = TlsCall(fd, DeadlineAfter(timeout), [this] { return m_tls->Peek(); });
        return step != TlsStep::kTimeout && step != TlsStep::kCancelled;
    }
    return WaitFor(fd, POLLIN, DeadlineAfter(timeout)) == Wait::kReady;
}

bool NetEndpoint::StartTls(const std::string& serverName, std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed || m_tls) {
        SetError(m_closed ? ECANCELED : fd < 0 ? ENOTCONN : EISCONN);
        return false;
    }
    std::string error;
    m_tls = TlsSession::ForClient(fd, serverName, &error);
    if (!m_tls) {
        SetError(kTlsFailed, error);
        return false;
    }
    return Handshake(timeout);
}

bool NetEndpoint::AcceptTls(const TlsIdentity& identity, std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed || m_tls) {
        SetError(m_closed ? ECANCELED : fd < 0 ? ENOTCONN : EISCONN);
        return false;
    }
    std::string error;
    m_tls = TlsSession::ForServer(fd, identity, &error);
    if (!m_tls) {
        SetError(kTlsFailed, error);
        return false;
    }
    return Handshake(timeout);
}

bool NetEndpoint::Handshake(std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    switch (TlsCall(fd, DeadlineAfter(timeout), [this] { return m_tls->Handshake(); })) {
        case TlsStep::kDone:
            return true;
        case TlsStep::kTimeout:
            SetError(ETIMEDOUT);
            break;
        case TlsStep::kCancelled:
            SetError(ECANCELED);
            break;
        case TlsStep::kClosed:
        case TlsStep::kFailed:
            if (m_closed) {
                SetError(ECANCELED);
            } else if (Error() == 0 || m_tls->LastFailure() != TlsSession::Failure::kNone) {
                const TlsSession::Failure failure = m_tls->LastFailure();
                SetError(failure == TlsSession::Failure::kNotTls    ? kTlsNotOffered
                         : failure == TlsSession::Failure::kRefused ? kTlsRefused
                                                                    : kTlsFailed,
                         m_tls->LastFailureText());
            }
            break;
    }
    m_connected = false;
    return false;
}

NetEndpoint::TlsStep NetEndpoint::TlsCall(int fd, Clock::time_point deadline,
                                          const std::function<TlsSession::Io()>& call)
{
    for (;;) {
        if (m_closed) return TlsStep::kCancelled;
        Wait wait = Wait::kReady;
        switch (call()) {
            case TlsSession::Io::kDone:
                return TlsStep::kDone;
            case TlsSession::Io::kClosed:
                return TlsStep::kClosed;
            case TlsSession::Io::kError:
                return TlsStep::kFailed;
            case TlsSession::Io::kWantRead:
                wait = WaitFor(fd, POLLIN, deadline);
                break;
            case TlsSession::Io::kWantWrite:
                wait = WaitFor(fd, POLLOUT, deadline);
                break;
        }
        if (wait == Wait::kTimeout) return TlsStep::kTimeout;
        if (wait == Wait::kClosed) return TlsStep::kCancelled;
        if (wait == Wait::kError) return TlsStep::kFailed;
    }
}

ssize_t NetEndpoint::TlsSend(int fd, const char* bytes, size_t size, Clock::time_point deadline)
{
    size_t sent = 0;
    while (sent < size) {
        size_t count = 0;
        const TlsStep step =
            TlsCall(fd, deadline, [&] { return m_tls->Write(bytes + sent, size - sent, &count); });
        if (step == TlsStep::kDone) {
            sent += count;
            continue;
        }
        if (step == TlsStep::kTimeout) {
            SetError(ETIMEDOUT);
        } else if (step == TlsStep::kCancelled || m_closed) {
            SetError(ECANCELED);
        } else {
            SetError(EPIPE, m_tls->LastFailureText());
            m_connected = false;
        }
        return -1;
    }
    return ssize_t(size);
}

ssize_t NetEndpoint::TlsSendFromFile(int fd, int fileFd, off_t* offset, size_t size,
                                     Clock::time_point deadline)
{
    // The bytes must pass through the session to be sealed: a slice at a time from the file.
    char buffer[64 * 1024];
    ssize_t n = 0;
    do {
        n = pread(fileFd, buffer, std::min(size, sizeof buffer), *offset);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetError(errno);
        return -1;
    }
    if (n == 0) return 0;
    if (TlsSend(fd, buffer, size_t(n), deadline) < 0) return -1;
    *offset += n;
    return n;
}

ssize_t NetEndpoint::TlsReceive(int fd, void* buffer, size_t size)
{
    size_t count = 0;
    switch (TlsCall(fd, kForever, [&] { return m_tls->Read(buffer, size, &count); })) {
        case TlsStep::kDone:
            return ssize_t(count);
        case TlsStep::kClosed:
            if (m_closed) break;
            m_connected = false;
            return 0;
        case TlsStep::kFailed:
            if (m_closed) break;
            SetError(ECONNRESET, m_tls->LastFailureText());
            m_connected = false;
            return -1;
        case TlsStep::kTimeout:
        case TlsStep::kCancelled:
            break;
    }
    SetError(ECANCELED);
    return -1;
}

std::string NetEndpoint::PeerFingerprint() const
{
    return m_tls ? m_tls->PeerFingerprint() : std::string();
}

std::string NetEndpoint::PeerCertificateProblem() const
{
    return m_tls ? m_tls->PeerCertificateProblem() : std::string();
}

void NetEndpoint::Close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed.exchange(true)) return;
        // Shutting down (not closing) wakes blocked calls and keeps the number ours.
        if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    }
    m_connected = false;
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(m_wakeFd, &one, sizeof one);
        (void)ignored;
    }
}

void NetEndpoint::ShutdownSending()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_closed && m_fd >= 0) shutdown(m_fd, SHUT_WR);
}

long NetEndpoint::UnacknowledgedBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    int queued = 0;
    if (m_closed || m_fd < 0 || ioctl(m_fd, TIOCOUTQ, &queued) != 0) return -1;
    return queued;
}

uint16_t NetEndpoint::LocalPort() const
{
    sockaddr_storage address{};
    return m_fd >= 0 && SocketAddress(m_fd, false, address) ? PortOf(address) : 0;
}

uint16_t NetEndpoint::PeerPort() const
{
    sockaddr_storage address{};
    return m_fd >= 0 && SocketAddress(m_fd, true, address) ? PortOf(address) : 0;
}

std::string NetEndpoint::PeerAddress() const
{
    sockaddr_storage address{};
    if (m_fd < 0 || !SocketAddress(m_fd, true, address)) return {};
    char text[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, text, sizeof text,
                    nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return text;
}

}  // namespace kit
