#pragma once

// The servers the desktop program's interop cases meet, as peers.env names them.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace guiinterop {

struct GuiPeer {
    const char* name;        // the case's suffix: mobius, phxd, phxd_tls
    const char* addressVar;  // "127.0.0.1:PORT"
    const char* filesVar;    // the folder the server serves
    bool tls;
    bool mobius;
    const char* serverName;  // what its login reply names it
    const char* wrongLogin;  // its words for a wrong password
};

// The server's name in test output, not its bytes.
inline void PrintTo(const GuiPeer& peer, std::ostream* out)
{
    *out << peer.name;
}

inline std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "host:port" split; nothing when it is not of that form.
inline std::optional<std::pair<std::string, uint16_t>> HostAndPort(const std::string& address)
{
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    const std::string port = address.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long number = std::stoul(port);
    if (number == 0 || number > 65535) return std::nullopt;
    return std::make_pair(address.substr(0, colon), uint16_t(number));
}

// "admin" and its password from KOB_PEER_ADMIN ("login:password").
inline std::pair<std::string, std::string> AdminLogin()
{
    const std::string admin = Env("KOB_PEER_ADMIN");
    const size_t colon = admin.find(':');
    if (colon == std::string::npos) return {"admin", "adminpw"};
    return {admin.substr(0, colon), admin.substr(colon + 1)};
}

// True when peers.env named at least one server or the tracker.
inline bool AnyPeerNamed()
{
    for (const char* name :
         {"KOB_PEER_MOBIUS", "KOB_PEER_PHXD", "KOB_PEER_PHXD_TLS", "KOB_PEER_TRACKER"})
        if (!Env(name).empty()) return true;
    return false;
}

// What the program returns to CTest when nothing was there to meet (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

constexpr const char* kHowToRun =
    "start ../shared/peers/start.sh DIR and export DIR/peers.env (or run scripts/test.sh)";

}  // namespace guiinterop
