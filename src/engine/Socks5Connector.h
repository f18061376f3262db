#pragma once

// Opens a TCP connection through a SOCKS5 firewall: connect to the firewall, offer one method
// (none, or user name and password), authenticate when asked to, then ask the firewall to
// connect to the destination. Used for the control connection by the engine and for every
// transfer connection by the transfer threads; the two differ only where Role says.
//
// The connector never shows anything and never touches the caller's state: it reports what
// went wrong with the alert that belongs to it, and the caller posts that alert
// (kit::MakeAlertRequest via Result::Alert) and closes what it must.

#include "engine/AlertReason.h"
#include "engine/ByteOrder.h"
#include "kit/AlertRequest.h"
#include "kit/Message.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class NetEndpoint;
}

namespace hl {

class Socks5Connector {
public:
    // Who asks. Control: the engine's connect thread; Transfer: a download or upload thread.
    enum class Role { Control, Transfer };

    // Where a connect ended. Refused: the settings or the destination cannot be put into a
    // request; nothing was opened or sent.
    enum class Step { Done, Refused, Firewall, Method, Auth, Connect };

    // The firewall settings, read by the caller from its settings store at the start of each
    // connect ("firewall", "firewall_port", "auth", "firewall_user", "firewall_password").
    struct Settings {
        std::string firewall;
        int32_t firewallPort = 1080;  // as stored; outside 1..65535 the firewall is unreachable
        bool auth = false;
        std::string user;      // raw bytes, sent as they are
        std::string password;  // raw bytes, sent as they are
    };

    // How long each wait may take. Every wait is bounded, and closing the endpoint from
    // another thread ends any of them at once.
    struct Limits {
        std::chrono::milliseconds connect;  // reaching the firewall
        std::chrono::milliseconds reply;    // each reply, from the request until its last byte
    };

    struct Result {
        bool ok = false;
        Step step = Step::Done;
        // For the alert; empty when ok.
        std::string title;
        std::string text;
        kit::AlertKind kind = kit::AlertKind::Info;
        // The engine closes its connection after this failure (steps Method, Auth and Connect
        // of a control connection). A transfer ends its transfer on any failure anyway.
        bool mustClose = false;

        kit::Message Alert() const
        {
            return kit::MakeAlertRequest(title, text, kind, int32_t(AlertReason::ProxyFailed));
        }
    };

    static constexpr std::string_view kAlertTitle = "SOCKS5 Error";

    // Control: 30 s to reach the firewall, 10 s per reply. Transfer: 30 s for each.
    static Limits DefaultLimits(Role role);

    // Runs the whole exchange on `endpoint`, which must be fresh (not yet connected). On
    // success the endpoint carries the connection to the destination, with no byte of the
    // firewall's replies left unread, ready for the Hotline handshake.
    //
    // `host` is the destination as the user gave it: a dotted IPv4 address goes as address
    // type 1, an IPv6 literal (brackets allowed) as type 4, anything else as a domain name
    // (type 3) that the firewall resolves. `port` is the port to reach there: the caller passes
    // the server port for a control connection and the server port plus one for a transfer.
    static Result Connect(kit::NetEndpoint& endpoint, const Settings& settings,
                          std::string_view host, uint16_t port, Role role);
    static Result Connect(kit::NetEndpoint& endpoint, const Settings& settings,
                          std::string_view host, uint16_t port, Role role, Limits limits);

    // The requests, byte for byte. nullopt when the values do not fit the request.
    static Bytes BuildMethodRequest(bool auth);
    // Name and password together at most 125 bytes.
    static std::optional<Bytes> BuildAuthRequest(std::string_view user, std::string_view password);
    // A domain name of 1 to 255 bytes.
    static std::optional<Bytes> BuildConnectRequest(std::string_view host, uint16_t port);

private:
    static Result Fail(Step step, Role role);
    static Result Refuse(std::string text);
};

}  // namespace hl
