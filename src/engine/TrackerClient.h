#pragma once

// Fetches one tracker's server list over TCP (port 5498 unless given), directly or through
// the user's SOCKS5 firewall. Blocking: run it on a thread of its own; Cancel from any other
// thread ends it at once. Every wait is bounded, so a tracker that says nothing, lies about
// its counts or never closes ends its fetch with an error instead of hanging.

#include "engine/Socks5Connector.h"
#include "engine/TrackerParser.h"
#include "kit/NetEndpoint.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

class TrackerClient {
public:
    static constexpr uint16_t kDefaultPort = 5498;

    struct Address {
        std::string host;
        uint16_t port = kDefaultPort;
    };
    // "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 literal; nullopt when the port is
    // not 1..65535 or the host is empty.
    static std::optional<Address> ParseAddress(std::string_view text);
    // The form ParseAddress reads back, the port left out when it is the default.
    static std::string FormatAddress(const Address& address);

    struct Options {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds silence{10000};  // the longest pause in the middle of the list
        std::chrono::milliseconds total{60000};
        std::optional<Socks5Connector::Settings> firewall;
    };

    struct Result {
        bool ok = false;
        std::string error;  // for the user; empty when ok
        std::string note;   // when ok: why the list was cut off, if it was
        std::vector<TrackerServer> servers;
        uint32_t announced = 0;
    };

    // Called with each group of servers as it is read, on the fetching thread.
    using Progress = std::function<void(const std::vector<TrackerServer>& more)>;

    Result Fetch(const Address& address, const Options& options, const Progress& progress = {});
    void Cancel();

private:
    kit::NetEndpoint m_endpoint;
    std::atomic<bool> m_cancelled{false};
};

}  // namespace hl
