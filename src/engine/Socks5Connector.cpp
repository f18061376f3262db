#include "engine/Socks5Connector.h"

#include "kit/NetEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace hl {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Wire constants of SOCKS5 and its user-name/password sub-negotiation: never change one.
constexpr uint8_t kVersion = 5;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr uint8_t kAuthVersion = 1;
constexpr uint8_t kAuthSuccess = 0;
constexpr uint8_t kCommandConnect = 1;
constexpr uint8_t kReplySuccess = 0;
constexpr uint8_t kAddressIPv4 = 1;
constexpr uint8_t kAddressDomain = 3;
constexpr uint8_t kAddressIPv6 = 4;

// All requests once had to fit one 128-byte buffer; the authentication request is 3 bytes plus
// name and password. Firewalls expect no more, so the limit stays.
constexpr size_t kMaxCredentials = 125;
constexpr size_t kMaxDomain = 255;

// Gathers exactly `size` bytes before `deadline`. False when they do not all come in time, the
// peer closes, or the endpoint is closed meanwhile.
bool ReceiveExactly(kit::NetEndpoint& endpoint, uint8_t* buffer, size_t size,
                    Clock::time_point deadline)
{
    size_t got = 0;
    while (got < size) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms || !endpoint.WaitForData(left)) return false;
        ssize_t n = endpoint.Receive(buffer + got, size - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

bool SendAll(kit::NetEndpoint& endpoint, const Bytes& bytes)
{
    return endpoint.Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The rest of a connect reply after its first 4 bytes (version, code, reserved, address
// type): the bound address and port. Read to the end so the stream stays in step.
bool SkipBoundAddress(kit::NetEndpoint& endpoint, uint8_t type, Clock::time_point deadline)
{
    uint8_t rest[kMaxDomain + 2];
    size_t size = 0;
    switch (type) {
        case kAddressIPv4:
            size = 4 + 2;
            break;
        case kAddressIPv6:
            size = 16 + 2;
            break;
        case kAddressDomain: {
            uint8_t length = 0;
            if (!ReceiveExactly(endpoint, &length, 1, deadline)) return false;
            size = size_t(length) + 2;
            break;
        }
        default:
            // Its length cannot be known, so nothing after it could be trusted.
            return false;
    }
    return ReceiveExactly(endpoint, rest, size, deadline);
}

}  // namespace

Socks5Connector::Limits Socks5Connector::DefaultLimits(Role role)
{
    if (role == Role::Control) return {30s, 10s};
    return {30s, 30s};
}

Bytes Socks5Connector::BuildMethodRequest(bool auth)
{
    return {kVersion, 1, auth ? kMethodUserPassword : kMethodNone};
}

std::optional<Bytes> Socks5Connector::BuildAuthRequest(std::string_view user,
                                                       std::string_view password)
{
    if (user.size() + password.size() > kMaxCredentials) return std::nullopt;
    Bytes out;
    out.reserve(3 + user.size() + password.size());
    out.push_back(kAuthVersion);
    out.push_back(uint8_t(user.size()));
    PutBytes(out, user);
    out.push_back(uint8_t(password.size()));
    PutBytes(out, password);
    return out;
}

std::optional<Bytes> Socks5Connector::BuildConnectRequest(std::string_view host, uint16_t port)
{
    Bytes out{kVersion, kCommandConnect, 0};
    const std::string text(host);
    // inet_pton would stop at a NUL and take what comes before it for the whole address.
    const bool plain = text.find('\0') == std::string::npos;
    std::string inner = text;
    if (inner.size() > 2 && inner.front() == '[' && inner.back() == ']') {
        inner = inner.substr(1, inner.size() - 2);
    }
    in_addr v4{};
    in6_addr v6{};
    if (plain && inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        out.push_back(kAddressIPv4);
        PutBytes(out, std::string_view(reinterpret_cast<const char*>(&v4), 4));
    } else if (plain && inet_pton(AF_INET6, inner.c_str(), &v6) == 1) {
        out.push_back(kAddressIPv6);
        PutBytes(out, std::string_view(reinterpret_cast<const char*>(&v6), 16));
    } else {
        if (host.empty() || host.size() > kMaxDomain) return std::nullopt;
        out.push_back(kAddressDomain);
        out.push_back(uint8_t(host.size()));
        PutBytes(out, host);
    }
    PutU16(out, port);
    return out;
}

Socks5Connector::Result Socks5Connector::Fail(Step step, Role role)
{
    Result r;
    r.step = step;
    r.title = std::string(kAlertTitle);
    r.kind = kit::AlertKind::Stop;
    r.mustClose = role == Role::Control;
    switch (step) {
        case Step::Firewall:
            r.text = "Cannot connect to SOCKS5 server";
            r.kind = kit::AlertKind::Info;
            r.mustClose = false;
            break;
        case Step::Method:
            r.text = "Firewall authentication method INVALID.";
            break;
        case Step::Auth:
            r.text = "Firewall authentication FAILED.";
            break;
        default:
            r.text = role == Role::Control ? "Firewall connect FAILED."
                                           : "Connect FAILED through firewall.";
            break;
    }
    return r;
}

Socks5Connector::Result Socks5Connector::Refuse(std::string text)
{
    Result r;
    r.step = Step::Refused;
    r.title = std::string(kAlertTitle);
    r.text = std::move(text);
    r.kind = kit::AlertKind::Stop;
    return r;
}

Socks5Connector::Result Socks5Connector::Connect(kit::NetEndpoint& endpoint,
                                                 const Settings& settings, std::string_view host,
                                                 uint16_t port, Role role)
{
    return Connect(endpoint, settings, host, port, role, DefaultLimits(role));
}

Socks5Connector::Result Socks5Connector::Connect(kit::NetEndpoint& endpoint,
                                                 const Settings& settings, std::string_view host,
                                                 uint16_t port, Role role, Limits limits)
{
    // Whatever cannot be put into a request is refused before the firewall hears anything,
    // rather than sent cut short.
    std::optional<Bytes> authRequest;
    if (settings.auth) {
        authRequest = BuildAuthRequest(settings.user, settings.password);
        if (!authRequest) {
            return Refuse(
                "Firewall user name and password are too long: together they may "
                "have at most 125 bytes.");
        }
    }
    const std::optional<Bytes> connectRequest = BuildConnectRequest(host, port);
    if (!connectRequest) {
        return Refuse(host.empty() ? "No server address to connect to through the firewall."
                                   : "Server address is too long for the firewall: it may "
                                     "have at most 255 bytes.");
    }

    if (settings.firewallPort < 1 || settings.firewallPort > 65535 ||
        !endpoint.Connect(settings.firewall, uint16_t(settings.firewallPort), limits.connect)) {
        return Fail(Step::Firewall, role);
    }

    uint8_t reply[4];
    const Bytes methodRequest = BuildMethodRequest(settings.auth);
    if (!SendAll(endpoint, methodRequest) ||
        !ReceiveExactly(endpoint, reply, 2, Clock::now() + limits.reply) || reply[0] != kVersion ||
        (reply[1] != methodRequest[2] && reply[1] != kMethodNone)) {
        return Fail(Step::Method, role);
    }

    // Sent whenever authentication is on, whichever of the two methods the firewall chose.
    if (authRequest) {
        if (!SendAll(endpoint, *authRequest) ||
            !ReceiveExactly(endpoint, reply, 2, Clock::now() + limits.reply) ||
            reply[0] != kAuthVersion || reply[1] != kAuthSuccess) {
            return Fail(Step::Auth, role);
        }
    }

    const Clock::time_point deadline = Clock::now() + limits.reply;
    if (!SendAll(endpoint, *connectRequest) || !ReceiveExactly(endpoint, reply, 4, deadline) ||
        reply[0] != kVersion || reply[1] != kReplySuccess ||
        !SkipBoundAddress(endpoint, reply[3], deadline)) {
        return Fail(Step::Connect, role);
    }

    Result done;
    done.ok = true;
    return done;
}

}  // namespace hl
