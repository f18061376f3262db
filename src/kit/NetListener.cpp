#include "kit/NetListener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kit {

namespace {

using Clock = std::chrono::steady_clock;

// glibc's strerror is thread-safe for the known numbers that reach it here.
std::string ErrnoText(int error)
{
    return std::strerror(error);
}

}  // namespace

NetListener::NetListener()
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

NetListener::~NetListener()
{
    Close();
    if (m_fd >= 0) close(m_fd);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void NetListener::SetError(int error, std::string text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_error = error;
    m_errorText = text.empty() && error != 0 ? ErrnoText(error) : std::move(text);
}

int NetListener::Error() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_error;
}

std::string NetListener::ErrorText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_errorText;
}

bool NetListener::Listen(const std::string& address, uint16_t port, int backlog)
{
    if (m_fd >= 0 || m_closed) {
        SetError(m_closed ? ECANCELED : EISCONN);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* list = nullptr;
    int status = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (status != 0) {
        SetError(EADDRNOTAVAIL, gai_strerror(status));
        return false;
    }
    int fd = socket(list->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (list->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        if (bind(fd, list->ai_addr, list->ai_addrlen) != 0 || listen(fd, backlog) != 0) {
            error = errno;
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(list);
    if (fd < 0) {
        SetError(error);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed) {
        close(fd);
        m_error = ECANCELED;
        m_errorText = ErrnoText(ECANCELED);
        return false;
    }
    m_fd = fd;
    return true;
}

std::unique_ptr<NetEndpoint> NetListener::Accept(std::chrono::milliseconds timeout)
{
    const int fd = m_fd;
    if (fd < 0 || m_closed) {
        SetError(m_closed ? ECANCELED : EINVAL);
        return nullptr;
    }
    const bool forever = timeout.count() < 0;
    const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + timeout;
    for (;;) {
        if (m_closed) {
            SetError(ECANCELED);
            return nullptr;
        }
        int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // Small request/reply exchanges would otherwise stall on delayed acknowledgements.
            int one = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto endpoint = std::make_unique<NetEndpoint>();
            if (!endpoint->Adopt(client)) {
                SetError(endpoint->Error());
                return nullptr;
            }
            return endpoint;
        }
        int error = errno;
        // A peer that gave up between the poll and the accept is not our failure.
        if (error == EINTR || error == ECONNABORTED) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            SetError(m_closed ? ECANCELED : error);
            return nullptr;
        }
        int wait = -1;
        if (!forever) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                SetError(ETIMEDOUT);
                return nullptr;
            }
            wait = left.count() > INT_MAX ? INT_MAX : int(left.count());
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        nfds_t count = 2;
        if (m_wakeFd < 0) {
            count = 1;
            if (wait < 0 || wait > 50) wait = 50;
        }
        if (poll(fds, count, wait) < 0 && errno != EINTR) {
            SetError(errno);
            return nullptr;
        }
    }
}

void NetListener::Close()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed.exchange(true)) return;
        if (m_fd >= 0) shutdown(m_fd, SHUT_RDWR);
    }
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(m_wakeFd, &one, sizeof one);
        (void)ignored;
    }
}

uint16_t NetListener::Port() const
{
    if (m_fd < 0) return 0;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return 0;
}

}  // namespace kit
