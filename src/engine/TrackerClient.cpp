#include "engine/TrackerClient.h"

#include <charconv>

namespace hl {

namespace {

using Clock = std::chrono::steady_clock;

// A tracker that has sent its whole list but keeps the line open is given this long to close.
constexpr std::chrono::milliseconds kLinger{500};

// HOST:PORT as the user reads it in a message, the port always given.
std::string Where(const TrackerClient::Address& a)
{
    const bool v6 = a.host.find(':') != std::string::npos;
    return (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port);
}

std::string Seconds(std::chrono::milliseconds d)
{
    const long long ms = d.count();
    if (ms == 1000) return "1 second";
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " seconds";
}

}  // namespace

std::optional<TrackerClient::Address> TrackerClient::ParseAddress(std::string_view text)
{
    Address a;
    std::string_view host = text, port;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        const std::string_view after = text.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
        // One colon is a port; more make a bare IPv6 literal.
        if (text.find(':', colon + 1) == std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
    }
    if (host.empty()) return std::nullopt;
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '@') return std::nullopt;
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
        a.port = uint16_t(value);
    }
    a.host = std::string(host);
    return a;
}

std::string TrackerClient::FormatAddress(const Address& address)
{
    const bool v6 = address.host.find(':') != std::string::npos;
    std::string text = v6 ? "[" + address.host + "]" : address.host;
    if (address.port != kDefaultPort) text += ":" + std::to_string(address.port);
    return text;
}

void TrackerClient::Cancel()
{
    m_cancelled = true;
    m_endpoint.Close();
}

TrackerClient::Result TrackerClient::Fetch(const Address& address, const Options& options,
                                           const Progress& progress)
{
    Result result;
    const auto fail = [&](std::string why) {
        result.ok = false;
        result.error = m_cancelled ? "Stopped." : std::move(why);
        return result;
    };
    if (m_cancelled) return fail("");

    if (options.firewall) {
        Socks5Connector::Limits limits{options.connect, options.silence};
        const auto socks =
            Socks5Connector::Connect(m_endpoint, *options.firewall, address.host, address.port,
                                     Socks5Connector::Role::Transfer, limits);
        if (!socks.ok) return fail(socks.text);
    } else if (!m_endpoint.Connect(address.host, address.port, options.connect)) {
        if (m_endpoint.Error() == kit::NetEndpoint::kHostNotFound)
            return fail("Could not resolve " + address.host);
        return fail("Could not connect to " + Where(address) + ": " + m_endpoint.ErrorText());
    }
    const auto request = TrackerParser::Request();
    if (m_endpoint.Send(request.data(), request.size()) != ssize_t(request.size()))
        return fail("Could not ask " + Where(address) + ": " + m_endpoint.ErrorText());

    TrackerParser parser;
    const auto deadline = Clock::now() + options.total;
    std::vector<TrackerServer> batch;
    uint8_t buffer[16384];
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            return fail("The tracker took longer than " + Seconds(options.total) + ".");
        }
        // Which limit ends a wait is known before it starts: a clock read after it may still
        // be a hair short of the deadline, and a tracker that trickles is no silent one.
        const auto toDeadline = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        const auto pause = parser.Complete() ? kLinger : options.silence;
        const bool deadlineFirst = toDeadline <= pause;
        if (!m_endpoint.WaitForData(std::min(toDeadline, pause))) {
            if (m_cancelled) return fail("");
            if (parser.Complete()) break;
            if (deadlineFirst || Clock::now() >= deadline) {
                return fail("The tracker took longer than " + Seconds(options.total) + ".");
            }
            return fail("The tracker sent nothing for " + Seconds(options.silence) + ".");
        }
        const ssize_t got = m_endpoint.Receive(buffer, sizeof buffer);
        if (got < 0) {
            if (m_cancelled) return fail("");
            return fail("The connection to the tracker failed: " + m_endpoint.ErrorText());
        }
        if (got == 0) break;
        batch.clear();
        parser.Feed({buffer, size_t(got)}, &batch);
        if (!batch.empty()) {
            if (progress) progress(batch);
            result.servers.insert(result.servers.end(), std::make_move_iterator(batch.begin()),
                                  std::make_move_iterator(batch.end()));
        }
        if (parser.CurrentState() == TrackerParser::State::Failed ||
            parser.CurrentState() == TrackerParser::State::Done) {
            break;
        }
    }
    m_endpoint.Close();
    result.announced = parser.Announced();
    result.note = parser.Note();
    if (parser.Finish() == TrackerParser::State::Failed) return fail(parser.Error());
    result.ok = true;
    return result;
}

}  // namespace hl
