/*
 * Relays TCP between a client on loopback and a real server, and can break connections on purpose.
 * It listens on two neighbouring ports, control and transfer, each with an acceptor thread; every
 * accepted client gets a pump thread that connects to the matching server port and copies bytes
 * both ways. A cut armed under m_lock is taken by the next transfer pump that reaches the server.
 * Going down stops the acceptors first, then flags and joins the pumps; coming back listens again
 * on the same ports.
 */
#include "InteropRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace kobtest {

namespace {

// A close that the other side meets as a reset, not as an orderly end.
void ResetClose(int fd)
{
    if (fd < 0) return;
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset
    // instead of the usual FIN.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

int ListenOn(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Without this, connections from the previous run lingering in TIME_WAIT could block binding
    // the same port again in ComeBack.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectTo(const std::string& host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // A host may resolve to several addresses, IPv4 or IPv6. They are tried in turn until one
    // connects, and fd is set back to -1 after each failure so that running out of them returns
    // -1.
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return; otherwise SIGPIPE would end the whole test process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

// Lets GoDown reach a running pump. The pump holds the shared pointer and m_links only a weak one,
// so the entry of a finished pump simply fails to lock.
struct InteropRelay::Link {
    std::atomic<bool> kill{false};
};

InteropRelay::InteropRelay(std::string host, uint16_t port)
    : m_host(std::move(host)), m_target(port)
{
}

InteropRelay::~InteropRelay()
{
    GoDown();
}

bool InteropRelay::Start()
{
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Gives 20000 to 59999, so the transfer port one above still fits in 16 bits. Either port
        // may be taken, which is why other numbers are tried.
        m_port = uint16_t(20000 + random() % 40000);
        if (Listen()) return true;
    }
    m_port = 0;
    return false;
}

bool InteropRelay::Listen()
{
    const int control = ListenOn(m_port);
    // Transfers use the port one above control, mirroring the server side, where the pump adds 1
    // to m_target.
    const int transfer = control >= 0 ? ListenOn(uint16_t(m_port + 1)) : -1;
    if (control < 0 || transfer < 0) {
        if (control >= 0) close(control);
        return false;
    }
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        close(control);
        close(transfer);
        return false;
    }
    m_listeners[0] = control;
    m_listeners[1] = transfer;
    // Must be set before the threads start, since AcceptLoop returns at once when it finds it
    // false.
    m_running = true;
    m_acceptors[0] = std::thread([this, control] { AcceptLoop(control, false); });
    m_acceptors[1] = std::thread([this, transfer] { AcceptLoop(transfer, true); });
    return true;
}

void InteropRelay::StopListening()
{
    // The exchange lets one caller do the teardown; a repeated call, such as the destructor after
    // GoDown, returns here and does not close the descriptors twice.
    if (!m_running.exchange(false)) return;
    // One byte wakes both acceptors: they only poll the pipe and never read it, so it stays
    // readable. The descriptors are closed after the joins, so no thread polls a closed or reused
    // one.
    const char byte = 0;
    (void)!write(m_wake[1], &byte, 1);
    for (std::thread& t : m_acceptors)
        if (t.joinable()) t.join();
    for (int& fd : m_listeners) {
        close(fd);
        fd = -1;
    }
    for (int& fd : m_wake) {
        close(fd);
        fd = -1;
    }
}

void InteropRelay::AcceptLoop(int listener, bool transfer)
{
    while (m_running) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        if (!transfer) ++m_controls;
        auto link = std::make_shared<Link>();
        // Held to the end of the iteration, so the link and its pump thread are added together as
        // far as GoDown can see.
        std::lock_guard guard(m_lock);
        m_links.push_back(link);
        m_pumps.emplace_back([this, link, client, transfer] {
            // The pump owns the client's socket from here.
            const int server = ConnectTo(m_host, uint16_t(m_target + (transfer ? 1 : 0)));
            if (server < 0) {
                ResetClose(client);
                return;
            }
            Cut cut = Cut::None;
            uint64_t limit = 0;
            if (transfer) {
                std::lock_guard inner(m_lock);
                // Swapping with None disarms the cut, so it hits one transfer only. A pump that
                // failed to reach the server has returned before this and leaves it armed for the
                // next.
                std::swap(cut, m_cut);
                limit = m_cutBytes;
            }
            uint64_t toClient = 0, toServer = 0;
            bool clientEnded = false, serverEnded = false;
            char buffer[65536];
            auto cutBoth = [&] {
                ResetClose(client);
                ResetClose(server);
                ++m_cuts;
            };
            while (!link->kill) {
                // A side that has ended is no longer polled for input; its end of stream would
                // otherwise count as readable each time and spin the loop.
                pollfd fds[2] = {{client, short(clientEnded ? 0 : POLLIN), 0},
                                 {server, short(serverEnded ? 0 : POLLIN), 0}};
                // The 100 ms limit is what lets an idle pump notice the kill flag.
                const int ready = poll(fds, 2, 100);
                if (ready < 0 && errno != EINTR) break;
                if (ready <= 0) continue;
                for (int side = 0; side < 2; ++side) {
                    if (fds[side].revents == 0) continue;
                    const bool fromClient = side == 0;
                    // With a limit of 100000 bytes, a full first read takes 65536 and the next is
                    // capped at 34464, so the total lands on the limit and the cut follows once
                    // those bytes are forwarded.
                    size_t want = sizeof buffer;
                    // A cut falls exactly at its byte count.
                    if (cut == Cut::ToClientAfter && !fromClient)
                        want = size_t(std::min<uint64_t>(want, limit - toClient));
                    if (cut == Cut::ToServerAfter && fromClient)
                        want = size_t(std::min<uint64_t>(want, limit - toServer));
                    const ssize_t n = recv(fds[side].fd, buffer, want, 0);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) {
                        if (fromClient && cut == Cut::ResetOnHalfClose && n == 0) {
                            // The server reads the end; the client meets a reset.
                            shutdown(server, SHUT_WR);
                            ResetClose(client);
                            ++m_cuts;
                            // Let the server finish reading before it goes.
                            std::this_thread::sleep_for(std::chrono::milliseconds(500));
                            close(server);
                            return;
                        }
                        if (n < 0) {
                            ResetClose(client);
                            ResetClose(server);
                            return;
                        }
                        // An orderly end passes on as one.
                        shutdown(fromClient ? server : client, SHUT_WR);
                        (fromClient ? clientEnded : serverEnded) = true;
                        if (clientEnded && serverEnded) {
                            close(client);
                            close(server);
                            return;
                        }
                        continue;
                    }
                    if (!WriteAll(fromClient ? server : client, buffer, size_t(n))) {
                        ResetClose(client);
                        ResetClose(server);
                        return;
                    }
                    (fromClient ? toServer : toClient) += uint64_t(n);
                    if ((cut == Cut::ToClientAfter && toClient >= limit) ||
                        (cut == Cut::ToServerAfter && toServer >= limit)) {
                        cutBoth();
                        return;
                    }
                }
            }
            ResetClose(client);
            ResetClose(server);
        });
    }
}

void InteropRelay::CutNextTransfer(Cut cut, uint64_t bytes)
{
    std::lock_guard guard(m_lock);
    m_cut = cut;
    m_cutBytes = bytes;
}

void InteropRelay::GoDown()
{
    // The acceptors must be gone first, or a new pump could be added after the list is emptied and
    // never be joined.
    StopListening();
    std::list<std::thread> pumps;
    {
        std::lock_guard guard(m_lock);
        for (auto& weak : m_links)
            if (auto link = weak.lock()) link->kill = true;
        m_links.clear();
        // The threads are moved out and joined without the lock, because a transfer pump may be
        // waiting for m_lock to fetch its cut; joining it while holding the lock would deadlock.
        pumps.swap(m_pumps);
    }
    for (std::thread& t : pumps)
        if (t.joinable()) t.join();
}

bool InteropRelay::ComeBack()
{
    if (m_running) return true;
    // The port may be held for a moment by connections still closing.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Listen()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace kobtest
